/*
 * Runs an anonymous block limited to plain SQL: a DECLARE section of scalar and BLOB variables,
 * then a body of assignments, INSERT, UPDATE and DELETE statements, COMMIT, ROLLBACK, NULL and a
 * few DBMS_LOB calls. runBlock first splits the whole block into steps and refuses anything else
 * with ORA-06550 before any step runs; only the DECLARE initializers are evaluated while parsing.
 * The steps then run in order under savepoint veld_block. Variables live in a hash for the run
 * only; substitute writes their current values into each statement's text as literals, and
 * expressions are evaluated as SELECT ... FROM DUAL.
 */
#include "engine/session/Engine.h"
#include "startup/DatabaseSession.h"

#include <QHash>

#include <sqlite3.h>

namespace veld::engine
{
namespace
{

// Thrown for anything outside the supported subset; the error carries the line of token `at` and
// always column 1.
[[noreturn]] void noPlsql(const Token &at)
{
    throw DbError(6550, QStringLiteral("ORA-06550: line %1, column 1: the embedded engine does not run PL/SQL; only a "
                                       "block of plain SQL statements (with scalar variables) can run")
                            .arg(at.line));
}

// One declared variable: `text` holds the value as SQLite returned it as text, and `number` only
// decides whether literalOf writes that text bare or quoted.
struct Variable {
    bool isNull = true;
    bool number = false;
    bool lob = false; // BLOB: `text` holds the bytes as upper-case hexadecimal
    QString text;
};

// Renders a variable for substitution: NULL while unset, HEXTORAW of the quoted hexadecimal for a
// BLOB, the text bare for a number type and quoted through literal() otherwise; a NUMBER holding
// 42 gives 42.
QString literalOf(const Variable &v)
{
    if (v.isNull)
        return QStringLiteral("NULL");
    if (v.lob)
        return QStringLiteral("HEXTORAW(") + literal(v.text) + u')';
    return v.number ? v.text : literal(v.text);
}

// The DBMS_LOB procedures a block may call on a BLOB variable, enough to build
// a value longer than one RAW literal holds.
bool isLobProcedure(const Token &name)
{
    return name.is("CREATETEMPORARY") || name.is("FREETEMPORARY") || name.is("WRITEAPPEND") || name.is("APPEND");
}

// The statement text of tokens [from, to) with variables replaced by their values.
QString substitute(const QString &sql, const QVector<Token> &t, int from, int to, const QHash<QString, Variable> &vars)
{
    // Copies the source text between replaced tokens unchanged, so spacing survives; a word is
    // replaced only when it is exactly a stored variable name. Needs from < to.
    QString out;
    int copied = t[from].pos;
    for (int k = from; k < to; ++k) {
        if (t[k].kind != Token::Word || !vars.contains(t[k].text))
            continue;
        // A word next to a dot is part of a qualified name (t.x or x.col), not a variable, and
        // stays as written.
        if ((k > from && t[k - 1].isOp(".")) || (k + 1 < to && t[k + 1].isOp(".")))
            continue;
        out += sql.mid(copied, t[k].pos - copied) + literalOf(vars[t[k].text]);
        copied = t[k].end;
    }
    // With n = 5 as a NUMBER, the tokens of `n + 1` give `5 + 1`; the tail is copied only up to
    // the end of the last token.
    out += sql.mid(copied, t[to - 1].end - copied);
    return out;
}

} // namespace

// Called from execute inside atomically; the DECLARE section and body are parsed completely before
// any step runs.
void Engine::runBlock(const QVector<Token> &tokens, const QString &sql)
{
    // The last token marks end of input; trailing `;` and `/` before it are skipped, so `end` ends
    // up indexing the token just after the block's final END.
    int end = int(tokens.size()) - 1;
    while (end > 0 && (tokens[end - 1].isOp(";") || tokens[end - 1].isOp("/")))
        --end;
    // Fewer than two tokens, or a last word other than END, is reported like Oracle's unexpected
    // end of file, at that token's line.
    if (end < 2 || !tokens[end - 1].is("END"))
        throw DbError(6550, QStringLiteral("ORA-06550: line %1, column 1: PLS-00103: Encountered the symbol "
                                           "\"end-of-file\"")
                                .arg(tokens[end > 0 ? end - 1 : 0].line));
    QHash<QString, Variable> vars;
    int k = 0;
    if (tokens[0].is("DECLARE")) {
        // name type [(n)] [:= literal];
        k = 1;
        while (k < end && !tokens[k].is("BEGIN")) {
            if (tokens[k].kind != Token::Word)
                noPlsql(tokens[k]);
            // Each declaration is `name type`; anything after the type up to `;` or `:=`, such as
            // a length, is skipped.
            const QString name = tokens[k].text;
            const QString type = k + 1 < end ? tokens[k + 1].text : QString();
            if (!(type == QLatin1String("VARCHAR2") || type == QLatin1String("NUMBER") ||
                  type == QLatin1String("INTEGER") || type == QLatin1String("DATE") || type == QLatin1String("CLOB") ||
                  type == QLatin1String("PLS_INTEGER") || type == QLatin1String("BLOB")))
                noPlsql(tokens[k]);
            int j = k + 2;
            while (j < end && !tokens[j].isOp(";") && !tokens[j].isOp(":="))
                ++j;
            Variable v;
            v.lob = type == QLatin1String("BLOB");
            // NUMBER, INTEGER and PLS_INTEGER are numbers; VARCHAR2, CLOB and DATE are text, so a
            // DATE holds its value as the text SQLite gives for it.
            v.number = !v.lob && type != QLatin1String("VARCHAR2") && type != QLatin1String("CLOB") &&
                       type != QLatin1String("DATE");
            // The variable exists as NULL before its initializer runs, so an initializer naming it
            // reads NULL; a repeated name replaces the earlier variable.
            vars.insert(name, v);
            if (j < end && tokens[j].isOp(":=")) {
                // A BLOB takes no initializer; it is built in the body with DBMS_LOB calls.
                if (v.lob)
                    noPlsql(tokens[j]);
                int e = j + 1;
                while (e < end && !tokens[e].isOp(";"))
                    ++e;
                // Earlier variables already hold their values, so `b NUMBER := a * 2` sees a's
                // value; a parse error is moved to the start of the expression.
                QString expr = substitute(sql, tokens, j + 1, e, vars);
                Query q;
                try {
                    q = prepareQuery(QStringLiteral("SELECT ") + expr + QStringLiteral(" FROM DUAL"));
                } catch (const DbError &error) {
                    rethrowAt(error, tokens[j + 1].pos);
                }
                // A NULL result or no row leaves the variable NULL.
                if (step(q.stmt) && sqlite3_column_type(q.stmt, 0) != SQLITE_NULL) {
                    vars[name].isNull = false;
                    vars[name].text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, 0)));
                }
                sqlite3_finalize(q.stmt);
                j = e;
            }
            k = j + 1;
        }
        // Declarations that never reach BEGIN are refused.
        if (k >= end)
            noPlsql(tokens[0]);
    }
    if (!tokens[k].is("BEGIN"))
        noPlsql(tokens[k]);
    // One body statement as tokens [from, to) without its `;`; for a DBMS_LOB call, [from, to) are
    // the arguments after the LOB variable.
    struct Step {
        int from;
        int to;
        QString assign;    // variable name for "name := expr"
        QString procedure; // DBMS_LOB.procedure(assign[, from .. to))
        enum { Statement, Commit, Rollback } kind = Statement;
    };
    QVector<Step> steps;
    int s = k + 1;
    int depth = 0;
    // Splits the body between BEGIN and the final END at semicolons outside parentheses; empty
    // statements such as `;;` add no step.
    for (int i = k + 1; i < end - 1; ++i) {
        if (tokens[i].isOp("("))
            ++depth;
        else if (tokens[i].isOp(")"))
            --depth;
        if (depth == 0 && tokens[i].isOp(";")) {
            if (i > s) {
                const Token &head = tokens[s];
                // `name := expr` on a declared non-BLOB variable; the step keeps only the
                // expression.
                if (head.kind == Token::Word && vars.contains(head.text) && tokens[s + 1].isOp(":=")) {
                    if (vars[head.text].lob)
                        noPlsql(head);
                    steps.push_back({s + 2, i, head.text, QString()});
                } else if (head.is("DBMS_LOB") && i - s >= 6 && tokens[s + 1].isOp(".") &&
                           isLobProcedure(tokens[s + 2]) && tokens[s + 3].isOp("(") && tokens[i - 1].isOp(")")) {
                    // DBMS_LOB.proc(lob ...) needs at least six tokens through the closing
                    // parenthesis, a declared BLOB as first argument followed by `,` or `)`;
                    // DBMS_LOB.APPEND(b, x) keeps just x as arguments, CREATETEMPORARY(b) keeps
                    // none.
                    const Token &lob = tokens[s + 4];
                    if (lob.kind != Token::Word || !vars.contains(lob.text) || !vars[lob.text].lob ||
                        !(tokens[s + 5].isOp(",") || tokens[s + 5].isOp(")")))
                        noPlsql(lob);
                    steps.push_back({s + 6, i - 1, lob.text, tokens[s + 2].text});
                } else if (head.is("INSERT") || head.is("UPDATE") || head.is("DELETE")) {
                    steps.push_back({s, i, QString(), QString()});
                } else if ((head.is("COMMIT") || head.is("ROLLBACK")) &&
                           (i == s + 1 || (i == s + 2 && tokens[s + 1].is("WORK")))) {
                    // COMMIT or ROLLBACK, alone or followed by WORK, and nothing more.
                    steps.push_back({s, i, QString(), QString(), head.is("COMMIT") ? Step::Commit : Step::Rollback});
                } else if (!head.is("NULL")) {
                    noPlsql(head);
                }
            }
            s = i + 1;
        }
    }
    // Text after the last semicolon before END is an unterminated statement.
    if (s < end - 1)
        noPlsql(tokens[s]);
    // The values of "SELECT arguments FROM DUAL", RAW values as hexadecimal.
    auto arguments = [&](const Step &st) {
        QStringList values;
        // No argument tokens give an empty list, which runLobProcedure then rejects by its count.
        if (st.from >= st.to)
            return values;
        Query q;
        try {
            q = prepareQuery(QStringLiteral("SELECT ") + substitute(sql, tokens, st.from, st.to, vars) +
                             QStringLiteral(" FROM DUAL"));
        } catch (const DbError &e) {
            rethrowAt(e, tokens[st.from].pos);
        }
        // Each column comes back as text, NULL as a null QString so APPEND can tell it apart; the
        // statement is finalized on the error path and the normal one.
        try {
            if (step(q.stmt)) {
                for (int c = 0; c < sqlite3_column_count(q.stmt); ++c) {
                    const int type = sqlite3_column_type(q.stmt, c);
                    if (type == SQLITE_NULL)
                        values << QString();
                    else if (type == SQLITE_BLOB)
                        values << QString::fromLatin1(
                            QByteArray(static_cast<const char *>(sqlite3_column_blob(q.stmt, c)),
                                       sqlite3_column_bytes(q.stmt, c))
                                .toHex()
                                .toUpper());
                    else
                        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, c)));
                }
            }
        } catch (...) {
            sqlite3_finalize(q.stmt);
            throw;
        }
        sqlite3_finalize(q.stmt);
        return values;
    };
    auto runLobProcedure = [&](const Step &st) {
        // CREATETEMPORARY and FREETEMPORARY ignore their other arguments and only make the
        // variable empty or NULL.
        Variable &lob = vars[st.assign];
        if (st.procedure == QLatin1String("CREATETEMPORARY")) {
            lob.isNull = false;
            lob.text.clear();
            return;
        }
        if (st.procedure == QLatin1String("FREETEMPORARY")) {
            lob.isNull = true;
            lob.text.clear();
            return;
        }
        // Appending to a BLOB that was never created, or was freed, gives ORA-22275.
        if (lob.isNull)
            throw DbError(22275, QStringLiteral("ORA-22275: invalid LOB locator specified"));
        const QStringList values = arguments(st);
        const bool write = st.procedure == QLatin1String("WRITEAPPEND");
        // WRITEAPPEND(lob, amount, buffer) needs two values, APPEND(lob, source) one.
        if (values.size() != (write ? 2 : 1))
            throw DbError(6550, QStringLiteral("ORA-06550: line %1, column 1: PLS-00306: wrong number or types of "
                                               "arguments in call to '%2'")
                                    .arg(tokens[st.from].line)
                                    .arg(st.procedure));
        // The last value is the data in hexadecimal; an odd count gets a leading 0 so it splits
        // into whole bytes, ABC becoming 0ABC.
        QString bytes = values.last();
        if (bytes.size() % 2)
            bytes.prepend(u'0');
        if (write) {
            bool ok = false;
            const qint64 amount = values.first().toLongLong(&ok);
            // The amount counts bytes: WRITEAPPEND(b, 2, HEXTORAW('0A0B0C')) appends 0A0B; zero, a
            // non-number or more bytes than the buffer holds gives ORA-21560.
            if (!ok || amount < 1 || amount * 2 > bytes.size())
                throw DbError(21560, QStringLiteral("ORA-21560: argument 2 is null, invalid, or out of range"));
            bytes.truncate(amount * 2);
        } else if (values.first().isNull()) {
            throw DbError(6502, QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
        }
        lob.text += bytes;
    };
    // The savepoint covers the steps since the block began or since its last COMMIT or ROLLBACK
    // step.
    exec(QStringLiteral("SAVEPOINT veld_block"));
    try {
        for (const Step &st : steps) {
            if (st.kind != Step::Statement) {
                // The block's work so far ends with the transaction; a later
                // failure undoes only what follows.
                exec(QStringLiteral("RELEASE veld_block"));
                endWorkInsideStatement(st.kind == Step::Commit);
                exec(QStringLiteral("SAVEPOINT veld_block"));
                continue;
            }
            // The statements run with the variables' values written in, so
            // an error points at the start of the step that failed.
            if (!st.procedure.isEmpty()) {
                runLobProcedure(st);
                continue;
            }
            const QString text = substitute(sql, tokens, st.from, st.to, vars);
            // DML goes through runDml like a top-level statement, so it also reaches views.
            if (st.assign.isEmpty()) {
                try {
                    runDml(text);
                } catch (const DbError &e) {
                    rethrowAt(e, tokens[st.from].pos);
                }
                continue;
            }
            Query q;
            try {
                q = prepareQuery(QStringLiteral("SELECT ") + text + QStringLiteral(" FROM DUAL"));
            } catch (const DbError &e) {
                rethrowAt(e, tokens[st.from].pos);
            }
            Variable &v = vars[st.assign];
            // Set NULL first, so a NULL result clears a value the variable held before.
            v.isNull = true;
            try {
                if (step(q.stmt) && sqlite3_column_type(q.stmt, 0) != SQLITE_NULL) {
                    v.isNull = false;
                    v.text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, 0)));
                }
            } catch (...) {
                sqlite3_finalize(q.stmt);
                throw;
            }
            sqlite3_finalize(q.stmt);
        }
        exec(QStringLiteral("RELEASE veld_block"));
    } catch (...) {
        // A failure undoes the work since the savepoint and then drops the savepoint, so the
        // transaction goes on without it; these calls' own errors are ignored and the original one
        // is rethrown.
        sqlite3_exec(m_db, "ROLLBACK TO veld_block", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE veld_block", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace veld::engine
