/*
 * Runs the SQL box's text as a single statement and turns the outcome into what the screen shows.
 * RunSqlText trims the box text with PrepareSqlText, traces it, and uses IsQueryText to choose
 * between RunQuery and ExecuteStatement. RunQuery reads up to kMaxResultRows rows into a
 * QueryResult, and ExecuteStatement runs any other command. Error offsets come back relative to
 * the trimmed statement and are shifted by PreparedSql::offset to count in the box text, where
 * LineAndColumn turns them into a line and column. Statements that succeed go to the history
 * through AddSqlHistory.
 */
#include "workbench/SqlRunner.h"

#include "startup/CompileErrors.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"
#include "util/CsvText.h"
#include "util/Prompts.h"
#include "workbench/SqlHistory.h"

namespace veld
{
namespace
{

const QString kCrLf = QStringLiteral("\r\n");

QString cellText(const Value &value)
{
    // A NULL value gives an empty cell.
    if (value.isNull())
        return {};
    QString text = value.toText();
    text.replace(QChar(0x301C), QChar(0xFF5E));
    return text;
}

bool isWordChar(QChar c)
{
    // Besides letters and digits, _, $ and # count as part of a word, so the first word is read up
    // to the first other character.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

PreparedSql PrepareSqlText(const QString &boxText)
{
    int start = 0;
    while (start < boxText.size() && boxText[start].isSpace())
        ++start;
    // Example: "  \r\nSELECT 1 \r\n" gives start 4 and end 12, so the text is "SELECT 1" at offset
    // 4.
    int end = int(boxText.size());
    while (end > start && boxText[end - 1].isSpace())
        --end;
    return {boxText.mid(start, end - start), start};
}

bool IsQueryText(const QString &statement)
{
    const QString &s = statement;
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i].isSpace() || s[i] == u'(') {
            ++i;
        } else if (s.mid(i, 2) == QStringLiteral("--")) {
            const qsizetype eol = s.indexOf(u'\n', i);
            i = eol < 0 ? s.size() : eol + 1;
        } else if (s.mid(i, 2) == QStringLiteral("/*")) {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? s.size() : close + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    // Reading the whole word keeps a name such as SELECT_LIST from matching SELECT.
    while (end < s.size() && isWordChar(s[end]))
        ++end;
    const QString word = s.mid(i, end - i).toUpper();
    return word == QStringLiteral("SELECT") || word == QStringLiteral("WITH");
}

TextPosition LineAndColumn(const QString &text, int offset)
{
    offset = std::clamp(offset, 0, int(text.size()));
    TextPosition p{1, 1};
    for (int i = 0; i < offset; ++i) {
        if (text[i] == u'\n') {
            ++p.line;
            p.column = 1;
        } else if (text[i] != u'\r') {
            ++p.column;
        }
    }
    return p;
}

QString ErrorPositionText(const TextPosition &position)
{
    return QStringLiteral("エラー位置：%1行目 %2列目").arg(position.line).arg(position.column);
}

QueryResult RunQuery(AppState &state, const QString &statement, bool heading, const QString &source, int offset)
{
    QueryResult result;
    try {
        // A missing connection is raised as a DbError, so it takes the same warning and trace path
        // as a database failure.
        if (!state.db.database)
            throw DbError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
        Dynaset &rs = state.db.openResultSet(statement);
        FieldCollection &fields = rs.Fields();
        const int count = fields.Count();
        if (heading)
            for (int c = 0; c < count; ++c)
                result.heading << fields.Item(c).Name();
        // The field pointers are gathered once, and each row then reads its values through them.
        std::vector<Field *> columns;
        for (int c = 0; c < count; ++c)
            columns.push_back(&fields.Item(c));
        while (!rs.Eof()) {
            // The limit is checked only while not at the end, so truncated means a 1,001st row
            // exists. A result of exactly 1,000 rows is not flagged.
            if (int(result.rows.size()) == kMaxResultRows) {
                result.truncated = true;
                break;
            }
            QStringList row;
            row.reserve(count);
            for (Field *f : columns)
                row << cellText(f->value());
            result.rows.push_back(std::move(row));
            rs.MoveNext();
        }
        state.db.releaseResultSet();
        result.ok = true;
    } catch (const DbError &e) {
        result.errorPosition = e.position();
        QString message = QString::number(e.number()) + u'\n' + e.text();
        // A negative position means the database gave none. When source is given, the position is
        // counted in it from offset, so the reported line and column refer to the box rather than
        // to the trimmed statement.
        if (e.position() >= 0)
            message += u'\n' + (source.isEmpty() ? ErrorPositionText(LineAndColumn(statement, e.position()))
                                                 : ErrorPositionText(LineAndColumn(source, offset + e.position())));
        state.services.prompts->warning(message);
        TraceError(state, QString::number(e.number()), e.text());
        // On failure the server error is reset and the result set released before returning, and
        // ok stays false.
        if (state.db.database)
            state.db.database->LastServerErrReset();
        state.db.releaseResultSet();
        return result;
    }
    // The error path has already returned, so this warning only follows a successful read.
    if (result.truncated)
        state.services.prompts->warning(QStringLiteral("1000行を超えました！\nこれ以降のデータは取得しません！"));
    return result;
}

QString QueryResultText(const QueryResult &result)
{
    QString text;
    if (!result.heading.isEmpty())
        text += result.heading.join(u'\t') + kCrLf;
    for (const QStringList &row : result.rows)
        text += row.join(u'\t') + kCrLf;
    return text;
}

QString QueryResultCsv(const QueryResult &result)
{
    QString text;
    if (!result.heading.isEmpty())
        text += csv::line(result.heading, u',') + kCrLf;
    for (const QStringList &row : result.rows)
        text += csv::line(row, u',') + kCrLf;
    return text;
}

QString CompletionText(const QDateTime &when, qint64 rows)
{
    return QStringLiteral("正常終了(") + when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) +
           QStringLiteral(")　影響を受けた件数：") + QString::number(rows) + QStringLiteral("件");
}

SqlRunOutcome RunSqlText(AppState &state, const QString &boxText, bool heading)
{
    SqlRunOutcome outcome;
    const PreparedSql sql = PrepareSqlText(boxText);
    // Blank box text is neither traced nor run.
    if (sql.text.isEmpty()) {
        outcome.empty = true;
        return outcome;
    }
    TraceStatement(state, sql.text, TraceLocation::SqlScreen);
    outcome.isQuery = IsQueryText(sql.text);
    if (outcome.isQuery) {
        outcome.query = RunQuery(state, sql.text, heading, boxText, sql.offset);
        if (outcome.query.ok) {
            AddSqlHistory(state.sqlHistory, sql.text);
            outcome.hasResult = !outcome.query.heading.isEmpty() || !outcome.query.rows.empty();
        } else if (outcome.query.errorPosition >= 0) {
            // The query's position counts in the trimmed statement; adding the offset makes it
            // count in the box text, where the caret is placed.
            outcome.errorPosition = sql.offset + outcome.query.errorPosition;
        }
        // A successful query with no fields and no rows leaves hasResult false, so the no-data
        // text is shown and nothing is kept for saving. A failed query shows the same text, its
        // error having been shown as a warning by RunQuery.
        outcome.display =
            outcome.hasResult ? QueryResultText(outcome.query) : QStringLiteral("データはありませんでした");
        return outcome;
    }
    QString errorText;
    qint64 rows = 0;
    int position = -1;
    if (ExecuteStatement(state, sql.text, errorText, true, rows, &position)) {
        outcome.display = CompletionText(state.services.clock->now(), rows);
        // Compile errors do not make the run fail: the report is appended and the statement still
        // goes into the history.
        const QString compileErrors = CompileErrorReport(state, sql.text);
        if (!compileErrors.isEmpty())
            outcome.display += kCrLf + compileErrors;
        AddSqlHistory(state.sqlHistory, sql.text);
        return outcome;
    }
    outcome.display = errorText;
    if (position >= 0) {
        outcome.errorPosition = sql.offset + position;
        // Unlike the query path, the position text here is appended to the result box rather than
        // shown in a warning.
        outcome.display += kCrLf + ErrorPositionText(LineAndColumn(boxText, outcome.errorPosition));
    }
    return outcome;
}

} // namespace veld
