/*
 * Splits SQL*Plus-style script text into units: SQL statements, PL/SQL blocks and client commands
 * such as SET, DEFINE, CONNECT or @file. Lines are fed one at a time through addLine. At the start
 * of a statement, readCommand tries to recognise a command; otherwise the substituted line goes to
 * scan, a character state machine that tracks quotes and comments across lines and ends statements
 * at ';' outside PL/SQL, or at a lone '/'. Finished units queue in m_ready and are drained with
 * hasUnit/takeUnit, and finish flushes a trailing statement. Substitution variables and
 * DEFINE/SCAN settings live in a ScriptVariables object that may be shared between readers.
 */
#include "engine/script/ScriptReader.h"

#include <QStringList>

namespace veld::engine
{
namespace
{

// Characters of identifiers and command words: letters, digits, '_', '$' and '#'.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Position after leading blanks and complete comments; -1 when a block comment
// is still open at the end of the line.
qsizetype skipBlanksAndComments(const QString &text, qsizetype pos)
{
    while (pos < text.size()) {
        // Blanks include the newline, so multi-line text can be skipped in one call.
        if (text[pos].isSpace()) {
            ++pos;
        } else if (text.mid(pos, 2) == QLatin1String("--")) {
            const qsizetype nl = text.indexOf(QLatin1Char('\n'), pos);
            // A '--' comment runs to the next newline, or to the end when the text has none.
            pos = nl < 0 ? text.size() : nl + 1;
        } else if (text.mid(pos, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), pos + 2);
            // The -1 result tells callers the statement start is not known yet.
            if (end < 0)
                return -1;
            pos = end + 2;
        } else {
            break;
        }
    }
    return pos;
}

// The first `count` words of a statement, upper-cased, stopping at the first
// character that is neither a word, a blank nor a comment.
QStringList leadingWords(const QString &text, int count)
{
    QStringList words;
    qsizetype pos = 0;
    while (words.size() < count) {
        pos = skipBlanksAndComments(text, pos);
        // Stops early on an open block comment (-1), the end of the text, or punctuation such as
        // '(' or a quote, so fewer than count words may come back.
        if (pos < 0 || pos >= text.size() || !isWordChar(text[pos]))
            break;
        const qsizetype start = pos;
        while (pos < text.size() && isWordChar(text[pos]))
            ++pos;
        words << text.mid(start, pos - start).toUpper();
    }
    return words;
}

// Decides from up to six leading words whether a statement is a PL/SQL block, whose inner
// semicolons must not end it.
bool startsPlSql(const QString &text)
{
    const QStringList w = leadingWords(text, 6);
    // Missing words read as empty strings, so short statements never index past the list.
    auto at = [&](int i) { return i < w.size() ? w[i] : QString(); };
    if (at(0) == QLatin1String("DECLARE") || at(0) == QLatin1String("BEGIN"))
        return true;
    // WITH counts as PL/SQL only when the query opens with an inline FUNCTION or PROCEDURE.
    if (at(0) == QLatin1String("WITH"))
        return at(1) == QLatin1String("FUNCTION") || at(1) == QLatin1String("PROCEDURE");
    if (at(0) != QLatin1String("CREATE"))
        return false;
    // Example: CREATE OR REPLACE EDITIONABLE PACKAGE moves i from 1 to 3 to 4, which lands on
    // PACKAGE and counts as PL/SQL; CREATE TABLE lands on TABLE and does not.
    int i = 1;
    if (at(i) == QLatin1String("OR") && at(i + 1) == QLatin1String("REPLACE"))
        i += 2;
    if (at(i) == QLatin1String("EDITIONABLE") || at(i) == QLatin1String("NONEDITIONABLE"))
        ++i;
    static const QStringList kinds = {
        QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"), QStringLiteral("TRIGGER"),
        QStringLiteral("TYPE"),      QStringLiteral("LIBRARY"),  QStringLiteral("JAVA")};
    return kinds.contains(at(i));
}

// Words that begin a SQL statement (SET only with TRANSACTION, ROLE, CONSTRAINT).
bool isSqlKeyword(const QString &word)
{
    static const QStringList words = {
        QStringLiteral("SELECT"),    QStringLiteral("INSERT"),       QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),    QStringLiteral("MERGE"),        QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),     QStringLiteral("DROP"),         QStringLiteral("TRUNCATE"),
        QStringLiteral("RENAME"),    QStringLiteral("COMMENT"),      QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),    QStringLiteral("COMMIT"),       QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVEPOINT"), QStringLiteral("WITH"),         QStringLiteral("LOCK"),
        QStringLiteral("EXPLAIN"),   QStringLiteral("CALL"),         QStringLiteral("DECLARE"),
        QStringLiteral("BEGIN"),     QStringLiteral("PURGE"),        QStringLiteral("FLASHBACK"),
        QStringLiteral("ANALYZE"),   QStringLiteral("AUDIT"),        QStringLiteral("NOAUDIT"),
        QStringLiteral("ASSOCIATE"), QStringLiteral("DISASSOCIATE"), QStringLiteral("VALUES"),
    };
    // Exact match against an upper-cased word. readCommand checks this before looking up commands,
    // so these words always start a statement.
    return words.contains(word);
}

// One entry of the command table: the full name, how many leading letters must be typed, and the
// unit kind it produces.
struct CommandName {
    const char *name;
    int shortest; // shortest accepted abbreviation
    ScriptUnitKind kind;
};

// SQL*Plus commands by name; Unknown here marks commands that exist but that
// this reader does not support (their unit carries a problem).
const CommandName kCommands[] = {
    {"REMARK", 3, ScriptUnitKind::Remark},     {"PROMPT", 3, ScriptUnitKind::Prompt},
    {"SET", 3, ScriptUnitKind::Set},           {"WHENEVER", 8, ScriptUnitKind::Whenever},
    {"START", 3, ScriptUnitKind::RunFile},     {"DEFINE", 3, ScriptUnitKind::Define},
    {"UNDEFINE", 5, ScriptUnitKind::Undefine}, {"CONNECT", 4, ScriptUnitKind::Connect},
    {"DDL", 3, ScriptUnitKind::Ddl},           {"EXIT", 4, ScriptUnitKind::Exit},
    {"QUIT", 4, ScriptUnitKind::Exit},         {"SPOOL", 3, ScriptUnitKind::Ignored},
    {"COLUMN", 3, ScriptUnitKind::Ignored},    {"CLEAR", 2, ScriptUnitKind::Ignored},
    {"TTITLE", 3, ScriptUnitKind::Ignored},    {"BTITLE", 3, ScriptUnitKind::Ignored},
    {"BREAK", 3, ScriptUnitKind::Ignored},     {"COMPUTE", 4, ScriptUnitKind::Ignored},
    {"PAUSE", 3, ScriptUnitKind::Ignored},     {"TIMING", 4, ScriptUnitKind::Ignored},
    {"SHOW", 3, ScriptUnitKind::Ignored},      {"EXECUTE", 4, ScriptUnitKind::PlSql},
    {"DESCRIBE", 4, ScriptUnitKind::Describe}, {"HOST", 2, ScriptUnitKind::Unknown},
    {"ACCEPT", 3, ScriptUnitKind::Unknown},    {"VARIABLE", 3, ScriptUnitKind::Unknown},
    {"PRINT", 3, ScriptUnitKind::Unknown},
};

// Linear search in table order, where the first entry whose full name starts with the word and
// whose minimum length is met wins. Example: "DEF" matches DEFINE, "DE" matches nothing, and "EXE"
// is too short for EXECUTE.
const CommandName *findCommand(const QString &word)
{
    for (const CommandName &c : kCommands) {
        const QString full = QLatin1String(c.name);
        // The word must already be upper-case, as readCommand supplies it.
        if (word.size() >= c.shortest && full.startsWith(word))
            return &c;
    }
    return nullptr;
}

// Trims, drops one trailing ';', then trims again, so " x ; " becomes "x".
QString stripSemicolon(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.trimmed();
}

// Removes one pair of matching single or double quotes. A lone quote character or a mismatched
// pair is returned unchanged.
QString unquote(QString value)
{
    if (value.size() >= 2 && (value.front() == QLatin1Char('\'') || value.front() == QLatin1Char('"')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Maps SUCCESS, FAILURE and WARNING to 0, 1 and 2. Any other word must parse as an integer, or
// there is no status.
std::optional<int> exitStatusWord(const QString &word)
{
    if (word == QLatin1String("SUCCESS"))
        return 0;
    if (word == QLatin1String("FAILURE"))
        return 1;
    if (word == QLatin1String("WARNING"))
        return 2;
    bool ok = false;
    const int n = word.toInt(&ok);
    if (ok)
        return n;
    return std::nullopt;
}

} // namespace

// Parses the text after WHENEVER. Tokens are upper-cased and split on spaces, so case and extra
// blanks do not matter.
WheneverAction parseWhenever(const QString &text)
{
    WheneverAction action;
    const QStringList t = stripSemicolon(text).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Needs a condition word (SQLERROR or OSERROR) and an action word; otherwise the
    // default-constructed action is returned untouched.
    if (t.size() < 2 || (t[0] != QLatin1String("SQLERROR") && t[0] != QLatin1String("OSERROR")))
        return action;
    action.sqlError = t[0] == QLatin1String("SQLERROR");
    // Maps an optional trailing word; Default marks a word that is not COMMIT, ROLLBACK or NONE.
    auto work = [](const QString &word) {
        if (word == QLatin1String("COMMIT"))
            return WorkEnd::Commit;
        if (word == QLatin1String("ROLLBACK"))
            return WorkEnd::Rollback;
        if (word == QLatin1String("NONE"))
            return WorkEnd::None;
        return WorkEnd::Default;
    };
    if (t[1] == QLatin1String("CONTINUE")) {
        // CONTINUE may stand alone or take exactly one work word. "SQLERROR CONTINUE NONE" is
        // valid, while "SQLERROR CONTINUE FOO" is not.
        action.valid = t.size() == 2 || (t.size() == 3 && work(t[2]) != WorkEnd::Default);
        if (t.size() == 3)
            action.work = work(t[2]);
        return action;
    }
    if (t[1] != QLatin1String("EXIT"))
        return action;
    action.valid = true;
    action.exit = true;
    qsizetype k = 2;
    // A non-work word in position 2 is read as the exit status: SQL.SQLCODE, a named status or an
    // integer. Anything else invalidates the action.
    if (t.size() > k && work(t[k]) == WorkEnd::Default) {
        if (t[k] == QLatin1String("SQL.SQLCODE")) {
            action.exitCode = WheneverAction::kSqlCode;
        } else if (auto code = exitStatusWord(t[k])) {
            action.exitCode = *code;
        } else {
            action.valid = false;
        }
        ++k;
    }
    // Example: "SQLERROR EXIT FAILURE ROLLBACK" gives exitCode 1 and work Rollback, and is valid.
    // Any token after the work word makes the action invalid.
    if (t.size() > k) {
        action.work = work(t[k]);
        // NONE belongs to CONTINUE only.
        if (action.work == WorkEnd::Default || action.work == WorkEnd::None || t.size() > k + 1)
            action.valid = false;
    }
    return action;
}

// Looks only at the last token: COMMIT or ROLLBACK, otherwise Default.
WorkEnd parseExitWork(const QString &text)
{
    const QStringList t = stripSemicolon(text).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!t.isEmpty() && t.back() == QLatin1String("COMMIT"))
        return WorkEnd::Commit;
    if (!t.isEmpty() && t.back() == QLatin1String("ROLLBACK"))
        return WorkEnd::Rollback;
    return WorkEnd::Default;
}

// Drops a trailing COMMIT or ROLLBACK, then allows at most one status token. Example: "3 COMMIT;"
// yields 3, an empty text yields 0, and "2 3" yields no value.
std::optional<int> parseExitCode(const QString &text)
{
    QStringList t = stripSemicolon(text).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!t.isEmpty() && (t.back() == QLatin1String("COMMIT") || t.back() == QLatin1String("ROLLBACK")))
        t.removeLast();
    if (t.isEmpty())
        return 0;
    if (t.size() > 1)
        return std::nullopt;
    return exitStatusWord(t[0]);
}

// A standalone reader points at its own m_ownVars. The other constructor stores a pointer to
// caller-owned variables, which must outlive the reader.
ScriptReader::ScriptReader() : m_vars(&m_ownVars) {}

ScriptReader::ScriptReader(ScriptVariables &shared) : m_vars(&shared) {}

// The callback is asked for the value of an undefined substitution variable. Returning nullopt
// leaves the reference in the text and records a problem.
void ScriptReader::setValuePrompt(std::function<std::optional<QString>(const QString &)> prompt)
{
    m_prompt = std::move(prompt);
}

ScriptUnit ScriptReader::takeUnit()
{
    // Precondition: hasUnit is true. Units come out in the order they were pushed.
    ScriptUnit unit = std::move(m_ready.front());
    m_ready.pop_front();
    return unit;
}

void ScriptReader::push(ScriptUnit unit)
{
    m_ready.push_back(std::move(unit));
}

// Runs a temporary reader over the whole text and drains units after each line, so their order
// follows the script. A non-null variables pointer replaces the reader's own store, letting DEFINE
// values outlive the call.
std::vector<ScriptUnit> ScriptReader::readAll(const QString &text, ScriptVariables *variables)
{
    ScriptReader reader;
    if (variables)
        reader.m_vars = variables;
    std::vector<ScriptUnit> units;
    // Splits only on '\n'; addLine strips a trailing '\r' from each line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A final line end does not make an extra empty line.
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        reader.addLine(lines[i]);
        while (reader.hasUnit())
            units.push_back(reader.takeUnit());
    }
    // Emits a statement left without ';' or '/' at the end of the text, marked as not terminated.
    reader.finish();
    while (reader.hasUnit())
        units.push_back(reader.takeUnit());
    return units;
}

void ScriptReader::addLine(const QString &rawLine)
{
    // Counts every physical line, including blank and continued ones, so unit line numbers match
    // the script.
    ++m_lineNo;
    QString line = rawLine;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    int commandLine = m_lineNo;
    // A continued command is rebuilt by prefixing the earlier part, and keeps the line where it
    // began. Example: "PROMPT a -" followed by "b" becomes "PROMPT a b".
    if (!m_pendingCommand.isEmpty()) {
        line.prepend(m_pendingCommand);
        commandLine = m_pendingLine;
        m_pendingCommand.clear();
    }

    // A lone '/' ends the buffered statement, and is dropped when nothing is buffered. It is
    // checked only in Normal state, so inside a quote or block comment it is ordinary text.
    if (m_state == State::Normal && line.trimmed() == QLatin1String("/")) {
        if (m_hasContent)
            emitStatement(true);
        return;
    }
    QString problem;
    QString text;
    if (!inStatement()) {
        if (readCommand(line, commandLine, &text, &problem))
            return;
    } else {
        text = substitute(line, &problem);
    }
    // Keeps only the first problem of a statement; emitStatement attaches it to the unit.
    if (!problem.isEmpty() && m_problem.isEmpty())
        m_problem = problem;
    scan(text, 0);
}

// Flushes a trailing statement and resets the scanner, so an open quote or comment does not leak
// into later lines.
void ScriptReader::finish()
{
    if (m_hasContent)
        emitStatement(false);
    m_state = State::Normal;
    m_buffer.clear();
}

// Handles a line at the start of a statement when it is blank, a comment or a
// SQL*Plus command; false when it begins a statement, with the line after
// substitution in `substituted`.
bool ScriptReader::readCommand(const QString &rawLine, int lineNo, QString *substituted, QString *problem)
{
    *substituted = rawLine;
    // Computed on the raw line first, so REMARK text is taken before any substitution.
    qsizetype pos = skipBlanksAndComments(rawLine, 0);
    if (pos < 0)
        return false; // a block comment continues on the next lines
    // Blank or comment-only lines produce no unit.
    if (pos >= rawLine.size())
        return true;
    auto firstWord = [](const QString &text, qsizetype from) {
        qsizetype end = from;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        return text.mid(from, end - from).toUpper();
    };
    const QString rawWord = firstWord(rawLine, pos);
    const CommandName *rawCommand = rawWord.isEmpty() ? nullptr : findCommand(rawWord);
    ScriptUnit unit;
    unit.line = lineNo;
    if (rawCommand && rawCommand->kind == ScriptUnitKind::Remark) {
        unit.kind = ScriptUnitKind::Remark;
        unit.command = rawWord;
        unit.text = rawLine.mid(pos + rawWord.size()).trimmed();
        push(std::move(unit));
        return true;
    }

    // Recognition repeats on the substituted line, so variables in command arguments are expanded
    // first.
    const QString line = substitute(rawLine, problem);
    *substituted = line;
    unit.problem = *problem;
    pos = skipBlanksAndComments(line, 0);
    // A line emptied by substitution is consumed. An open block comment returns false so scan
    // tracks it.
    if (pos < 0 || pos >= line.size())
        return pos >= line.size();
    // "@@" gives RunRelative and "@" gives RunFile. Example: "@@setup.sql;" yields the text
    // "setup.sql".
    if (line[pos] == QLatin1Char('@')) {
        const bool relative = line.mid(pos, 2) == QLatin1String("@@");
        unit.kind = relative ? ScriptUnitKind::RunRelative : ScriptUnitKind::RunFile;
        unit.command = relative ? QStringLiteral("@@") : QStringLiteral("@");
        unit.text = stripSemicolon(line.mid(pos + (relative ? 2 : 1)));
        push(std::move(unit));
        return true;
    }
    const QString word = firstWord(line, pos);
    // A line starting with punctuation or a SQL keyword begins a statement, so addLine scans it.
    if (word.isEmpty() || isSqlKeyword(word))
        return false;
    const QString rest = line.mid(pos + word.size());
    const CommandName *command = findCommand(word);
    // SET TRANSACTION, SET ROLE and SET CONSTRAINT(S) are SQL, not the SET command.
    if (command && command->kind == ScriptUnitKind::Set) {
        const QStringList next = leadingWords(rest, 1);
        if (!next.isEmpty() && (next[0] == QLatin1String("TRANSACTION") || next[0] == QLatin1String("ROLE") ||
                                next[0].startsWith(QLatin1String("CONSTRAINT"))))
            return false;
    }
    // A command line ending in " -" goes on on the next line.
    const QString trimmedEnd = rawLine.trimmed();
    // Only a recognised command continues, and the '-' must stand alone or follow a blank, so "SET
    // X a-" does not continue. The stored part is raw and is substituted once joined.
    if (command && trimmedEnd.endsWith(QLatin1Char('-')) &&
        (trimmedEnd.size() == 1 || trimmedEnd[trimmedEnd.size() - 2].isSpace())) {
        m_pendingCommand = trimmedEnd.left(trimmedEnd.size() - 1);
        m_pendingLine = lineNo;
        return true;
    }
    unit.command = word;
    // An unrecognised word becomes an Unknown unit whose problem quotes the first ten characters;
    // runScript turns such a unit into an error.
    if (!command) {
        unit.kind = ScriptUnitKind::Unknown;
        unit.text = line.trimmed();
        unit.problem = QStringLiteral("SP2-0734: unknown command beginning \"%1...\" - rest of line ignored.")
                           .arg(line.mid(pos, 10));
        push(std::move(unit));
        return true;
    }
    unit.kind = command->kind;
    // PROMPT text stays verbatim apart from one leading space; other commands get trimmed text
    // without a final ';'.
    unit.text = command->kind == ScriptUnitKind::Prompt ? rest.mid(rest.startsWith(QLatin1Char(' ')) ? 1 : 0)
                                                        : stripSemicolon(rest);
    switch (command->kind) {
    // EXECUTE becomes an anonymous block: "EXEC p(1)" yields "BEGIN p(1); END;".
    case ScriptUnitKind::PlSql: unit.text = QStringLiteral("BEGIN %1; END;").arg(unit.text); break;
    case ScriptUnitKind::Set: applySet(unit.text); break;
    case ScriptUnitKind::Define: {
        // "DEFINE x = 'a b'" stores X as "a b", unless substitution reported a problem. "DEFINE x"
        // alone reports the current value.
        const qsizetype eq = unit.text.indexOf(QLatin1Char('='));
        unit.name = (eq < 0 ? unit.text : unit.text.left(eq)).trimmed().toUpper();
        if (eq >= 0) {
            unit.value = unquote(unit.text.mid(eq + 1).trimmed());
            if (unit.problem.isEmpty())
                m_vars->values.insert(unit.name, unit.value);
        } else if (!unit.name.isEmpty()) {
            unit.value = m_vars->values.value(unit.name);
        }
        break;
    }
    case ScriptUnitKind::Undefine:
        // Names are upper-cased to match how DEFINE stores them.
        for (const QString &name : unit.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            m_vars->values.remove(name.toUpper());
        break;
    case ScriptUnitKind::Unknown:
        // Commands the table marks Unknown get this problem text, not the unknown-word message.
        unit.problem = QStringLiteral("command \"%1\" is not supported here - rest of line ignored.").arg(word);
        break;
    default: break;
    }
    push(std::move(unit));
    return true;
}

// Looks for DEFINE or SCAN, abbreviated to at least three letters, each followed by a value. Other
// words are skipped one at a time.
void ScriptReader::applySet(const QString &options)
{
    const QStringList t = options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        const QString name = t[i].toUpper();
        const bool define = name.size() >= 3 && QStringLiteral("DEFINE").startsWith(name);
        const bool scan = name.size() >= 3 && QStringLiteral("SCAN").startsWith(name);
        if (!define && !scan)
            continue;
        const QString value = unquote(t[i + 1]);
        // OFF disables substitution for either option. ON enables it, and for DEFINE also resets
        // the mark to '&'. One character after DEFINE becomes the new mark: "SET DEF ^" makes '^'
        // the mark.
        if (value.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
            m_vars->defineOn = false;
        } else if (value.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
            m_vars->defineOn = true;
            if (define)
                m_vars->defineChar = QLatin1Char('&');
        } else if (define && value.size() == 1) {
            m_vars->defineOn = true;
            m_vars->defineChar = value[0];
        }
        // Skips the value word just consumed.
        ++i;
    }
}

QString ScriptReader::substitute(const QString &line, QString *problem)
{
    const QChar mark = m_vars->defineChar;
    // Fast path: the line is returned as is when substitution is off or the mark is absent.
    if (!m_vars->defineOn || !line.contains(mark))
        return line;
    QString out;
    out.reserve(line.size());
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i] != mark) {
            out += line[i++];
            continue;
        }
        // A doubled mark ("&&name") also stores a prompted answer for later references.
        const bool keep = i + 1 < line.size() && line[i + 1] == mark;
        qsizetype start = i + (keep ? 2 : 1);
        qsizetype end = start;
        while (end < line.size() && isWordChar(line[end]))
            ++end;
        // A mark with no word after it is copied as is, so "a & b" stays unchanged.
        if (end == start) {
            out += line.mid(i, start - i);
            i = start;
            continue;
        }
        const QString name = line.mid(start, end - start).toUpper();
        std::optional<QString> value;
        // A known value wins; otherwise the prompt is asked, and only a doubled-mark reference
        // saves its answer.
        if (m_vars->values.contains(name)) {
            value = m_vars->values.value(name);
        } else if (m_prompt) {
            value = m_prompt(name);
            if (value && keep)
                m_vars->values.insert(name, *value);
        }
        if (value) {
            out += *value;
        } else {
            // An unresolved reference stays in the text, and only the first one is reported.
            out += line.mid(i, end - i);
            if (problem->isEmpty())
                *problem =
                    QStringLiteral("SP2-0546: substitution variable \"%1\" is not defined").arg(line.mid(i, end - i));
        }
        i = end;
        // A '.' right after the name ends it and is dropped. With X set to "t", "&x..col" becomes
        // "t.col".
        if (i < line.size() && line[i] == QLatin1Char('.'))
            ++i;
    }
    return out;
}

// Appends one line to the statement buffer, keeping quote and comment state across lines. Blanks
// and comments before the first real character are dropped, so m_startLine is that character's
// line.
void ScriptReader::scan(const QString &line, qsizetype from)
{
    if (m_hasContent)
        m_buffer += QLatin1Char('\n');
    // keep appends only inside a statement, while content also marks the statement's start.
    auto keep = [&](QStringView part) {
        if (m_hasContent)
            m_buffer += part;
    };
    auto content = [&](QStringView part) {
        if (!m_hasContent) {
            m_hasContent = true;
            m_startLine = m_lineNo;
        }
        m_buffer += part;
    };
    const qsizetype n = line.size();
    qsizetype i = from;
    while (i < n) {
        const QChar c = line[i];
        const QChar next = i + 1 < n ? line[i + 1] : QChar();
        switch (m_state) {
        case State::Normal:
            // A '--' comment takes the rest of the line.
            if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                keep(QStringView(line).mid(i));
                i = n;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                m_state = State::BlockComment;
                keep(u"/*");
                i += 2;
            } else if (c == QLatin1Char('\'')) {
                m_state = State::Quote;
                content(QStringView(line).mid(i, 1));
                ++i;
            } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n &&
                       (i == 0 || !isWordChar(line[i - 1]) || line[i - 1] == QLatin1Char('n') ||
                        line[i - 1] == QLatin1Char('N'))) {
                const QChar open = line[i + 2];
                m_qClose = open == QLatin1Char('[')   ? QLatin1Char(']')
                           : open == QLatin1Char('(') ? QLatin1Char(')')
                           : open == QLatin1Char('{') ? QLatin1Char('}')
                           : open == QLatin1Char('<') ? QLatin1Char('>')
                                                      : open;
                m_state = State::QQuote;
                content(QStringView(line).mid(i, 3));
                i += 3;
            } else if (c == QLatin1Char('"')) {
                m_state = State::DoubleQuote;
                content(QStringView(line).mid(i, 1));
                ++i;
            } else if (c == QLatin1Char(';')) {
                ++i;
                if (!m_hasContent)
                    continue;
                // Whether the statement is PL/SQL is decided once, at its first ';', and cached
                // until it is emitted. Inside PL/SQL the ';' is kept as text and only '/' or
                // finish ends the block.
                if (!m_plsql)
                    m_plsql = startsPlSql(m_buffer);
                if (*m_plsql) {
                    m_buffer += c;
                } else {
                    emitStatement(true);
                }
            } else if (c.isSpace()) {
                keep(QStringView(line).mid(i, 1));
                ++i;
            } else {
                content(QStringView(line).mid(i, 1));
                ++i;
            }
            break;
        case State::Quote:
            m_buffer += c;
            ++i;
            if (c == QLatin1Char('\'')) {
                // A doubled '' is an escaped quote and does not end the literal.
                if (next == QLatin1Char('\'')) {
                    m_buffer += next;
                    ++i;
                } else {
                    m_state = State::Normal;
                }
            }
            break;
        case State::QQuote:
            m_buffer += c;
            ++i;
            // The literal ends only on the closer followed by a quote, so a lone ']' stays inside.
            if (c == m_qClose && next == QLatin1Char('\'')) {
                m_buffer += next;
                ++i;
                m_state = State::Normal;
            }
            break;
        case State::DoubleQuote:
            m_buffer += c;
            ++i;
            if (c == QLatin1Char('"'))
                m_state = State::Normal;
            break;
        case State::BlockComment:
            // Block comment text is kept only once a statement has begun.
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                keep(u"*/");
                i += 2;
                m_state = State::Normal;
            } else {
                keep(QStringView(line).mid(i, 1));
                ++i;
            }
            break;
        }
    }
}

// Packages the buffer as one Sql or PlSql unit with its start line and first problem, then resets
// all per-statement state.
void ScriptReader::emitStatement(bool terminated)
{
    ScriptUnit unit;
    if (!m_plsql)
        m_plsql = startsPlSql(m_buffer);
    unit.kind = *m_plsql ? ScriptUnitKind::PlSql : ScriptUnitKind::Sql;
    unit.line = m_startLine;
    unit.text = m_buffer.trimmed();
    unit.problem = m_problem;
    unit.terminated = terminated;
    m_buffer.clear();
    m_hasContent = false;
    m_plsql.reset();
    m_problem.clear();
    // terminated is false only from finish, which also drops any open quote or comment state.
    if (!terminated)
        m_state = State::Normal;
    push(std::move(unit));
}

} // namespace veld::engine
