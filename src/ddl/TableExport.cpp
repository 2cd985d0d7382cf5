/*
 * Writes the rows of a table or view to a CSV or tab-separated file, a file of INSERT statements,
 * or a one-sheet workbook. ExportTableData makes an Export whose run builds the query from the
 * request's condition text and the current definition's primary key column list, opens the result
 * set, pairs each field with a column definition and hands the rows to toText or toWorkbook. Both
 * ask the hooks for progress and cancellation once per block of rows, and each run ends as
 * Written, Stopped, NoRows or Failed with the count of rows written. INSERT values come from
 * InsertValueText, and BuildInsertLine wraps BLOBs too long for one HEXTORAW literal in a PL/SQL
 * block.
 */
#include "ddl/TableExport.h"

#include "ddl/XlsxWorkbook.h"
#include "startup/ConditionText.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"
#include "util/CsvText.h"
#include "util/NumberText.h"
#include "util/Prompts.h"

#include <cstdio>

namespace veld
{
namespace
{

// The most characters one quoted literal gets; longer text is cut into several literals joined by
// CONCAT.
constexpr qsizetype kLiteralChars = 1000;
// The longest RAW a SQL statement takes (a HEXTORAW literal of 4,000 characters).
constexpr qsizetype kRawBytes = 2000;

// yyyy/MM/dd HH:mm:ss, without QDateTime's format parser (once per date of every exported row).
QString dateText(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    char buffer[40];
    // snprintf returns the count without the terminator, so fromLatin1 takes exactly the formatted
    // characters (19 for a four-digit year).
    const int n = std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buffer, n);
}

bool isBinary(int code)
{
    // Values of these types are written as HEXTORAW of the value's text.
    return code == OraType::Raw || code == OraType::LongRaw || code == OraType::Blob;
}

bool isCharacterLike(const ColumnDefinition &c)
{
    // The columns whose INSERT text gets FixWaveDash: CLOB and LONG are added by type code
    // alongside the character class.
    return c.DataClass == kClassCharacter || c.DataTypeCode == OraType::Clob || c.DataTypeCode == OraType::Long;
}

QString numberText(const Value &value)
{
    const QString text = value.toText();
    if (value.isNumber())
        return text;
    // Text that is not already a number is trimmed and normalized; an empty result tells callers
    // to fall back to plain text.
    const QString exact = numtext::normalize(text.trimmed());
    return exact.isEmpty() ? QString() : exact;
}

// Literal parts of at most kLiteralChars characters, never splitting a surrogate pair.
void appendLiterals(QStringList &parts, const QString &segment, bool clob)
{
    for (qsizetype at = 0; at < segment.size();) {
        // A 2,500-character segment gives parts of 1,000, 1,000 and 500. A part that would end on
        // a high surrogate takes one character fewer, so the pair starts the next part. The last
        // part is never shortened, and an empty segment adds nothing.
        qsizetype n = qMin(kLiteralChars, segment.size() - at);
        if (at + n < segment.size() && segment[at + n - 1].isHighSurrogate())
            --n;
        const QString literal = QuoteLiteral(segment.mid(at, n));
        // For a CLOB every literal part is wrapped in TO_CLOB.
        parts << (clob ? QStringLiteral("TO_CLOB(") + literal + u')' : literal);
        at += n;
    }
}

QString textExpression(const QString &text, bool clob)
{
    // Short single-line text is one literal. Otherwise each CR and LF becomes CHR(13) or CHR(10)
    // between literal parts, for example "ab\ncd" gives 'ab', CHR(10), 'cd'.
    if (text.size() <= kLiteralChars && !text.contains(u'\r') && !text.contains(u'\n'))
        return QuoteLiteral(text);
    QStringList parts;
    QString segment;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            appendLiterals(parts, segment, clob);
            segment.clear();
            parts << (c == u'\r' ? QStringLiteral("CHR(13)") : QStringLiteral("CHR(10)"));
        } else {
            segment += c;
        }
    }
    appendLiterals(parts, segment, clob);
    // Text that begins with a line break has CHR(...) as its first part; it is wrapped too, so the
    // outermost CONCAT's first operand is a CLOB like the rest.
    if (clob && !parts.isEmpty() && !parts[0].startsWith(QLatin1String("TO_CLOB")))
        parts[0] = QStringLiteral("TO_CLOB(") + parts[0] + u')';
    if (parts.isEmpty())
        return QStringLiteral("NULL");
    // Nested CONCAT rather than ||: the same value on every server, and the
    // embedded engine reads it in a VALUES list.
    QString expression = parts.takeLast();
    // Parts A, B, C nest to the right as CONCAT(A, CONCAT(B, C)).
    while (!parts.isEmpty())
        expression = QStringLiteral("CONCAT(") + parts.takeLast() + QStringLiteral(", ") + expression + u')';
    return expression;
}

// The columns paired with the result's fields: the definition's column k for
// field k when the definition has one column per field, else described from
// the fields themselves.
std::vector<ColumnDefinition> pairedColumns(AppState &state, FieldCollection &fields)
{
    const TableDefinition &def = CurrentTableDefinition(state);
    // With one definition column per field the definition is used as it stands; otherwise each
    // column is described from its field, and the unsupported flag is discarded.
    if (int(def.Columns.size()) == fields.Count())
        return def.Columns;
    std::vector<ColumnDefinition> columns;
    bool unsupported = false;
    for (int k = 0; k < fields.Count(); ++k) {
        Field &f = fields.Item(k);
        ColumnDefinition c;
        c.Name = f.Name();
        c.IsNullable = f.OraNullOK();
        DescribeColumnType(c, f.OraIDataType(), f.OraMaxSize(), f.OraPrecision(), f.OraScale(), unsupported);
        columns.push_back(c);
    }
    return columns;
}

class Export
{
public:
    Export(AppState &state, const ExportRequest &request, const ExportHooks &hooks)
        : m_state(state), m_request(request), m_hooks(hooks)
    {
    }
    ExportOutcome run();

private:
    bool keepGoing(qint64 n)
    {
        // Percent is n * 100 / (count - 1), capped at 100: with 201 rows, row 100 reports 50. qMax
        // keeps a count of 1 from dividing by zero.
        if (m_hooks.progress && m_count > 0)
            m_hooks.progress(int(qMin<qint64>(100, n * 100 / qMax<qint64>(1, m_count - 1))));
        // Without a keepGoing hook the export always goes on.
        return !m_hooks.keepGoing || m_hooks.keepGoing();
    }
    ExportOutcome fail(const QString &error)
    {
        // Shows the error and reports the rows written before it.
        m_state.services.prompts->warning(error);
        return {ExportEnd::Failed, m_rows};
    }
    ExportOutcome toText(Dynaset &rs, const std::vector<ColumnDefinition> &columns);
    ExportOutcome toWorkbook(Dynaset &rs, const std::vector<ColumnDefinition> &columns);

    AppState &m_state;
    const ExportRequest &m_request;
    const ExportHooks &m_hooks;
    // Set only when progress is requested or a workbook is written; while it stays 0 no progress
    // is reported.
    qint64 m_count = 0;
    qint64 m_rows = 0;
    bool m_stopped = false;
};

ExportOutcome Export::toText(Dynaset &rs, const std::vector<ColumnDefinition> &columns)
{
    // Rows are appended to the writer's text, written out whenever flushIfFull finds it full, and
    // commit finishes the file.
    BlockFileWriter file(m_request.path, m_request.encoding);
    QString error = file.open();
    if (!error.isEmpty())
        return fail(error);
    const bool insert = m_request.format == ExportFormat::Insert;
    const QString sep = m_request.format == ExportFormat::Tsv ? QStringLiteral("\t") : QStringLiteral(",");
    QString &text = file.text();
    // The header row is written only for CSV and TSV, each column name quoted.
    if (!insert && m_request.header) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k > 0)
                text += sep;
            text += csv::quoted(columns[k].Name);
        }
        text += QLatin1String("\r\n");
    }
    FieldCollection &fields = rs.Fields();
    // The smaller of the field and column counts, so neither list is indexed past its end.
    const int n = qMin<int>(fields.Count(), int(columns.size()));
    std::vector<Value> values(static_cast<std::size_t>(n));
    const int block = qMax(1, m_hooks.blockRows);
    while (!rs.Eof()) {
        // Checked before row 0 and then every block rows; a stop keeps the rows already written
        // and still commits the file.
        if (m_rows % block == 0 && !keepGoing(m_rows)) {
            m_stopped = true;
            break;
        }
        if (insert) {
            for (int k = 0; k < n; ++k)
                values[std::size_t(k)] = fields.Item(k).value();
            text += BuildInsertLine(m_request.table, columns, values);
        } else {
            for (int k = 0; k < n; ++k) {
                if (k > 0)
                    text += sep;
                text += ExportFieldText(columns[std::size_t(k)], fields.Item(k).value());
            }
        }
        // Every row, INSERT lines included, ends with CRLF.
        text += QLatin1String("\r\n");
        ++m_rows;
        error = file.flushIfFull();
        if (!error.isEmpty())
            return fail(error);
        rs.MoveNext();
    }
    error = file.commit();
    if (!error.isEmpty())
        return fail(error);
    return {m_stopped ? ExportEnd::Stopped : ExportEnd::Written, m_rows};
}

ExportOutcome Export::toWorkbook(Dynaset &rs, const std::vector<ColumnDefinition> &columns)
{
    // The header takes one of the sheet's rows, so it lowers the data limit by one.
    const qint64 limit = kSheetRows - (m_request.header ? 1 : 0);
    if (m_count > limit)
        return fail(QStringLiteral("データが%1行あり、シートに収まりません。(最大%2行)\r\n"
                                   "CSVまたはTXTで出力して下さい。")
                        .arg(m_count)
                        .arg(limit));
    XlsxWorkbook book(m_request.path);
    QStringList used;
    // The workbook has one sheet, so the list of names already used starts empty.
    const QString sheet =
        SheetNameFor(m_request.sheetName.isEmpty() ? m_request.table.displayText() : m_request.sheetName, used);
    if (!book.addSheet(sheet))
        return fail(book.error());
    const int lines = m_request.border ? kStyleBorder : kStylePlain;
    FieldCollection &fields = rs.Fields();
    const int n = qMin<int>(fields.Count(), int(columns.size()));
    qint64 row = 0;
    if (m_request.header) {
        for (int k = 0; k < n; ++k)
            book.writeText(row, k, fields.Item(k).Name(), kStyleHeader | lines);
        ++row;
    }
    const int block = qMax(1, m_hooks.blockRows);
    while (!rs.Eof()) {
        if (m_rows % block == 0 && !keepGoing(m_rows)) {
            m_stopped = true;
            break;
        }
        for (int k = 0; k < n; ++k) {
            const ColumnDefinition &c = columns[std::size_t(k)];
            const Value v = fields.Item(k).value();
            // Null or other-class values are blank cells, character values are text with the wave
            // dash fixed, dates are date cells, numeric values are decimals when numberText reads
            // them, and anything else is text.
            if (v.isNull() || c.DataClass == kClassOther)
                book.writeBlank(row, k, lines);
            else if (c.DataClass == kClassCharacter)
                book.writeText(row, k, FixWaveDash(v.toText()), lines | kStyleText);
            else if (v.isDate())
                book.writeDate(row, k, v.toDateTime(), lines);
            else if (c.DataClass == kClassNumeric && !numberText(v).isEmpty())
                book.writeDecimal(row, k, numberText(v), lines);
            else
                book.writeText(row, k, v.toText(), lines);
        }
        ++row;
        ++m_rows;
        // The workbook's error is checked after each row, so a failure stops the export at that
        // row.
        if (!book.error().isEmpty())
            return fail(book.error());
        rs.MoveNext();
    }
    const QString error = book.close();
    if (!error.isEmpty())
        return fail(error);
    return {m_stopped ? ExportEnd::Stopped : ExportEnd::Written, m_rows};
}

ExportOutcome Export::run()
{
    // Only INSERT statements write large objects; the other forms leave them empty.
    const TableDefinition &def = CurrentTableDefinition(m_state);
    // INSERT selects "*" so large objects are written; other formats select the list without them,
    // which is "" (and so "*") when no column is a large object.
    const QString columns =
        m_request.format == ExportFormat::Insert ? QString() : SelectListWithoutLargeObjects(def.Columns);
    const QString query = BuildExportQuery(m_request.table, m_request.whereText, def.PrimaryKeyColumnList,
                                           columns.isEmpty() ? QStringLiteral("*") : columns);
    TraceStatement(m_state, query, TraceLocation::FileOutput);
    ExportOutcome outcome;
    try {
        Dynaset &rs = m_state.db.openResultSet(query);
        // An empty result without writeWhenEmpty ends here, before any file is opened.
        if (rs.Eof() && !m_request.writeWhenEmpty) {
            m_state.db.releaseResultSet();
            m_state.services.prompts->information(QStringLiteral("データはありません！"));
            return {ExportEnd::NoRows, 0};
        }
        if (m_request.progress || m_request.format == ExportFormat::Xlsx) {
            // The count is read only when progress or the sheet-size check needs it, after moving
            // to the first row.
            rs.MoveFirst();
            m_count = rs.RecordCount();
        }
        const std::vector<ColumnDefinition> columns = pairedColumns(m_state, rs.Fields());
        outcome = m_request.format == ExportFormat::Xlsx ? toWorkbook(rs, columns) : toText(rs, columns);
        m_state.db.releaseResultSet();
    } catch (const DbError &e) {
        ShowDatabaseError(m_state, e);
        return {ExportEnd::Failed, m_rows};
    }
    // A stop is always reported; a finished export is reported unless messages are turned off.
    if (outcome.end == ExportEnd::Stopped)
        m_state.services.prompts->information(QStringLiteral("出力処理を中断しました。(途中までのデータは出力)"));
    else if (outcome.end == ExportEnd::Written && !m_state.options.NoMessages)
        m_state.services.prompts->information(QStringLiteral("出力しました。"));
    return outcome;
}

} // namespace

QString BuildExportQuery(const ObjectId &table, const QString &whereText, const QString &primaryKeyColumnList,
                         const QString &selectList)
{
    // The condition and order clauses both come from the request's text and the primary key column
    // list.
    const ConditionClauses clauses = BuildConditionClauses(whereText, primaryKeyColumnList);
    QString sql = QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM ") + QuoteObjectId(table);
    if (!clauses.condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + clauses.condition;
    if (!clauses.order.isEmpty()) {
        // No gap after a line break; CRLF when the query ends in a line comment, so the order
        // clause is not swallowed by it; else one space.
        const QString gap = sql.endsWith(u'\n')      ? QString()
                            : EndsInLineComment(sql) ? QStringLiteral("\r\n")
                                                     : QStringLiteral(" ");
        sql += gap + clauses.order;
    }
    return sql;
}

QString FixWaveDash(QString text)
{
    // Replaces WAVE DASH (U+301C) with FULLWIDTH TILDE (U+FF5E).
    return text.replace(QChar(0x301C), QChar(0xFF5E));
}

QString ExportFieldText(const ColumnDefinition &column, const Value &value)
{
    // Null and other-class values give an empty, unquoted field; everything else is quoted, dates
    // in dateText's form.
    if (value.isNull() || column.DataClass == kClassOther)
        return {};
    if (value.isDate())
        return csv::quoted(dateText(value.toDateTime()));
    if (column.DataClass == kClassCharacter)
        return csv::quoted(FixWaveDash(value.toText()));
    return csv::quoted(value.toText());
}

QString InsertValueText(const ColumnDefinition &column, const Value &value)
{
    // BFILE values are always written as NULL.
    if (value.isNull() || column.DataTypeCode == OraType::Bfile)
        return QStringLiteral("NULL");
    if (isBinary(column.DataTypeCode))
        return QStringLiteral("HEXTORAW('") + value.toText() + QStringLiteral("')");
    if (value.isDate())
        return QStringLiteral("TO_DATE('") + dateText(value.toDateTime()) +
               QStringLiteral("','YYYY-MM-DD HH24:MI:SS')");
    if (column.DataClass == kClassNumeric) {
        // A numeric value goes in bare when numberText reads it; otherwise it falls through to a
        // quoted text expression.
        const QString number = numberText(value);
        if (!number.isEmpty())
            return number;
    }
    const QString text = isCharacterLike(column) ? FixWaveDash(value.toText()) : value.toText();
    // Only a CLOB gets its literals wrapped in TO_CLOB.
    return textExpression(text, column.DataTypeCode == OraType::Clob);
}

QString BuildInsertLine(const ObjectId &table, const std::vector<ColumnDefinition> &columns,
                        const std::vector<Value> &values)
{
    QString insert = QStringLiteral("INSERT INTO ") + QuoteObjectId(table) + QStringLiteral(" VALUES(");
    QStringList declare;
    QStringList build;
    QStringList release;
    // Only the pairs that both lists hold are written.
    for (std::size_t k = 0; k < values.size() && k < columns.size(); ++k) {
        if (k > 0)
            insert += QLatin1String(", ");
        const Value &v = values[k];
        // Hex text is taken only for a non-null BLOB; every other value stays empty and goes
        // through InsertValueText.
        const QString hex = columns[k].DataTypeCode == OraType::Blob && !v.isNull() ? v.toText() : QString();
        // Up to 4,000 hex characters (2,000 bytes) fit one HEXTORAW literal, so the value goes
        // inline.
        if (hex.size() <= 2 * kRawBytes) {
            insert += InsertValueText(columns[k], v);
            continue;
        }
        // Each long BLOB gets its own variable: LOB_1, LOB_2, ... in column order.
        const QString name = QStringLiteral("LOB_%1").arg(declare.size() + 1);
        declare << QStringLiteral("  ") + name + QStringLiteral(" BLOB;");
        build << QStringLiteral("  DBMS_LOB.CREATETEMPORARY(") + name + QStringLiteral(", TRUE);");
        // Pieces of 4,000 hex characters, each appended with its byte count: 10,000 hex characters
        // write 2,000, 2,000 and 1,000 bytes.
        for (qsizetype at = 0; at < hex.size(); at += 2 * kRawBytes) {
            const QString piece = hex.mid(at, 2 * kRawBytes);
            build << QStringLiteral("  DBMS_LOB.WRITEAPPEND(%1, %2, HEXTORAW('%3'));")
                         .arg(name)
                         .arg(piece.size() / 2)
                         .arg(piece);
        }
        release << QStringLiteral("  DBMS_LOB.FREETEMPORARY(") + name + QStringLiteral(");");
        insert += name;
    }
    insert += QStringLiteral(");");
    if (declare.isEmpty())
        return insert;
    // The variables are declared, filled, used by the INSERT and freed, and the block ends with
    // "/" on its own line.
    return QStringLiteral("DECLARE\r\n") + declare.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nBEGIN\r\n") +
           build.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n  ") + insert + QStringLiteral("\r\n") +
           release.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nEND;\r\n/");
}

ExportOutcome ExportTableData(AppState &state, const ExportRequest &request, const ExportHooks &hooks)
{
    Export run(state, request, hooks);
    return run.run();
}

} // namespace veld
