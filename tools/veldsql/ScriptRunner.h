#pragma once
// Runs SQL*Plus-style scripts against a database: statements, PL/SQL units
// and the commands real scripts use (PROMPT, SET, WHENEVER SQLERROR, @file,
// @@file, DEFINE, CONNECT, EXIT). Results and feedback go to `out`, errors to
// `err`; with TSV output, `out` holds only results and feedback goes to `err`.
//
// Work is committed as SQL*Plus commits it: AUTOCOMMIT is OFF until SET
// AUTOCOMMIT changes it; EXIT, CONNECT and the end of the input commit (or
// roll back, as EXIT ROLLBACK or SET EXITCOMMIT OFF say), as does WHENEVER
// SQLERROR EXIT. A database that cannot keep work open commits each statement.

#include "ResultPrinter.h"
#include "engine/script/ScriptReader.h"
#include "startup/DatabaseSession.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

namespace veld::veldsql
{

class ScriptRunner
{
public:
    // Opens a database for CONNECT text "user[/password][@host]"; throws DbError.
    using Connector = std::function<std::unique_ptr<Database>(const QString &connectText)>;

    ScriptRunner(QTextStream &out, QTextStream &err, bool tsv);

    void setDatabase(std::unique_ptr<Database> database);
    Database *database() const { return m_database.get(); }
    std::unique_ptr<Database> takeDatabase() { return std::move(m_database); }
    void setConnector(Connector connector) { m_connector = std::move(connector); }
    // Asked for undefined substitution variables; none means they are errors.
    void setValuePrompt(std::function<std::optional<QString>(const QString &)> prompt) { m_prompt = std::move(prompt); }
    // For statements typed at a terminal: called before each line is read.
    void setLinePrompt(std::function<void(bool continuation, int lineNumber)> prompt)
    {
        m_linePrompt = std::move(prompt);
    }

    // Runs a script text; `path` names it in errors and anchors @@ (empty for
    // standard input). Returns false once the run must stop (EXIT, or an
    // error under WHENEVER SQLERROR EXIT).
    bool runText(const QString &text, const QString &path);
    // Runs lines from a stream as they arrive (standard input).
    bool runStream(QTextStream &in);
    // Reads and runs a script file (UTF-8, or CP932 when it is not UTF-8).
    bool runFile(const QString &path, const QStringList &arguments = {});

    // The end of the input without EXIT: open work ends as EXIT would end it.
    void finish();

    bool stopped() const { return m_stopped; }
    int exitCode() const { return m_exitCode; }
    // Errors met so far (statements that failed, files that could not be read).
    int errorCount() const { return m_errors; }

private:
    struct Frame {
        QString path; // the running script; empty for standard input
    };
    bool feedLine(const QString &line);
    bool runUnit(const engine::ScriptUnit &unit);
    bool runStatement(const engine::ScriptUnit &unit);
    bool runCommand(const engine::ScriptUnit &unit);
    void noteSessionSettings(const QString &sql);
    // `position`: where in the statement the fault is (0-based), -1 when unknown.
    bool sqlError(const engine::ScriptUnit &unit, int number, const QString &text, int position = -1);
    void feedback(const QString &text);
    QTextStream &info() { return m_tsv ? m_err : m_out; }
    QString where(const engine::ScriptUnit &unit) const;
    void adoptDatabase();
    // Commits or rolls back open work (Default: as SET EXITCOMMIT says);
    // false when the database refused.
    bool endWork(engine::WorkEnd how);
    void afterStatement(const QString &sql, bool plsql);
    bool setAutocommit(const QString &value);
    void show(const QString &what);
    engine::ScriptReader makeReader();

    QTextStream &m_out;
    QTextStream &m_err;
    bool m_tsv;
    bool m_feedback = true;
    bool m_dateLanguageSet = false; // NLS_DATE_LANGUAGE given, which NLS_LANGUAGE no longer changes
    PrintSettings m_print;
    std::unique_ptr<Database> m_database;
    Connector m_connector;
    std::function<std::optional<QString>(const QString &)> m_prompt;
    std::function<void(bool, int)> m_linePrompt;
    engine::ScriptVariables m_variables;
    engine::WheneverAction m_whenever;
    std::vector<Frame> m_frames;
    bool m_stopped = false;
    int m_autocommit = 0;  // SET AUTOCOMMIT: 0 for OFF, else commit after every n DML statements
    int m_uncommitted = 0; // DML statements and blocks since the last commit
    bool m_exitCommit = true;
    bool m_keepsWork = false; // the database keeps work open until COMMIT
    int m_exitCode = 0;
    int m_errors = 0;
};

// The feedback line SQL*Plus prints after a statement that returns no rows
// ("3 rows created.", "Table created.", "Commit complete.").
QString feedbackText(const QString &sql, qint64 rows, bool plsql);

// True when the statement returns rows (SELECT or WITH ... SELECT).
bool isQuery(const QString &sql);

} // namespace veld::veldsql
