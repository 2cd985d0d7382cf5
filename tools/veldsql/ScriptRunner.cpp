/*
 * Runs SQL*Plus-style scripts. Text, files or a line stream go through an engine ScriptReader,
 * which cuts them into units. runUnit sends each unit to runStatement for SQL and PL/SQL, or to
 * runCommand for the rest. Each run pushes a frame holding its path, which nested @@ runs use to
 * resolve relative names and which error headings use to name the file. The runner also keeps the
 * session's work state (autocommit count, pending statements, exit commit), the WHENEVER SQLERROR
 * action, feedback and print settings. A false result from any unit stops every enclosing run, and
 * finish ends open work unless EXIT or WHENEVER has already done so.
 */
#include "ScriptRunner.h"

#include "SchemaCommands.h"

#include "util/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace veld::veldsql
{
namespace
{

// The nesting limit for @, @@ and START, counted in frames, the outermost run included.
constexpr int kMaxDepth = 20;

// Returns up to count leading identifiers, upper-cased: "create or replace view v as" with count 6
// gives CREATE, OR, REPLACE, VIEW, V and AS.
QStringList leadingWords(const QString &sql, int count)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_$#]*"));
    QStringList words;
    QString text = sql;
    // Comments before the first word do not count.
    static const QRegularExpression comments(QStringLiteral("^(\\s|--[^\\n]*\\n?|/\\*.*?\\*/)*"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // Only whitespace and comments at the very start are removed; a comment between later words
    // leaves a non-blank gap and ends the scan there.
    text.remove(comments);
    auto it = word.globalMatch(text);
    qsizetype last = 0;
    while (it.hasNext() && words.size() < count) {
        const auto m = it.next();
        // Only words separated by blanks: "CREATE TABLE t(" stops at "(".
        if (!text.mid(last, m.capturedStart() - last).trimmed().isEmpty())
            break;
        words << m.captured().toUpper();
        last = m.capturedEnd();
    }
    return words;
}

// 1 with "created" gives "1 row created."; 0 gives "0 rows created.".
QString plural(qint64 rows, const char *verb)
{
    return QStringLiteral("%1 row%2 %3.").arg(rows).arg(rows == 1 ? "" : "s").arg(QLatin1String(verb));
}

QString capitalised(const QString &word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

// Strict UTF-8 is tried first, and the whole file is decoded as CP932 when any byte sequence is
// invalid; a leading byte order mark is dropped either way.
QString decodeScript(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = cp932::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

// A statement counts as a query when it starts with "(" or when its first word after comments is
// SELECT or WITH.
bool isQuery(const QString &sql)
{
    const QString trimmed = sql.trimmed();
    if (trimmed.startsWith(QLatin1Char('(')))
        return true;
    const QStringList w = leadingWords(sql, 1);
    return !w.isEmpty() && (w[0] == QLatin1String("SELECT") || w[0] == QLatin1String("WITH"));
}

// Builds the SQL*Plus-style confirmation from the leading words: "CREATE OR REPLACE PACKAGE BODY
// p" skips OR and REPLACE and gives "Package body created.", and "DROP PUBLIC SYNONYM s" gives
// "Synonym dropped.".
QString feedbackText(const QString &sql, qint64 rows, bool plsql)
{
    const QStringList w = leadingWords(sql, 6);
    auto at = [&](int i) { return i < w.size() ? w[i] : QString(); };
    const QString verb = at(0);
    if (verb == QLatin1String("INSERT"))
        return plural(rows, "created");
    if (verb == QLatin1String("UPDATE"))
        return plural(rows, "updated");
    if (verb == QLatin1String("DELETE"))
        return plural(rows, "deleted");
    if (verb == QLatin1String("MERGE"))
        return plural(rows, "merged");
    if (verb == QLatin1String("COMMIT"))
        return QStringLiteral("Commit complete.");
    if (verb == QLatin1String("ROLLBACK"))
        return QStringLiteral("Rollback complete.");
    if (verb == QLatin1String("SAVEPOINT"))
        return QStringLiteral("Savepoint created.");
    if (verb == QLatin1String("GRANT"))
        return QStringLiteral("Grant succeeded.");
    if (verb == QLatin1String("REVOKE"))
        return QStringLiteral("Revoke succeeded.");
    if (verb == QLatin1String("COMMENT"))
        return QStringLiteral("Comment created.");
    if (verb == QLatin1String("TRUNCATE"))
        return QStringLiteral("Table truncated.");
    if (verb == QLatin1String("RENAME"))
        return QStringLiteral("Table renamed.");
    if (verb == QLatin1String("ALTER") && at(1) == QLatin1String("SESSION"))
        return QStringLiteral("Session altered.");
    if (verb == QLatin1String("CREATE") || verb == QLatin1String("ALTER") || verb == QLatin1String("DROP")) {
        static const QStringList skip = {
            QStringLiteral("OR"),      QStringLiteral("REPLACE"),     QStringLiteral("FORCE"),
            QStringLiteral("NOFORCE"), QStringLiteral("EDITIONABLE"), QStringLiteral("NONEDITIONABLE"),
            QStringLiteral("PUBLIC"),  QStringLiteral("UNIQUE"),      QStringLiteral("BITMAP"),
            QStringLiteral("GLOBAL"),  QStringLiteral("TEMPORARY"),   QStringLiteral("PRIVATE")};
        int i = 1;
        while (i < w.size() && skip.contains(w[i]))
            ++i;
        QString object = capitalised(at(i));
        if ((at(i) == QLatin1String("PACKAGE") || at(i) == QLatin1String("TYPE")) && at(i + 1) == QLatin1String("BODY"))
            object += QStringLiteral(" body");
        // When no object word follows the verb, or only skipped words do, the text reads
        // "Statement created." and the like.
        if (object.isEmpty())
            object = QStringLiteral("Statement");
        const QString done = verb == QLatin1String("CREATE")  ? QStringLiteral("created")
                             : verb == QLatin1String("ALTER") ? QStringLiteral("altered")
                                                              : QStringLiteral("dropped");
        return object + QLatin1Char(' ') + done + QLatin1Char('.');
    }
    // PL/SQL units that match none of the verbs above report a completed procedure; anything else
    // gets the generic text.
    if (plsql)
        return QStringLiteral("PL/SQL procedure successfully completed.");
    return QStringLiteral("Statement processed.");
}

ScriptRunner::ScriptRunner(QTextStream &out, QTextStream &err, bool tsv) : m_out(out), m_err(err), m_tsv(tsv)
{
    m_print.tsv = tsv;
}

void ScriptRunner::setDatabase(std::unique_ptr<Database> database)
{
    m_database = std::move(database);
    adoptDatabase();
}

// Resets work tracking for a new or absent database. m_keepsWork is set only when the driver
// accepts a commit mode; when setCommitMode throws, commits, rollbacks and autocommit counting are
// all skipped for this connection.
void ScriptRunner::adoptDatabase()
{
    m_keepsWork = false;
    m_uncommitted = 0;
    if (!m_database)
        return;
    try {
        m_database->setCommitMode(m_autocommit == 1 ? CommitMode::EachStatement : CommitMode::OnRequest);
        m_keepsWork = true;
    } catch (const DbError &) {
        // The driver commits each statement; there is no open work to end.
    }
}

// Default commits only when EXITCOMMIT is on and rolls back otherwise, and None does nothing. The
// pending count is cleared in every case. Returns false only when the driver fails, after printing
// and counting the error; with no database, or a driver that does not keep work, nothing happens
// and the result is true.
bool ScriptRunner::endWork(engine::WorkEnd how)
{
    m_uncommitted = 0;
    if (!m_database || !m_keepsWork || how == engine::WorkEnd::None)
        return true;
    const bool commit = how == engine::WorkEnd::Commit || (how == engine::WorkEnd::Default && m_exitCommit);
    try {
        if (commit)
            m_database->CommitTrans();
        else
            m_database->Rollback();
    } catch (const DbError &e) {
        m_err << "ERROR:\n" << e.text() << '\n';
        m_err.flush();
        ++m_errors;
        m_database->LastServerErrReset();
        return false;
    }
    return true;
}

// A run stopped by EXIT or WHENEVER has already ended its work, so nothing is done twice;
// otherwise a failed end turns an exit code of 0 into 1.
void ScriptRunner::finish()
{
    if (m_stopped)
        return;
    if (!endWork(engine::WorkEnd::Default) && m_exitCode == 0)
        m_exitCode = 1;
}

// SET AUTOCOMMIT ON | OFF | IMMEDIATE | n
bool ScriptRunner::setAutocommit(const QString &value)
{
    int n = -1;
    // ON, or a prefix of IMMEDIATE three or more letters long, means 1, and OFF means 0. A number
    // from 0 to 2000000000 is a statement count, so 0 also means off and 1 acts as ON.
    if (value == QLatin1String("ON") || (value.size() >= 3 && QStringLiteral("IMMEDIATE").startsWith(value))) {
        n = 1;
    } else if (value == QLatin1String("OFF")) {
        n = 0;
    } else {
        bool ok = false;
        n = value.toInt(&ok);
        if (!ok || n < 0 || n > 2000000000)
            n = -1;
    }
    if (n < 0) {
        m_err << "SET AUTOCOMMIT takes ON, OFF, IMMEDIATE or a number of statements\n";
        m_err.flush();
        return false;
    }
    // The count restarts on every change; the commit mode is switched only on a driver that keeps
    // work, to EachStatement for 1 and OnRequest otherwise.
    m_autocommit = n;
    m_uncommitted = 0;
    if (m_keepsWork) {
        // ON leaves open work to the next statement's commit, as SQL*Plus does.
        m_database->setCommitMode(n == 1 ? CommitMode::EachStatement : CommitMode::OnRequest);
    }
    return true;
}

void ScriptRunner::show(const QString &what)
{
    const QString name = what.trimmed().toUpper();
    // Abbreviations from AUTO and EXITC upward are accepted; any other name prints nothing.
    if (name.size() >= 4 && QStringLiteral("AUTOCOMMIT").startsWith(name)) {
        if (m_autocommit == 0)
            info() << "autocommit OFF\n";
        else if (m_autocommit == 1)
            info() << "autocommit IMMEDIATE\n";
        else
            info() << QStringLiteral("AUTOCOMMIT ON for every %1 DML statements").arg(m_autocommit) << '\n';
    } else if (name.size() >= 5 && QStringLiteral("EXITCOMMIT").startsWith(name)) {
        info() << (m_exitCommit ? "exitcommit ON\n" : "exitcommit OFF\n");
    }
    info().flush();
}

// Counts what AUTOCOMMIT counts (DML statements and blocks) and commits when
// the count is reached; COMMIT and ROLLBACK start the count again.
void ScriptRunner::afterStatement(const QString &sql, bool plsql)
{
    const QStringList w = leadingWords(sql, 1);
    const QString verb = w.isEmpty() ? QString() : w[0];
    if (verb == QLatin1String("COMMIT") || verb == QLatin1String("ROLLBACK")) {
        m_uncommitted = 0;
        return;
    }
    const bool dml = plsql || verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") ||
                     verb == QLatin1String("DELETE") || verb == QLatin1String("MERGE");
    // Statements other than DML, AUTOCOMMIT OFF and drivers without work control leave the count
    // unchanged.
    if (!dml || m_autocommit == 0 || !m_keepsWork)
        return;
    // With AUTOCOMMIT 3 the third DML statement commits and prints "Commit complete."; with ON
    // every DML statement reaches the count at once.
    if (++m_uncommitted < m_autocommit)
        return;
    // With ON the statement has committed itself.
    if (m_autocommit > 1 && !endWork(engine::WorkEnd::Commit))
        return;
    m_uncommitted = 0;
    feedback(QStringLiteral("Commit complete."));
}

// Each run gets a fresh reader built over m_variables, so values inserted before a run, such as @
// arguments, are there for it; the value prompt is passed on only when one is set.
engine::ScriptReader ScriptRunner::makeReader()
{
    engine::ScriptReader reader(m_variables);
    if (m_prompt)
        reader.setValuePrompt(m_prompt);
    return reader;
}

// Blanks as wide as `before` shows on a terminal (tabs kept, a full-width
// character two columns), then "*".
static QString errorMarker(QStringView before)
{
    QString marker;
    for (qsizetype k = 0; k < before.size(); ++k) {
        if (before[k] == u'\t') {
            marker += u'\t';
            continue;
        }
        char32_t ch = before[k].unicode();
        // A surrogate pair is measured as one code point.
        if (before[k].isHighSurrogate() && k + 1 < before.size()) {
            ch = QChar::surrogateToUcs4(before[k], before[k + 1]);
            ++k;
        }
        // Every other character adds as many blanks as its CP932 byte length: "AB" followed by a
        // full-width letter gives four blanks, then "*".
        marker += QString(cp932::charByteLength(ch), u' ');
    }
    return marker + u'*';
}

// The file name appears only inside a run that has a path; stream input shows the line alone.
QString ScriptRunner::where(const engine::ScriptUnit &unit) const
{
    const QString path = m_frames.empty() ? QString() : m_frames.back().path;
    if (path.isEmpty())
        return QStringLiteral("ERROR at line %1:").arg(unit.line);
    return QStringLiteral("ERROR at line %1 of %2:").arg(unit.line).arg(QFileInfo(path).fileName());
}

// Confirmations follow SET FEEDBACK, while PROMPT text and compilation warnings go to info()
// directly.
void ScriptRunner::feedback(const QString &text)
{
    if (!m_feedback)
        return;
    info() << text << '\n';
    info().flush();
}

// Splits on LF only, so a CR before each LF stays in the line for the reader, and one empty last
// piece left by a final newline is dropped. Units run as soon as the reader completes them.
// reader.finish flushes a trailing unterminated unit only when no unit has asked to stop.
bool ScriptRunner::runText(const QString &text, const QString &path)
{
    engine::ScriptReader reader = makeReader();
    m_frames.push_back({path});
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    bool go = true;
    for (const QString &line : lines) {
        reader.addLine(line);
        while (go && reader.hasUnit())
            go = runUnit(reader.takeUnit());
        if (!go)
            break;
    }
    if (go) {
        reader.finish();
        while (go && reader.hasUnit())
            go = runUnit(reader.takeUnit());
    }
    // The frame is popped on every path, which keeps the nesting depth and where() correct after a
    // stop.
    m_frames.pop_back();
    return go;
}

// Before each line, the line prompt gets whether a statement is open and its line number: 1, then
// 2 and 3 while a statement continues, and back to 1 once it ends.
bool ScriptRunner::runStream(QTextStream &in)
{
    engine::ScriptReader reader = makeReader();
    m_frames.push_back({QString()});
    bool go = true;
    int lineInStatement = 1;
    while (go) {
        if (m_linePrompt)
            m_linePrompt(reader.inStatement(), lineInStatement);
        QString line;
        if (!in.readLineInto(&line))
            break;
        reader.addLine(line);
        lineInStatement = reader.inStatement() ? lineInStatement + 1 : 1;
        while (go && reader.hasUnit())
            go = runUnit(reader.takeUnit());
    }
    if (go) {
        reader.finish();
        while (go && reader.hasUnit())
            go = runUnit(reader.takeUnit());
    }
    m_frames.pop_back();
    return go;
}

// A missing file or too deep nesting is printed and counted but returns true, so the calling
// script goes on.
bool ScriptRunner::runFile(const QString &path, const QStringList &arguments)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_err << QStringLiteral("SP2-0310: unable to open file \"%1\"").arg(path) << '\n';
        m_err.flush();
        ++m_errors;
        return true;
    }
    if (int(m_frames.size()) >= kMaxDepth) {
        m_err << QStringLiteral("SP2-0309: SQL*Plus command procedures may only be nested to a depth of %1.")
                     .arg(kMaxDepth)
              << '\n';
        m_err.flush();
        ++m_errors;
        return true;
    }
    // Arguments become variables 1, 2 and so on before the run, so "@f a b" sets 1 to a and 2 to
    // b, and they stay defined after the file ends.
    for (int i = 0; i < arguments.size(); ++i)
        m_variables.values.insert(QString::number(i + 1), arguments[i]);
    return runText(decodeScript(file.readAll()), path);
}

// Returns false to stop the run. A unit the reader marked with a problem is printed and counted.
// For SQL or PL/SQL under WHENEVER SQLERROR EXIT it also exits, with code 1 when the chosen code
// is the SQL code, because no server error number exists.
bool ScriptRunner::runUnit(const engine::ScriptUnit &unit)
{
    if (!unit.problem.isEmpty()) {
        m_err << unit.problem << '\n';
        m_err.flush();
        ++m_errors;
        // A statement that could not be completed counts as a failed statement.
        if (unit.kind == engine::ScriptUnitKind::Sql || unit.kind == engine::ScriptUnitKind::PlSql) {
            if (m_whenever.exit && m_whenever.sqlError) {
                m_exitCode = m_whenever.exitCode == engine::WheneverAction::kSqlCode ? 1 : m_whenever.exitCode;
                endWork(m_whenever.work);
                m_stopped = true;
                return false;
            }
        }
        return true;
    }
    if (unit.kind == engine::ScriptUnitKind::Sql || unit.kind == engine::ScriptUnitKind::PlSql)
        return runStatement(unit);
    return runCommand(unit);
}

bool ScriptRunner::sqlError(const engine::ScriptUnit &unit, int number, const QString &text, int position)
{
    ++m_errors;
    engine::ScriptUnit at = unit;
    if (position >= 0 && position <= unit.text.size()) {
        // The statement's line with the fault and a "*" under its place.
        const int lineStart = position == 0 ? 0 : int(unit.text.lastIndexOf(u'\n', position - 1)) + 1;
        int lineEnd = int(unit.text.indexOf(u'\n', lineStart));
        if (lineEnd < 0)
            lineEnd = int(unit.text.size());
        QString line = unit.text.mid(lineStart, lineEnd - lineStart);
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_err << line << '\n' << errorMarker(QStringView(unit.text).mid(lineStart, position - lineStart)) << '\n';
        at.line = unit.line + int(QStringView(unit.text).left(lineStart).count(u'\n'));
    }
    m_err << where(at) << '\n' << text << "\n\n";
    m_err.flush();
    if (m_database)
        m_database->LastServerErrReset();
    if (m_whenever.exit && m_whenever.sqlError) {
        // Under EXIT with the SQL code, the exit code is the error number modulo 256: ORA-01722
        // gives 1722 % 256 = 186, and a result of 0, as for 256, becomes 1.
        m_exitCode = m_whenever.exitCode == engine::WheneverAction::kSqlCode ? number % 256 : m_whenever.exitCode;
        if (m_whenever.exitCode == engine::WheneverAction::kSqlCode && m_exitCode == 0)
            m_exitCode = 1;
        endWork(m_whenever.work);
        m_stopped = true;
        return false;
    }
    // Without EXIT, a work action other than the default is still applied after each error, and
    // the script goes on.
    if (m_whenever.work != engine::WorkEnd::Default)
        endWork(m_whenever.work);
    return true;
}

// Dates print in the session's format and language, which only ALTER SESSION
// changes: NLS_DATE_FORMAT, and NLS_DATE_LANGUAGE or NLS_LANGUAGE.
void ScriptRunner::noteSessionSettings(const QString &sql)
{
    static const QRegularExpression alter(QStringLiteral("^\\s*ALTER\\s+SESSION\\s+SET\\s"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!alter.match(sql).hasMatch())
        return;
    static const QRegularExpression setting(
        QStringLiteral(
            "(NLS_DATE_FORMAT|NLS_DATE_LANGUAGE|NLS_LANGUAGE)\\s*=\\s*('((?:[^']|'')*)'|\"([^\"]*)\"|[A-Za-z_]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // NLS_DATE_FORMAT = 'YYYY-MM-DD' sets the date format as written, with doubled quotes undone.
    // Language values are upper-cased, and NLS_LANGUAGE sets the date language only until
    // NLS_DATE_LANGUAGE has been set once.
    auto it = setting.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        QString value = m.captured(3);
        if (value.isEmpty())
            value = m.captured(4);
        if (value.isEmpty())
            value = m.captured(2);
        value.replace(QLatin1String("''"), QLatin1String("'"));
        const QString name = m.captured(1).toUpper();
        if (name == QLatin1String("NLS_DATE_FORMAT"))
            m_print.dateFormat = value;
        else if (name == QLatin1String("NLS_DATE_LANGUAGE") || !m_dateLanguageSet)
            m_print.dateLanguage = value.toUpper();
        if (name == QLatin1String("NLS_DATE_LANGUAGE"))
            m_dateLanguageSet = true;
    }
}

// Queries, never PL/SQL, are fetched and printed; anything else is executed and confirmed. Only
// executed statements update the session settings and the autocommit count, and only after they
// succeed, because errors go straight to sqlError.
bool ScriptRunner::runStatement(const engine::ScriptUnit &unit)
{
    // A missing connection counts as an error but never triggers WHENEVER, because it does not go
    // through sqlError.
    if (!m_database) {
        m_err << "SP2-0640: Not connected\n";
        m_err.flush();
        ++m_errors;
        return true;
    }
    const bool plsql = unit.kind == engine::ScriptUnitKind::PlSql;
    try {
        if (!plsql && isQuery(unit.text)) {
            std::unique_ptr<Dynaset> result = m_database->DbCreateDynaset(unit.text, 0);
            const qint64 rows = printResult(*result, m_out, m_print);
            result->Close();
            if (rows == 0)
                feedback(QStringLiteral("\nno rows selected"));
            else
                feedback(QStringLiteral("\n%1 row%2 selected.").arg(rows).arg(rows == 1 ? "" : "s"));
        } else {
            const qint64 rows = m_database->DbExecuteSQL(unit.text);
            const QString done = feedbackText(unit.text, rows, plsql);
            // A unit compiled with errors (ORA-24344) is said whatever FEEDBACK is.
            if (m_database->LastServerWarning() == 24344 && done.endsWith(u'.')) {
                info() << "\nWarning: " << done.chopped(1) << " with compilation errors.\n";
                info().flush();
            } else {
                feedback(QStringLiteral("\n") + done);
            }
            // Runs only after the ALTER SESSION has succeeded, so a rejected format never reaches
            // the printer.
            noteSessionSettings(unit.text);
            afterStatement(unit.text, plsql);
        }
    } catch (const DbError &e) {
        return sqlError(unit, e.number(), e.text(), e.position());
    } catch (const std::exception &e) {
        // A failure outside the driver's own errors still ends only this statement.
        return sqlError(unit, 1, QString::fromLocal8Bit(e.what()));
    }
    return true;
}

bool ScriptRunner::runCommand(const engine::ScriptUnit &unit)
{
    using K = engine::ScriptUnitKind;
    switch (unit.kind) {
    case K::Prompt:
        info() << unit.text << '\n';
        info().flush();
        return true;
    case K::Set: {
        // SET text is read as keyword and value over each adjacent pair of words, so "SET FEEDBACK
        // OFF HEADING OFF" sets both; any value other than OFF or 0 counts as on.
        const QStringList t = unit.text.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i + 1 < t.size(); ++i) {
            const bool on =
                t[i + 1] == QLatin1String("ON") || (t[i + 1] != QLatin1String("OFF") && t[i + 1] != QLatin1String("0"));
            if (t[i].size() >= 4 && QStringLiteral("FEEDBACK").startsWith(t[i]))
                m_feedback = on;
            else if (t[i].size() >= 4 && QStringLiteral("AUTOCOMMIT").startsWith(t[i]))
                setAutocommit(t[i + 1]);
            else if (t[i].size() >= 5 && QStringLiteral("EXITCOMMIT").startsWith(t[i]))
                m_exitCommit = t[i + 1] == QLatin1String("ON");
            else if (t[i].size() >= 3 && QStringLiteral("HEADING").startsWith(t[i]))
                m_print.heading = on;
        }
        return true;
    }
    case K::Describe:
    case K::Ddl: {
        // Both commands lend m_database to the schema commands and signal failure by an empty text
        // after writing their own message.
        const QString text = unit.kind == K::Describe ? describeObject(m_database, unit.text, m_err)
                                                      : objectDdl(m_database, unit.text, m_err);
        if (text.isEmpty()) {
            ++m_errors; // the command has written its error
            return true;
        }
        m_out << text << '\n';
        m_out.flush();
        return true;
    }
    case K::Whenever: {
        const engine::WheneverAction action = engine::parseWhenever(unit.text);
        if (!action.valid) {
            m_err << "WHENEVER: unknown option \"" << unit.text << "\" - the command is ignored\n";
            m_err.flush();
            return true;
        }
        // Only SQLERROR actions are kept; a valid WHENEVER of another kind is accepted and
        // ignored.
        if (action.sqlError)
            m_whenever = action;
        return true;
    }
    case K::RunFile:
    case K::RunRelative: {
        QStringList parts = unit.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.isEmpty()) {
            m_err << "SP2-1506: START, @ or @@ command has no arguments\n";
            m_err.flush();
            return true;
        }
        QString file = parts.takeFirst();
        // A name without an extension gets .sql. RunRelative resolves a relative name against the
        // folder of the running file, while RunFile, or a run with no path, leaves it to the
        // current folder.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".sql");
        const QString current = m_frames.empty() ? QString() : m_frames.back().path;
        if (unit.kind == K::RunRelative && !current.isEmpty() && QFileInfo(file).isRelative())
            file = QFileInfo(current).absoluteDir().filePath(file);
        // runFile's result is passed through, so an EXIT inside the nested file stops the outer
        // scripts too.
        return runFile(file, parts);
    }
    case K::Define:
        if (unit.name.isEmpty()) {
            // DEFINE alone lists every variable, sorted by name.
            QStringList names = m_variables.values.keys();
            names.sort();
            for (const QString &name : names)
                info() << QStringLiteral("DEFINE %1 = \"%2\" (CHAR)").arg(name, m_variables.values.value(name)) << '\n';
        } else if (!unit.text.contains(QLatin1Char('='))) {
            if (m_variables.values.contains(unit.name))
                info() << QStringLiteral("DEFINE %1 = \"%2\" (CHAR)").arg(unit.name, unit.value) << '\n';
            else
                m_err << QStringLiteral("SP2-0135: symbol %1 is UNDEFINED").arg(unit.name.toLower()) << '\n';
        }
        info().flush();
        m_err.flush();
        return true;
    case K::Connect: {
        if (!m_connector) {
            m_err << "SP2-0640: Not connected\n";
            m_err.flush();
            return true;
        }
        // Logging off ends the work as EXIT does.
        endWork(engine::WorkEnd::Default);
        // The old connection is dropped before connecting, so a failed CONNECT leaves the runner
        // not connected; setDatabase resets the work state for the new connection.
        m_database.reset();
        try {
            setDatabase(m_connector(unit.text));
            feedback(QStringLiteral("Connected."));
        } catch (const DbError &e) {
            return sqlError(unit, e.number(), e.text());
        }
        return true;
    }
    case K::Exit: {
        // A non-numeric EXIT value is reported and exits with 1; the work ends as EXIT names it,
        // and a failed commit or rollback turns 0 into 1.
        const std::optional<int> code = engine::parseExitCode(unit.text);
        if (!code) {
            m_err << QStringLiteral("SP2-0584: EXIT variable \"%1\" was non-numeric").arg(unit.text) << '\n';
            m_err.flush();
        }
        m_exitCode = code.value_or(1);
        if (!endWork(engine::parseExitWork(unit.text)) && m_exitCode == 0)
            m_exitCode = 1;
        m_stopped = true;
        return false;
    }
    case K::Unknown:
        // The reader sets a problem for every unknown command; nothing to run.
        return true;
    case K::Ignored:
        // SHOW is recognised among the ignored commands by a prefix of three or more letters.
        if (unit.command.size() >= 3 && QStringLiteral("SHOW").startsWith(unit.command))
            show(unit.text);
        return true;
    default: return true; // REMARK, UNDEFINE and the ignored commands
    }
}

} // namespace veld::veldsql
