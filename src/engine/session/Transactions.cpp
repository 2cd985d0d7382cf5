// The user's transactions on one connection: COMMIT, ROLLBACK, savepoints,
// statement-level atomicity and the commit mode.

#include "engine/session/AccessControl.h"
#include "engine/session/Engine.h"

#include <sqlite3.h>

#include <limits>

namespace veld::engine
{
namespace
{

// Runs a statement whose failure must not hide the error being reported.
void quietly(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

QByteArray savepointName(int serial)
{
    return "veld_sp_" + QByteArray::number(serial);
}

} // namespace

void Engine::run(const char *literal)
{
    sqlite3_stmt *&stmt = m_literal[literal];
    if (!stmt) {
        const int rc = sqlite3_prepare_v2(m_db, literal, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            m_literal.remove(literal);
            fail(rc, QString::fromUtf8(literal));
        }
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc, QString::fromUtf8(literal));
}

void Engine::setCommitMode(CommitMode mode)
{
    m_commitMode = mode;
}

bool Engine::inTransaction() const
{
    return !sqlite3_get_autocommit(m_db);
}

bool Engine::openTransaction(bool readOnly)
{
    if (inTransaction())
        return false;
    // IMMEDIATE takes the write lock now (waiting for the busy timeout), so
    // that no statement of the transaction meets a lock it cannot wait for.
    run(readOnly ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE");
    try {
        run("SAVEPOINT veld_transaction");
        if (readOnly) {
            // The transaction reads one snapshot from here on.
            sqlite3_stmt *stmt = cached("SELECT value FROM veld_meta WHERE key = 'ddl'");
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
    } catch (...) {
        quietly(m_db, "ROLLBACK");
        throw;
    }
    m_readOnly = readOnly;
    return true;
}

void Engine::clearTransactionState()
{
    m_savepoints.clear();
    m_sequenceAdvances.clear();
    m_readOnly = false;
}

qint64 Engine::atomically(const std::function<qint64()> &body, Steps steps)
{
    if (m_readOnly)
        throw DbError(1456, QStringLiteral("ORA-01456: may not perform insert/delete/update operation inside a READ "
                                           "ONLY transaction"));
    if (steps == Steps::One && commitsEachStatement() && !inTransaction())
        return runAlone(body);
    const bool opened = openTransaction();
    if (!opened)
        run("SAVEPOINT veld_statement");
    qint64 rows = 0;
    try {
        rows = body();
    } catch (...) {
        undoStatement(opened);
        throw;
    }
    if (!opened)
        run("RELEASE veld_statement");
    if (commitsEachStatement())
        commitWork();
    return rows;
}

qint64 Engine::runAlone(const std::function<qint64()> &body)
{
    // SQLite undoes a failing statement by itself, and the transaction holds
    // nothing else: no savepoint is needed around it.
    run("BEGIN IMMEDIATE");
    qint64 rows = 0;
    try {
        rows = body();
    } catch (...) {
        abandonAlone();
        throw;
    }
    commitWork();
    return rows;
}

void Engine::abandonAlone()
{
    if (!inTransaction()) {
        // SQLite gave up the transaction itself (a full disk, an I/O error).
        clearTransactionState();
        return;
    }
    if (m_sequenceAdvances.isEmpty()) {
        quietly(m_db, "ROLLBACK");
        clearTransactionState();
        return;
    }
    // What remains of the transaction is at most the counters the statement
    // moved; they are written again and kept, in the same write lock, so
    // that no other connection takes the values handed out.
    try {
        restoreSequences();
        run("COMMIT");
    } catch (const DbError &) {
        quietly(m_db, "ROLLBACK");
        m_sequenceCache.clear();
    }
    clearTransactionState();
}

void Engine::undoStatement(bool wholeTransaction)
{
    if (!inTransaction()) {
        // SQLite gave up the whole transaction itself (a full disk, an I/O error).
        clearTransactionState();
        return;
    }
    if (wholeTransaction) {
        // The transaction began with the statement: nothing of it stays open.
        try {
            rollbackWork();
        } catch (const DbError &) {
            quietly(m_db, "ROLLBACK");
            clearTransactionState();
        }
        return;
    }
    quietly(m_db, "ROLLBACK TO veld_statement");
    quietly(m_db, "RELEASE veld_statement");
    try {
        restoreSequences();
    } catch (const DbError &) {
        m_sequenceCache.clear();
    }
}

void Engine::commitWork()
{
    if (inTransaction())
        run("COMMIT");
    clearTransactionState();
}

void Engine::rollbackWork()
{
    if (inTransaction()) {
        if (m_sequenceAdvances.isEmpty()) {
            run("ROLLBACK");
        } else {
            // The counters stay where they were taken to, in the same write
            // lock, so that no other connection takes the same values.
            try {
                run("ROLLBACK TO veld_transaction");
                restoreSequences();
                run("COMMIT");
            } catch (...) {
                quietly(m_db, "ROLLBACK");
                m_sequenceCache.clear();
                clearTransactionState();
                throw;
            }
        }
    }
    clearTransactionState();
}

void Engine::restoreSequences()
{
    for (auto it = m_sequenceAdvances.constBegin(); it != m_sequenceAdvances.constEnd(); ++it) {
        sqlite3_stmt *stmt = cached("UPDATE veld_sequences SET last_number = ? WHERE object_id = ?");
        const QByteArray last = it.value().toUtf8();
        sqlite3_bind_text(stmt, 1, last.constData(), int(last.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, it.key());
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            fail(rc);
    }
}

void Engine::beginTransaction()
{
    if (m_callerTransaction)
        throw DbError(1453, QStringLiteral("ORA-01453: SET TRANSACTION must be first statement of transaction"));
    m_callerTransaction = true;
}

void Engine::commitTransaction()
{
    commitWork();
    m_callerTransaction = false;
}

void Engine::rollbackTransaction()
{
    m_callerTransaction = false;
    rollbackWork();
}

void Engine::savepoint(const QString &name)
{
    if (commitsEachStatement()) {
        // Committed as it completes: there is nothing to return to.
        commitWork();
        return;
    }
    if (m_readOnly)
        throw DbError(1456, QStringLiteral("ORA-01456: may not perform insert/delete/update operation inside a READ "
                                           "ONLY transaction"));
    openTransaction();
    const int serial = ++m_savepointSerial;
    exec(QString::fromLatin1("SAVEPOINT " + savepointName(serial)));
    // A name used again moves to the newer place.
    m_savepoints.removeIf([&](const Savepoint &s) { return s.name == name; });
    m_savepoints.push_back({name, serial});
}

void Engine::rollbackToSavepoint(const QString &name)
{
    qsizetype at = -1;
    for (qsizetype k = 0; k < m_savepoints.size(); ++k)
        if (m_savepoints[k].name == name)
            at = k;
    if (at < 0 || !inTransaction())
        throw DbError(
            1086,
            QStringLiteral("ORA-01086: savepoint '%1' never established in this session or is invalid").arg(name));
    exec(QString::fromLatin1("ROLLBACK TO " + savepointName(m_savepoints[at].serial)));
    restoreSequences();
    // Later savepoints are gone; this one stays.
    m_savepoints.resize(at + 1);
}

void Engine::runTransactionControl(const QVector<Token> &tokens)
{
    // tokens end with the End token.
    const Token &first = tokens[0];
    int k = 1;
    auto misplaced = [&] {
        throw DbError(933, QStringLiteral("ORA-00933: SQL command not properly ended"), tokens[k].pos);
    };
    if (first.is("COMMIT")) {
        // COMMIT [WORK] [COMMENT '...'] [WRITE ...]: the options change nothing here.
        commitWork();
        return;
    }
    if (first.is("SAVEPOINT")) {
        if (!tokens[k].isName())
            throw DbError(931, QStringLiteral("ORA-00931: missing identifier"), tokens[k].pos);
        const QString name = tokens[k].text;
        ++k;
        if (tokens[k].kind != Token::End)
            misplaced();
        savepoint(name);
        return;
    }
    // ROLLBACK [WORK] [TO [SAVEPOINT] name | FORCE 'text']
    if (tokens[k].is("WORK"))
        ++k;
    if (tokens[k].is("TO")) {
        ++k;
        if (tokens[k].is("SAVEPOINT"))
            ++k;
        if (!tokens[k].isName())
            throw DbError(931, QStringLiteral("ORA-00931: missing identifier"), tokens[k].pos);
        const QString name = tokens[k].text;
        ++k;
        if (tokens[k].kind != Token::End)
            misplaced();
        rollbackToSavepoint(name);
        return;
    }
    if (tokens[k].is("FORCE"))
        k += 2;
    if (k >= tokens.size() || tokens[k].kind != Token::End) {
        k = qMin(k, int(tokens.size()) - 1);
        misplaced();
    }
    rollbackWork();
}

void Engine::setTransaction(const QVector<Token> &tokens)
{
    if (inTransaction())
        throw DbError(1453, QStringLiteral("ORA-01453: SET TRANSACTION must be first statement of transaction"));
    bool readOnly = false;
    for (int k = 2; k + 1 < tokens.size(); ++k)
        if (tokens[k].is("READ") && tokens[k + 1].is("ONLY"))
            readOnly = true;
    // Read-write and the isolation levels are what every transaction here is.
    if (!readOnly || commitsEachStatement())
        return;
    openTransaction(true);
}

namespace
{

// Reads NOWAIT, WAIT n or SKIP LOCKED at `k`; Busy when none is there.
LockWait readWait(const QVector<Token> &tokens, int &k)
{
    LockWait wait;
    wait.kind = LockWait::Busy;
    if (tokens[k].is("NOWAIT")) {
        wait.kind = LockWait::NoWait;
        ++k;
    } else if (tokens[k].is("WAIT")) {
        ++k;
        if (tokens[k].kind != Token::Number)
            throw DbError(30005, QStringLiteral("ORA-30005: missing or invalid WAIT interval"), tokens[k].pos);
        bool ok = false;
        const qlonglong seconds = tokens[k].text.toLongLong(&ok);
        if (!ok || seconds < 0)
            throw DbError(30005, QStringLiteral("ORA-30005: missing or invalid WAIT interval"), tokens[k].pos);
        wait.kind = LockWait::Seconds;
        wait.seconds = int(std::min<qlonglong>(seconds, std::numeric_limits<int>::max() / 1000));
        ++k;
    } else if (tokens[k].is("SKIP") && tokens[k + 1].is("LOCKED")) {
        // One lock covers every row: while another connection holds it, no
        // row can be told apart as free, so none is skipped quietly.
        wait.kind = LockWait::NoWait;
        k += 2;
    }
    return wait;
}

} // namespace

LockWait Engine::forUpdateWait(const QVector<Token> &tokens)
{
    int depth = 0;
    for (int k = 0; k + 1 < tokens.size(); ++k) {
        if (tokens[k].isOp("("))
            ++depth;
        else if (tokens[k].isOp(")"))
            --depth;
        else if (depth == 0 && tokens[k].is("FOR") && tokens[k + 1].is("UPDATE")) {
            k += 2;
            while (tokens[k].kind != Token::End && !tokens[k].is("NOWAIT") && !tokens[k].is("WAIT") &&
                   !tokens[k].is("SKIP"))
                ++k;
            return readWait(tokens, k);
        }
    }
    return {};
}

void Engine::takeWriteLock(LockWait wait)
{
    if (wait.kind == LockWait::None)
        return;
    if (m_readOnly)
        throw DbError(1456, QStringLiteral("ORA-01456: may not perform insert/delete/update operation inside a READ "
                                           "ONLY transaction"));
    if (inTransaction())
        return; // every transaction but a read-only one holds the lock from its start
    if (wait.kind != LockWait::Busy)
        sqlite3_busy_timeout(m_db, wait.kind == LockWait::NoWait ? 0 : wait.seconds * 1000);
    try {
        if (commitsEachStatement()) {
            run("BEGIN IMMEDIATE");
            run("COMMIT");
        } else {
            openTransaction();
        }
    } catch (const DbError &e) {
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
        if (e.number() == 54 && wait.kind == LockWait::Seconds)
            throw DbError(30006, QStringLiteral("ORA-30006: resource busy; acquire with WAIT timeout expired"));
        throw;
    }
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void Engine::lockTables(const QVector<Token> &tokens)
{
    // LOCK TABLE [schema.]name [, ...] IN lockmode MODE [NOWAIT | WAIT n]
    int k = 1;
    if (!tokens[k].is("TABLE"))
        throw DbError(905, QStringLiteral("ORA-00905: missing keyword"), tokens[k].pos);
    ++k;
    QVector<ObjectRef> tables;
    do {
        if (!tokens[k].isName())
            throw DbError(903, QStringLiteral("ORA-00903: invalid table name"), tokens[k].pos);
        const int position = tokens[k].pos;
        QString owner;
        QString name = tokens[k].text;
        ++k;
        if (tokens[k].isOp(".")) {
            if (!tokens[k + 1].isName())
                throw DbError(903, QStringLiteral("ORA-00903: invalid table name"), tokens[k + 1].pos);
            owner = name;
            name = tokens[k + 1].text;
            k += 2;
        }
        const ObjectRef object = resolve(owner, name);
        const bool lockable = object.type == QLatin1String("TABLE") || object.type == QLatin1String("VIEW");
        if (!object.valid() || !lockable || !access().canSee(m_user, object))
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), position);
        // Oracle's rule: the owner, LOCK ANY TABLE, or any object privilege on the table.
        if (object.owner != m_user && !access().hasSystem(m_user, QStringLiteral("LOCK ANY TABLE")) &&
            access().objectPrivileges(m_user, object.id).isEmpty())
            throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"), position);
        tables << object;
        if (!tokens[k].isOp(","))
            break;
        ++k;
    } while (true);
    if (!tokens[k].is("IN"))
        throw DbError(905, QStringLiteral("ORA-00905: missing keyword"), tokens[k].pos);
    ++k;
    // [ROW] SHARE, [[SHARE] ROW] EXCLUSIVE, SHARE UPDATE: all take the one lock.
    QStringList mode;
    while (tokens[k].kind == Token::Word && !tokens[k].is("MODE"))
        mode << tokens[k++].text;
    static const QStringList modes = {QStringLiteral("ROW SHARE"),           QStringLiteral("ROW EXCLUSIVE"),
                                      QStringLiteral("SHARE UPDATE"),        QStringLiteral("SHARE"),
                                      QStringLiteral("SHARE ROW EXCLUSIVE"), QStringLiteral("EXCLUSIVE")};
    if (!modes.contains(mode.join(u' ')) || !tokens[k].is("MODE"))
        throw DbError(1737,
                      QStringLiteral("ORA-01737: valid modes: [ROW] SHARE, [[SHARE] ROW] EXCLUSIVE, SHARE UPDATE"),
                      tokens[k].pos);
    ++k;
    const LockWait wait = readWait(tokens, k);
    if (tokens[k].kind != Token::End)
        throw DbError(933, QStringLiteral("ORA-00933: SQL command not properly ended"), tokens[k].pos);
    takeWriteLock(wait);
}

void Engine::endWorkInsideStatement(bool commit)
{
    if (commit)
        commitWork();
    else
        rollbackWork();
    openTransaction();
    run("SAVEPOINT veld_statement");
}

} // namespace veld::engine
