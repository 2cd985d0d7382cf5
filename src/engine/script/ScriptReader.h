#pragma once
// Reads SQL*Plus-style script text into units: SQL statements ended by ";",
// PL/SQL units ended by "/" alone on a line, and SQL*Plus commands on lines of
// their own. Substitution variables (&name, &&name) are replaced as each line
// is added, so a caller that runs units (DEFINE, @file) must run each unit
// before adding the next line.

#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace veld::engine
{

enum class ScriptUnitKind {
    Sql,         // text: the statement without its ";" or "/"
    PlSql,       // text: the whole unit with its inner ";", without the "/"
    Remark,      // REM[ARK]
    Prompt,      // PRO[MPT]; text: what to show
    Set,         // SET; text: the options (SET DEFINE is applied by the reader)
    Whenever,    // WHENEVER; text: see parseWhenever
    RunFile,     // @file or STA[RT] file; text: file name and arguments
    RunRelative, // @@file: the file is looked up beside the running script
    Define,      // DEF[INE]; name and value; an empty name lists every variable,
                 // an empty value with a name shows that one
    Undefine,    // UNDEF[INE]; the reader has already removed the variables
    Connect,     // CONN[ECT]; text: user[/password][@host]
    Exit,        // EXIT or QUIT; text: see parseExitCode
    Describe,    // DESC[RIBE]; text: the object's name
    Ddl,         // DDL; text: the object's name (the CREATE script is shown)
    Ignored,     // SQL*Plus commands that mean nothing here (SPOOL, COLUMN, ...)
    Unknown,     // not a command: problem holds the SQL*Plus message
};

struct ScriptUnit {
    ScriptUnitKind kind = ScriptUnitKind::Sql;
    int line = 0;    // 1-based line of the unit's first character
    QString text;    // see ScriptUnitKind
    QString command; // commands: the command word as written, upper-cased
    QString name;    // DEFINE
    QString value;   // DEFINE
    // Set when the unit cannot be run as written (an undefined substitution
    // variable, an unknown command): the text to report instead of running it.
    QString problem;
    // False for a statement cut off by the end of the input.
    bool terminated = true;
};

// The substitution state one script run shares with the scripts it calls.
struct ScriptVariables {
    QHash<QString, QString> values; // names upper-cased
    bool defineOn = true;           // SET DEFINE ON/OFF
    QChar defineChar = QLatin1Char('&');
};

// What happens to open work when a script exits or goes on after an error.
enum class WorkEnd {
    Default, // EXIT: as SET EXITCOMMIT says (COMMIT unless changed); CONTINUE: nothing
    Commit,
    Rollback,
    None, // CONTINUE NONE
};

// WHENEVER SQLERROR|OSERROR EXIT [SUCCESS|FAILURE|WARNING|n|SQL.SQLCODE] [COMMIT|ROLLBACK]
//                           / CONTINUE [COMMIT|ROLLBACK|NONE]
struct WheneverAction {
    bool valid = false;
    bool sqlError = true; // false for OSERROR
    bool exit = false;
    // Exit status; kSqlCode means the failing statement's error number.
    int exitCode = 1;
    static constexpr int kSqlCode = -1;
    WorkEnd work = WorkEnd::Default;
};
WheneverAction parseWhenever(const QString &text);

// EXIT [SUCCESS|FAILURE|WARNING|n] [COMMIT|ROLLBACK]: the status, 0 when absent;
// nullopt when the text is not one of these.
std::optional<int> parseExitCode(const QString &text);
// The COMMIT or ROLLBACK of an EXIT text; Default when it names neither.
WorkEnd parseExitWork(const QString &text);

class ScriptReader
{
public:
    ScriptReader();
    // Shares substitution variables with the caller (nested scripts); `shared`
    // must outlive the reader.
    explicit ScriptReader(ScriptVariables &shared);

    // Asked for the value of an undefined &name; nullopt leaves the unit with a
    // problem. &&name keeps the answer as a definition.
    void setValuePrompt(std::function<std::optional<QString>(const QString &name)> prompt);

    // One line of the script, without its line end (a trailing CR is dropped).
    void addLine(const QString &line);
    // The end of the input: an unfinished statement comes out unterminated.
    void finish();

    bool hasUnit() const { return !m_ready.empty(); }
    ScriptUnit takeUnit();
    // True while a statement has begun and not yet ended.
    bool inStatement() const { return m_hasContent || m_state != State::Normal; }
    ScriptVariables &variables() { return *m_vars; }

    // Every unit of a whole text (without prompting for values).
    static std::vector<ScriptUnit> readAll(const QString &text, ScriptVariables *variables = nullptr);

private:
    enum class State { Normal, Quote, QQuote, DoubleQuote, BlockComment };

    bool readCommand(const QString &line, int lineNo, QString *substituted, QString *problem);
    QString substitute(const QString &line, QString *problem);
    void scan(const QString &line, qsizetype from);
    void emitStatement(bool terminated);
    void applySet(const QString &options);
    void push(ScriptUnit unit);

    ScriptVariables m_ownVars;
    ScriptVariables *m_vars;
    std::function<std::optional<QString>(const QString &)> m_prompt;
    std::deque<ScriptUnit> m_ready;

    int m_lineNo = 0;
    State m_state = State::Normal;
    QChar m_qClose;
    QString m_buffer;
    bool m_hasContent = false;
    int m_startLine = 0;
    std::optional<bool> m_plsql;
    QString m_problem;
    QString m_pendingCommand; // a command line continued with "-"
    int m_pendingLine = 0;
};

} // namespace veld::engine
