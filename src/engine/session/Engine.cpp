/*
 * Runs Oracle-style SQL for one session on an SQLite file. Opening a file connects, configures
 * SQLite, registers the engine's SQL functions and dictionary views, upgrades an older catalogue,
 * then checks the password and CREATE SESSION. execute dispatches each statement by its first
 * word: queries and DML are translated by Rewriter, cached by text, prepared through StatementWall
 * with the tables the translation resolved, and stepped, while DDL runs under a savepoint and
 * bumps the `ddl` counter in veld_meta. checkCatalogueVersion compares that counter to drop every
 * cache once any connection changed the catalogue. fail turns SQLite failures into Oracle errors;
 * sequences are handed out in per-session batches.
 */
#include "engine/session/Engine.h"

#include "engine/functions/Aggregates.h"
#include "startup/ObjectNames.h"
#include "engine/catalog/Catalog.h"
#include "engine/session/AccessControl.h"
#include "engine/schema/DdlRunner.h"
#include "engine/session/Passwords.h"
#include "engine/session/SqliteStatement.h"
#include "engine/session/StatementWall.h"
#include "engine/translate/LegacySyntax.h"
#include "engine/translate/Merge.h"
#include "engine/translate/Rewriter.h"
#include "engine/functions/StoreFunctions.h"
#include "engine/translate/ViewDml.h"
#include "startup/DatabaseSession.h"
#include "util/NumberText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <charconv>

namespace veld::engine
{

// Quotes owner, table and column names exactly as stored, for the statements prepareInsert builds.
QString quoteSqlite(const QString &name)
{
    return QuoteExactIdentifier(name);
}

// Only a null QString becomes the NULL keyword; any other text, an empty one included, goes to
// QuoteLiteral.
QString literal(const QString &text)
{
    return text.isNull() ? QStringLiteral("NULL") : QuoteLiteral(text);
}

double Engine::julianNow() const
{
    // Keeps the wall clock's date and time fields as read, drops the milliseconds and labels them
    // UTC, so julianOf converts without a zone shift; 14:05:07.900 is taken as 14:05:07.
    const QDateTime now = wallClockNow(m_functions);
    return julianOf(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), Qt::UTC));
}

// Table 12 is stored as "t12"; fail, selfReferenceFailed and prepareQuery read table ids back out
// of this form.
QString tableStorageName(qint64 id)
{
    return QStringLiteral("\"t%1\"").arg(id);
}

namespace
{

QString sqliteMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A user name as typed at logon: upper-cased unless quoted.
QString accountName(const QString &typed)
{
    const QString t = typed.trimmed();
    // "Scott" keeps Scott, while scott and SCOTT both give SCOTT; a quoted name loses only its
    // first and last characters, and a lone quote is upper-cased as it stands.
    return t.startsWith(u'"') && t.size() >= 2 ? t.mid(1).chopped(1) : t.toUpper();
}

// Throws ORA-01045 unless `name` may log on.
void requireCreateSession(AccessControl &access, const QString &name)
{
    // Asked with session rights, so CREATE SESSION granted through a role or PUBLIC counts.
    if (!access.hasSystem(name, QStringLiteral("CREATE SESSION")))
        throw DbError(1045,
                      QStringLiteral("ORA-01045: user %1 lacks CREATE SESSION privilege; logon denied").arg(name));
}

[[noreturn]] void notConnected(const QString &path)
{
    // Used both for a missing file and for one SQLite cannot open or configure.
    throw DbError(12154,
                  QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified (%1)").arg(path));
}

} // namespace

Engine::~Engine()
{
    // Shared INSERT statements, cached statements and those in m_literal are finalized before the
    // connection closes, so none still uses it.
    clearShared();
    for (sqlite3_stmt *stmt : std::as_const(m_cached))
        sqlite3_finalize(stmt);
    for (sqlite3_stmt *stmt : std::as_const(m_literal))
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Engine::exec(const QString &sql)
{
    char *msg = nullptr;
    // sqlite3_exec may run several statements from one text; the first failure stops it and goes
    // to fail with the text as context, where the message is read again from the connection.
    int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (msg)
        sqlite3_free(msg);
    if (rc != SQLITE_OK)
        fail(rc, sql);
}

void Engine::connect(const QString &path, bool create)
{
    // A connection is used by one thread at a time (its session's owner), so
    // SQLite's locking around every call is not needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    // Without SQLITE_OPEN_CREATE a missing file fails here instead of being made empty.
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        notConnected(path);
    // Return codes are extended from here on; fail masks them with 0xff to find the primary code.
    sqlite3_extended_result_codes(m_db, 1);
    // Waits up to m_busyTimeoutMs for another connection's lock before SQLITE_BUSY, which fail
    // reports as ORA-00054.
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    // Double-quoted text is never taken as a string literal, in DML or DDL, so a double-quoted
    // name that matches nothing fails as a missing column instead of becoming text.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    try {
        // WAL lets readers go on while one connection writes.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // FULL syncs the WAL at every commit: a reported commit survives a power failure.
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // A trigger's own changes may fire triggers again.
        exec(QStringLiteral("PRAGMA recursive_triggers=ON"));
        // ALTER TABLE RENAME leaves references inside triggers and views as they are written.
        exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
        // Foreign keys within one table are SQLite's own, checked when the
        // statement ends as Oracle checks them; other keys use triggers.
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    } catch (const DbError &) {
        // Any failure applying these settings is reported as ORA-12154 for the path.
        notConnected(path);
    }
    m_wall = std::make_unique<StatementWall>(m_db);
    // SQLite's own function names, taken before the engine registers any, so the difference later
    // gives the engine's functions for the wall.
    QSet<QByteArray> sqliteOwn;
    {
        SqliteStatement list(*this, "SELECT DISTINCT name FROM pragma_function_list");
        while (list.step())
            sqliteOwn.insert(list.text(0).toUtf8());
    }
    QString error;
    m_access = std::make_unique<AccessControl>(*this);
    // A registration failure is not thrown here: `registered` and `error` are checked once every
    // function list is known, below.
    const bool registered = registerOracleFunctions(m_db, &m_functions, &error);
    registerStoreFunctions(m_db, this);
    registerAccessFunctions(m_db, this);
    registerAggregates(m_db);
    // A new file gets the whole catalogue in one transaction.
    if (create) {
        begin();
        for (const QString &s : catalogueSchema())
            exec(s);
        commit();
    } else {
        // Preparing a read of veld_meta only checks that the table exists; a file without it is
        // not one of this engine's, and the probe is finalized at once.
        sqlite3_stmt *format = nullptr;
        const int rc =
            sqlite3_prepare_v2(m_db, "SELECT value FROM veld_meta WHERE key = 'format'", -1, &format, nullptr);
        sqlite3_finalize(format);
        if (rc != SQLITE_OK)
            throw DbError(1157, QStringLiteral("ORA-01157: cannot identify/lock data file - %1 is not a database "
                                               "of this engine")
                                    .arg(path));
        auto names = [&](const char *query) {
            QStringList out;
            SqliteStatement q(*this, query);
            while (q.step())
                out << q.text(0);
            return out;
        };
        // Lists the catalogue statements the file still needs, from the columns of veld_sequences,
        // the SYS views, the tables present and the privileges granted to DBA; an empty list means
        // the file is current.
        auto upgrade = [&] {
            const QStringList tables = names("SELECT name FROM sqlite_master WHERE type = 'table'");
            // A file made before the privilege catalogue has no grants to read.
            const QStringList dbaPrivileges = tables.contains(QStringLiteral("veld_sys_privs"))
                                                  ? names("SELECT privilege FROM veld_sys_privs WHERE grantee = 'DBA'")
                                                  : QStringList();
            return catalogueUpgrade(names("SELECT name FROM pragma_table_info('veld_sequences')"),
                                    names("SELECT name FROM veld_objects WHERE owner = 'SYS' AND type = 'VIEW'"),
                                    tables, dbaPrivileges, julianNow());
        };
        if (!upgrade().isEmpty()) {
            // Decided again under the write lock: another connection may
            // have upgraded the file meanwhile.
            begin();
            // A failed upgrade is rolled back whole, leaving the file as it was.
            try {
                for (const QString &s : upgrade())
                    exec(s);
            } catch (...) {
                rollback();
                throw;
            }
            commit();
        }
    }
    // The dictionary views are created on every connection; their names are read back from
    // sqlite_temp_master below.
    for (const QString &s : dictionaryViews())
        exec(s);
    {
        // Every function name known now, SQLite's and the engine's, feeds m_functionNames; those
        // absent from sqliteOwn are passed to StatementWall as the engine's own.
        SqliteStatement list(*this, "SELECT name FROM pragma_function_list");
        QSet<QByteArray> own;
        while (list.step()) {
            m_functionNames.insert(list.text(0));
            if (!sqliteOwn.contains(list.text(0).toUtf8()))
                own.insert(list.text(0).toUtf8());
        }
        m_wall->setFunctions(own);
        // The views just created are the engine contexts the wall is told about.
        SqliteStatement views(*this, "SELECT name FROM sqlite_temp_master WHERE type = 'view'");
        QSet<QByteArray> names;
        while (views.step())
            names.insert(views.text(0).toUtf8());
        m_wall->setEngineContexts(names);
    }
    // Statements rely on every function: a connection without one of them is refused.
    static const char *const kOwnFunctions[] = {
        "ora_median",     "ora_stddev",   "ora_stddev_pop",   "ora_stddev_samp",     "ora_var_pop",
        "ora_var_samp",   "ora_variance", "veld_cast_to_raw", "veld_current_schema", "veld_currval",
        "veld_nextval",   "veld_now",     "veld_raise_if",    "veld_store",          "veld_sum",
        "veld_text_date", "veld_user",    "veld_visible",     "veld_session_roles",  "veld_session_privs"};
    // `complete` fails when registerOracleFunctions reported failure or any listed name is absent;
    // the reason is printed only under VELD_ENGINE_TRACE.
    bool complete = registered;
    for (const char *name : kOwnFunctions)
        complete = complete && m_functionNames.contains(QLatin1String(name));
    if (!complete) {
        if (qEnvironmentVariableIsSet("VELD_ENGINE_TRACE"))
            qWarning("engine: function registration failed: %s", qPrintable(error));
        throw DbError(4030, QStringLiteral("ORA-04030: out of process memory (the engine's functions could not be "
                                           "registered)"));
    }
}

std::unique_ptr<Engine> Engine::open(const QString &path, const QString &user, const QString &password,
                                     const Clock *clock)
{
    // isFile refuses a missing path and a directory with ORA-12154 before SQLite is touched.
    if (!QFileInfo(path).isFile())
        notConnected(path);
    std::unique_ptr<Engine> e(new Engine);
    // Set before connect, because julianNow, called by the catalogue upgrade inside connect,
    // already reads it.
    e->m_functions.clock = clock;
    e->connect(path, false);
    // The typed name becomes the stored name, upper-cased unless quoted, for the password lookup
    // and every later check.
    const QString name = accountName(user);
    bool ok = false;
    {
        // A file that cannot be read is reported as such, not as a wrong password.
        SqliteStatement stmt(*e, "SELECT password FROM veld_users WHERE username = ?");
        stmt.bind(1, name);
        // An unknown user and a NULL stored password fail the same way as a wrong password, with
        // ORA-01017.
        if (stmt.step())
            ok = !stmt.isNull(0) && verifyPassword(password, stmt.text(0));
    }
    if (!ok)
        throw DbError(1017, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    // ORA-01045 comes only after the password matched.
    requireCreateSession(e->access(), name);
    // May rewrite the stored hash with more iterations now that the password is known.
    e->upgradePasswordHash(name, password);
    // The session's user and schema are set only after every check has passed.
    e->m_user = name;
    e->m_schema = name;
    e->m_functions.user = name;
    return e;
}

std::unique_ptr<Engine> Engine::openAsSys(const QString &path, const Clock *clock)
{
    // Connects as SYS with no password or CREATE SESSION check; a missing file fails in connect,
    // which opens without SQLITE_OPEN_CREATE.
    std::unique_ptr<Engine> e(new Engine);
    e->m_functions.clock = clock;
    e->connect(path, false);
    e->m_user = e->m_schema = QStringLiteral("SYS");
    e->m_functions.user = e->m_user;
    return e;
}

void Engine::create(const QString &path, const QString &user, const QString &password, int passwordIterations,
                    const Clock *clock)
{
    if (QFileInfo::exists(path))
        throw DbError(1119,
                      QStringLiteral("ORA-01119: error in creating database file '%1' (the file exists)").arg(path));
    {
        // The file holds password hashes and every user's rows: only its
        // owner may read it. SQLite gives its journal files the same mode.
        QFile file(path);
        // NewOnly fails if the file appeared since the exists check, so no existing file is
        // overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DbError(
                1119,
                QStringLiteral("ORA-01119: error in creating database file '%1' (%2)").arg(path, file.errorString()));
    }
    {
        // A scoped engine acting as SYS builds the catalogue and the first user; its destructor
        // closes the connection when the block ends.
        std::unique_ptr<Engine> e(new Engine);
        e->m_functions.clock = clock;
        e->connect(path, true);
        e->m_user = e->m_schema = QStringLiteral("SYS");
        DdlRunner::bootstrap(*e);
        {
            SqliteStatement setting(*e, "INSERT OR REPLACE INTO veld_meta VALUES ('password_iterations', ?)");
            // A setting below 1 is stored as 1; passwordHash reads it back for every later hash.
            setting.bind(1, qint64(qMax(1, passwordIterations)));
            setting.step();
        }
        if (!user.isEmpty()) {
            // The password is set apart from the statement, so that it may hold
            // any character (a quote included).
            e->execute(QStringLiteral("CREATE USER %1 IDENTIFIED BY \"-\"").arg(user));
            DdlRunner::setPassword(*e, accountName(user), password);
            e->execute(QStringLiteral("GRANT DBA TO %1").arg(user));
        }
    }
}

QString Engine::passwordHash(const QString &password)
{
    return hashPassword(password, passwordIterationsSetting());
}

int Engine::passwordIterationsSetting()
{
    SqliteStatement stmt(*this, "SELECT value FROM veld_meta WHERE key = 'password_iterations'");
    const int stored = stmt.step() ? int(stmt.int64(0)) : 0;
    // A missing or non-positive setting falls back to kPasswordIterations.
    return stored > 0 ? stored : kPasswordIterations;
}

void Engine::upgradePasswordHash(const QString &user, const QString &password)
{
    QString stored;
    {
        SqliteStatement stmt(*this, "SELECT password FROM veld_users WHERE username = ?");
        stmt.bind(1, user);
        if (stmt.step())
            stored = stmt.text(0);
    }
    // Compares the iteration count recorded in the stored hash with the database's setting; a hash
    // made with as many or more is kept.
    if (passwordIterations(stored) >= passwordIterationsSetting())
        return;
    // A hash made with fewer iterations than the database asks for is made
    // again now that the password is known; a busy file leaves it for the
    // next logon.
    const QString hash = passwordHash(password);
    // A busy timeout of 0 makes the write fail at once when another connection holds the lock; the
    // DbError is swallowed after rollback and the usual timeout is restored.
    sqlite3_busy_timeout(m_db, 0);
    try {
        begin();
        {
            SqliteStatement stmt(*this, "UPDATE veld_users SET password = ? WHERE username = ?");
            stmt.bind(1, hash);
            stmt.bind(2, user);
            stmt.step();
        }
        commit();
    } catch (const DbError &) {
        rollback();
    }
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void Engine::begin()
{
    // IMMEDIATE takes the write lock at once, so nothing read after it can change under another
    // connection before commit.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Engine::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void Engine::rollback()
{
    // Rolls back only when a transaction is open and ignores its own error, so it can run while
    // another error is being handled.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Engine::catalogueChanged()
{
    // Drops every cache built from the catalogue: privileges, shared INSERT statements,
    // translations and column lists.
    m_access->reset();
    clearShared();
    m_translated.clear();
    m_columns.clear();
}

void Engine::checkCatalogueVersion()
{
    // PRAGMA data_version changes only when another connection commits; the
    // DDL counter is read only then (or after this connection's own DDL).
    sqlite3_stmt *version = cached("PRAGMA data_version");
    qint64 dataVersion = -1;
    if (version && sqlite3_step(version) == SQLITE_ROW)
        dataVersion = sqlite3_column_int64(version, 0);
    if (version)
        sqlite3_reset(version);
    // Skips the veld_meta read when no other connection committed and the counter is known; runDdl
    // sets m_ddlCounter to -1 to force a read after this connection's own DDL, whose commit does
    // not move its own data_version.
    if (dataVersion == m_dataVersion && m_ddlCounter >= 0)
        return;
    m_dataVersion = dataVersion;
    sqlite3_stmt *ddl = cached("SELECT value FROM veld_meta WHERE key = 'ddl'");
    qint64 counter = -1;
    if (step(ddl))
        counter = sqlite3_column_int64(ddl, 0);
    sqlite3_reset(ddl);
    // A commit elsewhere that changed only rows moves data_version but not the counter, and the
    // caches stay; after DDL elsewhere, say 7 cached and 8 read, every cache is dropped.
    if (counter != m_ddlCounter) {
        catalogueChanged();
        m_ddlCounter = counter;
    }
}

void Engine::selfReferenceFailed(const QString &statement)
{
    // A foreign key within one table failed at the end of `statement` (as
    // translated): rows added or keys changed lack their parent (ORA-02291),
    // or rows deleted still have children (ORA-02292).
    static const QRegularExpression target(QStringLiteral("(INSERT INTO|UPDATE|DELETE FROM) \"t(\\d+)\""));
    // Finds the verb and table id in the translated text: UPDATE "t12" gives UPDATE and 12;
    // without a match, table 0 is bound and the verb is empty.
    const QRegularExpressionMatch m = target.match(statement);
    const QString verb = m.hasMatch() ? m.captured(1) : QString();
    const qint64 table = m.hasMatch() ? m.captured(2).toLongLong() : 0;
    QString name;
    bool childChanged = verb == QLatin1String("INSERT INTO");
    // Self-referencing foreign keys of the table, one row per key column, in constraint order; the
    // first key is named unless an UPDATE sets one of a key's columns.
    sqlite3_stmt *keys = cached("SELECT k.owner || '.' || k.name, c.column_name FROM veld_constraints k JOIN "
                                "veld_constraints p ON p.owner = k.r_owner AND p.name = k.r_name JOIN "
                                "veld_cons_columns c ON c.cons_id = k.cons_id WHERE k.type = 'R' AND k.table_id = ? "
                                "AND p.table_id = k.table_id ORDER BY k.cons_id");
    sqlite3_bind_int64(keys, 1, table);
    const int set = int(statement.indexOf(QLatin1String(" SET ")));
    while (sqlite3_step(keys) == SQLITE_ROW) {
        const QString key = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(keys, 0)));
        const QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(keys, 1)));
        if (name.isEmpty())
            name = key;
        // An UPDATE whose SET list holds `"column" =` for a key column changed child values, so
        // that key is named and ORA-02291 reported: SET "MGR" = 9 with MGR in a key picks that
        // key.
        if (verb == QLatin1String("UPDATE") && set >= 0 &&
            statement.indexOf(QStringLiteral("\"%1\" =").arg(column), set) > set) {
            name = key;
            childChanged = true;
            break;
        }
    }
    sqlite3_reset(keys);
    if (name.isEmpty())
        name = QStringLiteral("?");
    // INSERT and an UPDATE of a key column report a missing parent; DELETE and any other UPDATE
    // report remaining children.
    if (childChanged)
        throw DbError(2291,
                      QStringLiteral("ORA-02291: integrity constraint (%1) violated - parent key not found").arg(name));
    throw DbError(2292, QStringLiteral("ORA-02292: integrity constraint (%1) violated - child record found").arg(name));
}

void Engine::fail(int rc, const QString &context)
{
    // Read before anything else runs on the connection, since later calls replace SQLite's
    // message.
    const QString msg = sqliteMessage(m_db);
    // SQLite's own message is shown only under VELD_ENGINE_TRACE, with the text that failed.
    if (qEnvironmentVariableIsSet("VELD_ENGINE_TRACE"))
        qWarning("engine: %s\n  in: %s", qPrintable(msg), qPrintable(context));
    static const QRegularExpression ora(QStringLiteral("^ORA-(\\d{5})"));
    QRegularExpressionMatch m = ora.match(msg);
    // A message that already begins with an ORA- number keeps that number and its text.
    if (m.hasMatch())
        throw DbError(m.captured(1).toInt(), msg);

    struct CodeRule {
        int primaryCode;
        int number;
        const char *text;
    };
    // Codes that mean the same whatever the message says, checked before any message rule.
    static const CodeRule codeRules[] = {
        {SQLITE_BUSY, 54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
        {SQLITE_LOCKED, 54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
        {SQLITE_FULL, 1653, "ORA-01653: unable to extend table (the disk is full)"},
        {SQLITE_IOERR, 1115, "ORA-01115: IO error reading block from file"},
        {SQLITE_CANTOPEN, 1115, "ORA-01115: IO error reading block from file"},
        {SQLITE_NOMEM, 4030, "ORA-04030: out of process memory"},
        {SQLITE_INTERRUPT, 1013, "ORA-01013: user requested cancel of current operation"},
        {SQLITE_TOOBIG, 1489, "ORA-01489: result of string concatenation is too long"},
        {SQLITE_READONLY, 16000, "ORA-16000: database or pluggable database open for read-only access"},
        {SQLITE_CORRUPT, 1578, "ORA-01578: ORACLE data block corrupted"},
        {SQLITE_NOTADB, 1578, "ORA-01578: ORACLE data block corrupted"},
    };
    // rc may be an extended code; its low byte is the primary code, so SQLITE_BUSY_SNAPSHOT maps
    // like SQLITE_BUSY to ORA-00054.
    for (const CodeRule &rule : codeRules)
        if ((rc & 0xff) == rule.primaryCode)
            throw DbError(rule.number, QString::fromUtf8(rule.text));

    // A foreign key failure at statement end is known only from the extended code;
    // selfReferenceFailed always throws.
    if ((sqlite3_extended_errcode(m_db) & 0xffff) == SQLITE_CONSTRAINT_FOREIGNKEY)
        selfReferenceFailed(context);

    // SQLite's message -> Oracle's error, the first rule that matches: a fixed
    // `number` and `text`, or an `error` built from the message (naming the
    // constraint or column).
    enum class Match { Prefix, Contains };
    struct MessageRule {
        Match match;
        const char *pattern;
        int number;
        const char *text;
        DbError (*error)(Engine &engine, const QString &msg);
    };
    // Order matters: the index rule must come before the general UNIQUE rule, whose prefix it
    // shares, and `too many arguments on function` before the generic `too many`.
    static const MessageRule messageRules[] = {
        // An index on expressions: "UNIQUE constraint failed: index 'i12'"
        {Match::Prefix, "UNIQUE constraint failed: index '", 0, nullptr,
         [](Engine &engine, const QString &msg) {
             // The prefix is 33 characters and the index name's leading i is skipped too, so 'i12'
             // yields 12.
             const qint64 index = msg.mid(34).section(u'\'', 0, 0).toLongLong();
             return DbError(
                 1,
                 QStringLiteral("ORA-00001: unique constraint (%1) violated").arg(DdlRunner::indexName(engine, index)));
         }},
        // "UNIQUE constraint failed: t12.A, t12.B"
        {Match::Prefix, "UNIQUE constraint failed: ", 0, nullptr,
         [](Engine &engine, const QString &msg) {
             qint64 table = 0;
             QStringList columns;
             // After the 26-character prefix, each `t12.A` gives table 12, dropping the t, and
             // column A; every part is read as naming one table.
             for (const QString &p : msg.mid(26).split(QStringLiteral(", "))) {
                 const int dot = int(p.indexOf(u'.'));
                 table = p.left(dot).mid(1).toLongLong();
                 columns << p.mid(dot + 1);
             }
             return DbError(1, QStringLiteral("ORA-00001: unique constraint (%1) violated")
                                   .arg(DdlRunner::uniqueConstraintName(engine, table, columns)));
         }},
        {Match::Prefix, "CHECK constraint failed: ", 0, nullptr,
         [](Engine &engine, const QString &msg) {
             // The character after the 25-character prefix is dropped and the rest read as the
             // constraint id.
             const qint64 id = msg.mid(25).mid(1).toLongLong();
             return DbError(2290, QStringLiteral("ORA-02290: check constraint (%1) violated")
                                      .arg(DdlRunner::constraintName(engine, id)));
         }},
        {Match::Prefix, "no such column: ", 0, nullptr,
         [](Engine &, const QString &msg) {
             // Each part of the name is quoted: a.b becomes "a"."b".
             QStringList parts = msg.mid(16).remove(u'"').split(u'.');
             for (QString &p : parts)
                 p = u'"' + p + u'"';
             return DbError(904, QStringLiteral("ORA-00904: %1: invalid identifier").arg(parts.join(u'.')));
         }},
        {Match::Prefix, "no such function: ", 0, nullptr,
         [](Engine &, const QString &msg) {
             // Functions with an ora_ prefix are reported by their Oracle name: ora_median gives
             // MEDIAN.
             QString name = msg.mid(18).toUpper();
             if (name.startsWith(QLatin1String("ORA_")))
                 name = name.mid(4);
             return DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name));
         }},
        {Match::Prefix, "wrong number of arguments", 909, "ORA-00909: invalid number of arguments", nullptr},
        {Match::Prefix, "too many arguments on function", 939, "ORA-00939: too many arguments for function", nullptr},
        // "table x has 2 values for 3 columns"
        {Match::Contains, " values for ", 0, nullptr,
         [](Engine &, const QString &msg) {
             static const QRegularExpression counts(QStringLiteral("has (\\d+) values for (\\d+) columns"));
             const QRegularExpressionMatch c = counts.match(msg);
             // `has 2 values for 3 columns` gives ORA-00947; more values than columns, or a
             // message without the counts, gives ORA-00913.
             if (c.hasMatch() && c.captured(1).toInt() <= c.captured(2).toInt())
                 return DbError(947, QStringLiteral("ORA-00947: not enough values"));
             return DbError(913, QStringLiteral("ORA-00913: too many values"));
         }},
        {Match::Prefix, "sub-select returns", 913, "ORA-00913: too many values", nullptr},
        {Match::Contains, "row value misused", 920, "ORA-00920: invalid relational operator", nullptr},
        {Match::Contains, "misuse of window function", 30483, "ORA-30483: window  functions are not allowed here",
         nullptr},
        {Match::Contains, "term out of range", 1785,
         "ORA-01785: ORDER BY item must be the number of a SELECT-list expression", nullptr},
        {Match::Contains, "datatype mismatch", 932, "ORA-00932: inconsistent datatypes", nullptr},
        {Match::Contains, "parser stack overflow", 900,
         "ORA-00900: the embedded engine does not support a statement nested this deeply or this long", nullptr},
        {Match::Contains, "too large", 900,
         "ORA-00900: the embedded engine does not support a statement nested this deeply or this long", nullptr},
        {Match::Contains, "too many", 900,
         "ORA-00900: the embedded engine does not support a statement nested this deeply or this long", nullptr},
        {Match::Prefix, "ambiguous column name", 918, "ORA-00918: column ambiguously defined", nullptr},
        {Match::Prefix, "no such table", 942, "ORA-00942: table or view does not exist", nullptr},
        {Match::Contains, "misuse of aggregate", 934, "ORA-00934: group function is not allowed here", nullptr},
        {Match::Contains, "do not have the same number of result columns", 1789,
         "ORA-01789: query block has incorrect number of result columns", nullptr},
        {Match::Contains, "syntax error", 933, "ORA-00933: SQL command not properly ended", nullptr},
        {Match::Contains, "incomplete input", 933, "ORA-00933: SQL command not properly ended", nullptr},
        {Match::Contains, "integer overflow", 1426, "ORA-01426: numeric overflow", nullptr},
    };
    for (const MessageRule &rule : messageRules) {
        const QLatin1String pattern(rule.pattern);
        if (rule.match == Match::Prefix ? !msg.startsWith(pattern) : !msg.contains(pattern))
            continue;
        if (rule.error)
            throw rule.error(*this, msg);
        throw DbError(rule.number, QString::fromUtf8(rule.text));
    }
    // SQLite's own wording stays out of the message (it names internal tables);
    // VELD_ENGINE_TRACE shows it.
    throw DbError(604, QStringLiteral("ORA-00604: error occurred at recursive SQL level 1"));
}

bool Engine::needsQuotes(const QString &word)
{
    // SQLite keywords that may stand unquoted in the translated SQL; any other SQLite keyword used
    // as a name needs quotes.
    static const QSet<QString> bare = {
        QStringLiteral("ASC"),       QStringLiteral("DESC"),      QStringLiteral("NULLS"),
        QStringLiteral("FIRST"),     QStringLiteral("LAST"),      QStringLiteral("CAST"),
        QStringLiteral("COLLATE"),   QStringLiteral("ROWS"),      QStringLiteral("RANGE"),
        QStringLiteral("GROUPS"),    QStringLiteral("CURRENT"),   QStringLiteral("ROW"),
        QStringLiteral("PRECEDING"), QStringLiteral("FOLLOWING"), QStringLiteral("UNBOUNDED"),
        QStringLiteral("FILTER"),    QStringLiteral("EXCLUDE"),   QStringLiteral("TIES"),
        QStringLiteral("OTHERS"),    QStringLiteral("NO"),        QStringLiteral("RECURSIVE"),
        QStringLiteral("GLOB"),      QStringLiteral("REGEXP"),    QStringLiteral("MATCH"),
        QStringLiteral("ISNULL"),    QStringLiteral("NOTNULL"),   QStringLiteral("TRUE"),
        QStringLiteral("FALSE"),     QStringLiteral("WHERE"),     QStringLiteral("JOIN"),
        QStringLiteral("INNER"),     QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),      QStringLiteral("CROSS"),     QStringLiteral("NATURAL"),
        QStringLiteral("ON"),        QStringLiteral("USING"),     QStringLiteral("GROUP"),
        QStringLiteral("ORDER"),     QStringLiteral("HAVING"),    QStringLiteral("UNION"),
        QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),    QStringLiteral("SET"),
        QStringLiteral("VALUES"),    QStringLiteral("OFFSET"),    QStringLiteral("WITH"),
        QStringLiteral("SELECT"),    QStringLiteral("OUTER"),     QStringLiteral("PARTITION"),
        QStringLiteral("LIMIT"),     QStringLiteral("AND"),       QStringLiteral("OR"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),      QStringLiteral("END"),
        QStringLiteral("WHEN"),      QStringLiteral("FROM"),      QStringLiteral("AS"),
        QStringLiteral("IS"),        QStringLiteral("IN"),        QStringLiteral("NOT"),
        QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"),   QStringLiteral("NULL"),
        QStringLiteral("DISTINCT"),  QStringLiteral("ALL"),       QStringLiteral("CASE"),
        QStringLiteral("BY"),        QStringLiteral("ESCAPE"),    QStringLiteral("EXISTS"),
        QStringLiteral("INTO"),      QStringLiteral("OVER"),      QStringLiteral("WINDOW"),
        QStringLiteral("DEFAULT"),   QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),
        QStringLiteral("INSERT"),    QStringLiteral("RAISE"),
    };
    const QByteArray utf8 = word.toUtf8();
    // True only for an SQLite keyword outside `bare`: ABORT needs quotes, SELECT does not. The
    // lookup in `bare` compares case as given.
    return sqlite3_keyword_check(utf8.constData(), int(utf8.size())) && !bare.contains(word);
}

ObjectRef Engine::findObject(const QString &owner, const QString &name, bool tableNamespace)
{
    sqlite3_stmt *stmt = nullptr;
    // In the table namespace indexes, triggers and package bodies are left out of the lookup.
    // Without a row the ObjectRef is returned unset, and the cached statement is reset for reuse.
    const char *sql =
        tableNamespace ? "SELECT object_id, owner, name, type, builtin FROM veld_objects WHERE owner = ? AND name = ? "
                         "AND type NOT IN ('INDEX', 'TRIGGER', 'PACKAGE BODY')"
                       : "SELECT object_id, owner, name, type, builtin FROM veld_objects WHERE owner = ? AND name = ?";
    stmt = cached(sql);
    QByteArray o = owner.toUtf8();
    QByteArray n = name.toUtf8();
    sqlite3_bind_text(stmt, 1, o.constData(), int(o.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    ObjectRef ref;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        ref.id = sqlite3_column_int64(stmt, 0);
        ref.owner = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        ref.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
        ref.type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
        ref.builtin = sqlite3_column_int(stmt, 4) != 0;
    }
    sqlite3_reset(stmt);
    return ref;
}

ObjectRef Engine::resolve(const QString &owner, const QString &name, const QString &schema)
{
    ObjectRef ref;
    // An explicit owner is searched alone; otherwise the given schema, or the session's, comes
    // first and then objects owned by PUBLIC.
    if (!owner.isEmpty()) {
        ref = findObject(owner, name);
    } else {
        ref = findObject(schema.isEmpty() ? m_schema : schema, name);
        if (!ref.valid())
            ref = findObject(QStringLiteral("PUBLIC"), name);
    }
    // Follows synonyms to their target: a chain of up to 17 synonyms resolves and the next one
    // gives ORA-01775, so a loop always ends there.
    for (int hops = 0; ref.valid() && ref.type == QLatin1String("SYNONYM"); ++hops) {
        if (hops > 16)
            throw DbError(1775, QStringLiteral("ORA-01775: looping chain of synonyms"));
        // Each step reads the synonym's target owner and name by its object id.
        sqlite3_stmt *stmt = cached("SELECT table_owner, table_name FROM veld_synonyms WHERE object_id = ?");
        sqlite3_bind_int64(stmt, 1, ref.id);
        QString tOwner;
        QString tName;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            tOwner = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            tName = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        }
        sqlite3_reset(stmt);
        // A target that findObject does not find gives ORA-00980.
        ObjectRef target = findObject(tOwner, tName);
        if (!target.valid())
            throw DbError(980, QStringLiteral("ORA-00980: synonym translation is no longer valid"));
        ref = target;
    }
    return ref;
}

// `sql` must take the id as its only parameter and return text in column 0; no row gives a null
// QString.
QString Engine::objectText(const char *sql, qint64 objectId)
{
    sqlite3_stmt *stmt = cached(sql);
    sqlite3_bind_int64(stmt, 1, objectId);
    QString text;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_reset(stmt);
    return text;
}

QString Engine::objectOwner(qint64 objectId)
{
    return objectText("SELECT owner FROM veld_objects WHERE object_id = ?", objectId);
}

QString Engine::objectType(qint64 objectId)
{
    return objectText("SELECT type FROM veld_objects WHERE object_id = ?", objectId);
}

// Column lists are kept per object until catalogueChanged clears m_columns; the returned reference
// points into that cache.
const QVector<ColumnInfo> &Engine::columnsOf(qint64 objectId)
{
    auto it = m_columns.find(objectId);
    if (it != m_columns.end())
        return *it;
    QVector<ColumnInfo> cols;
    // A read that fails throws, so that no empty list is kept for the object.
    SqliteStatement stmt(*this, "SELECT name, data_type, data_length, data_precision, data_scale, char_length, "
                                "char_used, nullable, data_default, identity, default_on_null, generation FROM "
                                "veld_columns WHERE object_id = ? ORDER BY column_id");
    stmt.bind(1, objectId);
    while (stmt.step()) {
        ColumnInfo c;
        c.name = stmt.text(0);
        c.dataType = stmt.text(1);
        c.length = int(stmt.int64(2));
        // A NULL precision becomes -1 and a NULL scale kNoScale; any nullable value other than N
        // counts as nullable.
        c.precision = stmt.isNull(3) ? -1 : int(stmt.int64(3));
        c.scale = stmt.isNull(4) ? kNoScale : int(stmt.int64(4));
        c.charLength = int(stmt.int64(5));
        c.charUsed = stmt.text(6);
        c.nullable = stmt.text(7) != QLatin1String("N");
        c.dataDefault = stmt.text(8);
        c.identity = stmt.text(9) == QLatin1String("YES");
        c.defaultOnNull = stmt.text(10) == QLatin1String("YES");
        c.always = stmt.text(11) == QLatin1String("ALWAYS");
        cols.push_back(c);
    }
    return *m_columns.insert(objectId, cols);
}

int Engine::specFor(qint64 tableId, const ColumnInfo &column)
{
    // The key joins the table id with the column's name, type, sizes and nullability, so equal
    // columns of one table share one spec index.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(tableId)
                            .arg(column.name, column.dataType)
                            .arg(column.length)
                            .arg(column.precision)
                            .arg(column.scale)
                            .arg(column.nullable)
                            .arg(column.charLength);
    auto it = m_specIndex.constFind(key);
    if (it != m_specIndex.constEnd())
        return *it;
    SqliteStatement stmt(*this, "SELECT owner, name FROM veld_objects WHERE object_id = ?");
    stmt.bind(1, tableId);
    ColumnSpec columnSpec;
    columnSpec.column = column;
    // Entries are only appended, so an index handed out keeps pointing at its spec; a table not
    // found leaves the qualified name empty.
    if (stmt.step())
        columnSpec.qualified = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(stmt.text(0), stmt.text(1), column.name);
    m_specs.push_back(columnSpec);
    int id = int(m_specs.size()) - 1;
    m_specIndex.insert(key, id);
    return id;
}

QString Engine::viewQuery(qint64 viewId, QString *owner)
{
    SqliteStatement stmt(*this, "SELECT v.text, o.owner FROM veld_views v JOIN veld_objects o ON o.object_id = "
                                "v.object_id WHERE v.object_id = ?");
    stmt.bind(1, viewId);
    QString text;
    // `owner` must not be null and is written only when the view is found; otherwise the text is
    // empty.
    if (stmt.step()) {
        text = stmt.text(0);
        *owner = stmt.text(1);
    }
    return text;
}

namespace
{

// Magnitudes as decimal digit strings without sign or leading zeros ("" is 0).
QString addMagnitudes(const QString &a, const QString &b)
{
    QString out;
    int carry = 0;
    // Adds digit by digit from the right: 95 + 7 gives 102; two empty strings give an empty one,
    // meaning zero.
    for (int i = 0; i < qMax(a.size(), b.size()) || carry; ++i) {
        const int x = i < a.size() ? a[a.size() - 1 - i].digitValue() : 0;
        const int y = i < b.size() ? b[b.size() - 1 - i].digitValue() : 0;
        const int d = x + y + carry;
        out.prepend(QChar(u'0' + d % 10));
        carry = d / 10;
    }
    return out;
}

int compareMagnitudes(const QString &a, const QString &b)
{
    // Without leading zeros a longer string is larger; equal lengths compare as text, digit by
    // digit.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// a - b for a >= b.
QString subtractMagnitudes(const QString &a, const QString &b)
{
    QString out;
    int borrow = 0;
    for (int i = 0; i < a.size(); ++i) {
        // For 100 - 1 the borrow runs through both zeros giving 099, then leading zeros are
        // removed to 99; equal inputs give an empty string.
        int d = a[a.size() - 1 - i].digitValue() - borrow - (i < b.size() ? b[b.size() - 1 - i].digitValue() : 0);
        borrow = d < 0 ? 1 : 0;
        out.prepend(QChar(u'0' + (d + 10) % 10));
    }
    while (out.startsWith(u'0'))
        out.remove(0, 1);
    return out;
}

// The exact sum of two whole numbers written in decimal ("-12", "340"), as
// sequences count beyond 64 bits (up to 28 digits).
QString addWhole(const QString &a, const QString &b)
{
    const bool na = a.startsWith(u'-');
    const bool nb = b.startsWith(u'-');
    QString ma = na ? a.mid(1) : a;
    QString mb = nb ? b.mid(1) : b;
    // Leading zeros are removed so compareMagnitudes can compare by length first.
    while (ma.startsWith(u'0'))
        ma.remove(0, 1);
    while (mb.startsWith(u'0'))
        mb.remove(0, 1);
    QString magnitude;
    bool negative = false;
    // Equal signs add; otherwise the smaller magnitude is subtracted and the sign follows the
    // larger: -12 + 5 gives -7.
    if (na == nb) {
        magnitude = addMagnitudes(ma, mb);
        negative = na;
    } else if (compareMagnitudes(ma, mb) >= 0) {
        magnitude = subtractMagnitudes(ma, mb);
        negative = na;
    } else {
        magnitude = subtractMagnitudes(mb, ma);
        negative = nb;
    }
    // A zero result is written 0, never -0 or empty.
    if (magnitude.isEmpty())
        return QStringLiteral("0");
    return negative ? u'-' + magnitude : magnitude;
}

QString multiplyWhole(const QString &a, int times)
{
    // Repeated addition; `times` of 0 or below gives 0, and 3 taken 4 times gives 12.
    QString out = QStringLiteral("0");
    for (int k = 0; k < times; ++k)
        out = addWhole(out, a);
    return out;
}

} // namespace

QString Engine::nextValue(const QString &owner, const QString &name)
{
    const QString key = owner + u'.' + name;
    // operator[] creates the entry, so each failure below removes it again before throwing.
    SeqCache &cache = m_sequenceCache[key];
    if (cache.remaining <= 0) {
        // Take the next batch from the file: LAST_NUMBER is the first value
        // not yet handed out to any session.
        qint64 id = 0;
        numtext::Decimal minV, maxV, last;
        QString increment;
        bool cycle = false;
        int cacheSize = 1;
        try {
            // The row gives MINVALUE, MAXVALUE and LAST_NUMBER as decimals, INCREMENT BY
            // normalized as text and whether it cycles; a missing sequence gives ORA-02289.
            SqliteStatement stmt(*this, "SELECT s.object_id, s.min_value, s.max_value, s.increment_by, s.cycle_flag, "
                                        "s.cache_size, s.last_number FROM veld_sequences s JOIN veld_objects o ON "
                                        "o.object_id = s.object_id WHERE o.owner = ? AND o.name = ?");
            stmt.bind(1, owner);
            stmt.bind(2, name);
            if (!stmt.step())
                throw DbError(2289, QStringLiteral("ORA-02289: sequence does not exist"));
            id = stmt.int64(0);
            numtext::parse(stmt.text(1), minV);
            numtext::parse(stmt.text(2), maxV);
            numtext::parse(stmt.text(6), last);
            increment = numtext::normalize(stmt.text(3));
            cycle = stmt.text(4) == QLatin1String("Y");
            // A cache size below 1 is taken as 1.
            cacheSize = int(qMax<qint64>(1, stmt.int64(5)));
        } catch (const DbError &) {
            m_sequenceCache.remove(key);
            throw;
        }
        // The sign of INCREMENT BY decides the direction and which limit applies.
        const bool ascending = !increment.startsWith(u'-');
        // LAST_NUMBER past the limit means the sequence is used up: without CYCLE it gives
        // ORA-08004, with CYCLE it restarts at MINVALUE going up or MAXVALUE going down.
        if (ascending ? numtext::compare(last, maxV) > 0 : numtext::compare(last, minV) < 0) {
            if (!cycle) {
                m_sequenceCache.remove(key);
                throw DbError(8004, QStringLiteral("ORA-08004: sequence %1.NEXTVAL %2 %3VALUE and cannot be "
                                                   "instantiated")
                                        .arg(name, ascending ? QStringLiteral("exceeds") : QStringLiteral("goes below"),
                                             ascending ? QStringLiteral("MAX") : QStringLiteral("MIN")));
            }
            last = ascending ? minV : maxV;
        }
        const QString first = numtext::format(last);
        // Values that would pass the limit are not cached.
        int count = cacheSize;
        QString value = first;
        // Counts how many values from `first` fit within the limit, at most the cache size:
        // MAXVALUE 10, INCREMENT BY 3, LAST_NUMBER 7 and CACHE 20 give 7 and 10, so count is 2.
        for (int k = 1; k < count; ++k) {
            value = addWhole(value, increment);
            numtext::Decimal v;
            numtext::parse(value, v);
            if (ascending ? numtext::compare(v, maxV) > 0 : numtext::compare(v, minV) < 0) {
                count = k;
                break;
            }
        }
        // The file's LAST_NUMBER moves past the batch: 7 + 3 × 2 = 13 in that example, which the
        // next batch finds beyond 10.
        const QString nextLast = addWhole(first, multiplyWhole(increment, count));
        try {
            // Outside a transaction this UPDATE commits on its own.
            SqliteStatement upd(*this, "UPDATE veld_sequences SET last_number = ? WHERE object_id = ?");
            upd.bind(1, nextLast);
            upd.bind(2, id);
            upd.step();
        } catch (const DbError &) {
            m_sequenceCache.remove(key);
            throw;
        }
        // Inside a transaction the new LAST_NUMBER is also kept by sequence id in
        // m_sequenceAdvances.
        if (inTransaction())
            m_sequenceAdvances.insert(id, nextLast);
        cache.next = first;
        cache.remaining = count;
        cache.increment = increment;
    }
    // Hands out the next cached value and remembers it as this session's CURRVAL for the sequence.
    QString value = cache.next;
    cache.next = addWhole(value, cache.increment);
    --cache.remaining;
    m_currval.insert(key, value);
    return value;
}

QString Engine::nextValueInRow(const QString &owner, const QString &name, qint64 statement, int slot)
{
    // A row is over when a reference comes round again: every reference of
    // the statement is evaluated once per row, in whatever order SQLite takes.
    if (slot < 0)
        throw DbError(6502, QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
    // Per sequence: the statement and the bitmask of reference slots already served in the current
    // row.
    RowSequence &row = m_rowSequence[owner + u'.' + name];
    const quint64 bit = quint64(1) << (slot % 64);
    // A new statement, a slot already served or no value yet starts a new row: with slots 0 and 1,
    // row one fetches 5 at slot 0 and reuses it at slot 1, then slot 0 again fetches 6. Slots are
    // taken modulo 64.
    if (row.statement != statement || (row.taken & bit) || row.value.isEmpty()) {
        row.value = nextValue(owner, name);
        row.statement = statement;
        row.taken = 0;
    }
    row.taken |= bit;
    return row.value;
}

// Only nextValue sets CURRVAL, per session and per owner.name; before any NEXTVAL in the session
// it gives ORA-08002.
QString Engine::currentValue(const QString &owner, const QString &name)
{
    auto it = m_currval.constFind(owner + u'.' + name);
    if (it == m_currval.constEnd())
        throw DbError(8002,
                      QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(name));
    return *it;
}

qint64 Engine::execute(const QString &sql)
{
    clearWarning();
    QVector<Token> tokens = tokenize(sql);
    // Only the end-of-input token means an empty statement; the catalogue is still checked before
    // ORA-00900.
    if (tokens.size() <= 1) {
        checkCatalogueVersion();
        throw DbError(900, QStringLiteral("ORA-00900: invalid SQL statement"));
    }
    const Token &first = tokens[0];
    // INSERT ALL and INSERT FIRST are multi-table inserts, run with MERGE below.
    const bool multiTable = first.is("INSERT") && (tokens[1].is("ALL") || tokens[1].is("FIRST"));
    if (!multiTable && (first.is("INSERT") || first.is("UPDATE") || first.is("DELETE"))) {
        // The catalogue is checked inside the statement's transaction, which
        // reads the file in one snapshot (and spares a read of its own).
        return atomically(
            [&] {
                checkCatalogueVersion();
                return runDml(sql, tokens);
            },
            Steps::One);
    }
    checkCatalogueVersion();
    // Transaction control and SET TRANSACTION are handed on whole.
    if (first.is("COMMIT") || first.is("ROLLBACK") || first.is("SAVEPOINT")) {
        runTransactionControl(tokens);
        return 0;
    }
    if (first.is("SET") && tokens[1].is("TRANSACTION")) {
        setTransaction(tokens);
        return 0;
    }
    // A block runs as one unit; its own savepoint handling is in runBlock.
    if (first.is("BEGIN") || first.is("DECLARE")) {
        atomically([&] {
            runBlock(tokens, sql);
            return qint64(0);
        });
        return 0;
    }
    if (first.is("CALL") || first.is("EXEC") || first.is("EXECUTE"))
        throw DbError(6550, QStringLiteral("ORA-06550: line 1, column 1: the embedded engine does not run PL/SQL"));
    // A query is stepped to its end and its rows counted; the statement is finalized even when a
    // row fails.
    if (first.is("SELECT") || first.is("WITH") || first.isOp("(")) {
        Query q = prepareQuery(sql);
        qint64 rows = 0;
        try {
            while (step(q.stmt))
                ++rows;
        } catch (...) {
            sqlite3_finalize(q.stmt);
            throw;
        }
        sqlite3_finalize(q.stmt);
        return rows;
    }
    if (first.is("MERGE") || multiTable) {
        // Their statements run as one unit; the rows counted are those updated and inserted.
        const QStringList statements =
            multiTable ? multiTableInsertStatements(sql, tokens) : mergeStatements(sql, tokens);
        return atomically([&] {
            qint64 rows = 0;
            for (const QString &statement : statements) {
                qint64 n = 0;
                try {
                    n = runDml(statement);
                } catch (const DbError &e) {
                    // The generated statements are not the user's text, so their error positions
                    // are dropped.
                    rethrowAt(e, -1);
                }
                if (!statement.startsWith(QLatin1String("DELETE")))
                    rows += n;
            }
            return rows;
        });
    }
    // Any other statement goes to runDdl, which also takes LOCK and ALTER SESSION.
    runDdl(tokens, sql);
    return 0;
}

qint64 Engine::runDml(const QString &sql)
{
    return runDml(sql, tokenize(sql));
}

// ORA-01732 from a view is retried as the statement rewritten onto the view's table; with no
// rewrite the original error stands, and errors of the rewritten text lose their position.
qint64 Engine::runDml(const QString &sql, const QVector<Token> &tokens)
{
    try {
        return runTableDml(sql, tokens);
    } catch (const DbError &e) {
        // A view that reads one table takes the statement on that table.
        if (e.number() != 1732)
            throw;
        const QString direct = rewriteViewDml(*this, sql, tokens);
        if (direct.isNull())
            throw;
        try {
            return runDml(direct);
        } catch (const DbError &inner) {
            rethrowAt(inner, -1);
        }
    }
}

namespace
{

// A position in the shape of an INSERT (its literals replaced by placeholders)
// as a position in the statement; `places` as runTableDml records them.
int shapeToStatement(const QVector<int> &places, int position)
{
    // `places` holds four numbers per literal: placeholder start and end in the shape, literal
    // start and end in the statement. For INSERT INTO t VALUES (42) they are 22, 27, 22, 24: shape
    // position 23 maps to 22, the closing parenthesis at 27 maps to 24, and -1 stays -1.
    if (position < 0)
        return -1;
    int offset = 0;
    for (int n = 0; n + 3 < places.size(); n += 4) {
        if (position < places[n])
            return position + places[n + 2] - places[n];
        if (position < places[n + 1])
            return places[n + 2];
        offset = places[n + 3] - places[n + 1];
    }
    return position + offset;
}

} // namespace

// The name of the placeholder for literal token `t`, the `number`th literal.
static QLatin1StringView parameterName(const Token &t, qsizetype number, char (&buffer)[24])
{
    // P for a number, E for an empty string, S for other text, then the literal's number: the
    // third literal '' gives E3. The returned view points into `buffer`.
    buffer[0] = t.kind == Token::Number ? 'P' : t.text.isEmpty() ? 'E' : 'S';
    const char *end = std::to_chars(buffer + 1, buffer + sizeof buffer, number).ptr;
    return QLatin1StringView(buffer, end);
}

static QString parameterName(const Token &t, qsizetype number)
{
    char buffer[24];
    return parameterName(t, number, buffer);
}

qint64 Engine::runTableDml(const QString &sql, const QVector<Token> &tokens)
{
    // INSERT ... VALUES (literals): statements of one shape share their
    // translation and prepared statement; the literals are bound.
    bool shareable = !tokens.isEmpty() && tokens[0].is("INSERT");
    bool hasValues = false;
    for (const Token &t : tokens) {
        if (t.is("VALUES"))
            hasValues = true;
        if (t.is("SELECT") || t.isOp(":") || t.is("ROWNUM"))
            shareable = false;
    }
    if (shareable && hasValues) {
        QString shape;
        shape.reserve(sql.size() + 16);
        QVector<int> literals;
        // Per literal: where its placeholder starts and ends in the shape, and
        // where the literal starts and ends in the statement.
        QVector<int> places;
        literals.reserve(16);
        places.reserve(64);
        int copied = 0;
        for (int k = 0; k < tokens.size(); ++k) {
            const Token &t = tokens[k];
            if (t.kind != Token::String && t.kind != Token::Number)
                continue;
            // Typed literals (DATE '...') stay part of the shape.
            if (k > 0 && (tokens[k - 1].is("DATE") || tokens[k - 1].is("TIMESTAMP") || tokens[k - 1].is("INTERVAL")))
                continue;
            // A negative number travels whole, sign included.
            const int from = t.kind == Token::Number && isUnaryMinus(tokens, k - 1) ? tokens[k - 1].pos : t.pos;
            // Text between literals is copied into the shape unchanged; INSERT INTO t VALUES (-5,
            // 'x') gets :P1 and :S2 in place of its literals, so any number and non-empty text in
            // that layout give the same shape.
            shape.append(QStringView(sql).mid(copied, from - copied));
            places << int(shape.size());
            // The placeholder's name tells numbers, texts and '' apart: the
            // translation depends on the literal's type.
            char buffer[24];
            shape.append(QLatin1String(" :"));
            shape.append(parameterName(t, literals.size() + 1, buffer));
            shape.append(u' ');
            places << int(shape.size()) << from << t.end;
            copied = t.end;
            literals << k;
        }
        shape.append(QStringView(sql).mid(copied));
        // A shape seen before reuses its prepared statement; only the binding below differs.
        auto found = m_shared.constFind(shape);
        Shared shared;
        if (found != m_shared.constEnd()) {
            shared = *found;
        } else {
            // The literals' types, which their placeholders no longer show.
            QHash<QString, ExprType> parameterTypes;
            // Each placeholder's type comes from its literal, so Rewriter translates it as a
            // number, a text or NULL.
            for (int n = 0; n < literals.size(); ++n) {
                const Token &t = tokens[literals[n]];
                parameterTypes.insert(parameterName(t, n + 1), t.kind == Token::Number ? ExprType::Number
                                                               : t.text.isEmpty()      ? ExprType::Null
                                                                                       : ExprType::Text);
            }
            QVector<Token> shapeTokens = tokenize(shape);
            Rewriter rw(*this, shape, shapeTokens, m_schema);
            rw.setParameterTypes(parameterTypes);
            QString translated;
            // m_resolved is emptied before translating and then passed to prepareWalled as the
            // statement's tables.
            m_resolved.clear();
            try {
                translated = rw.dml();
            } catch (const DbError &e) {
                // Errors in the shape are mapped back into the user's statement through
                // shapeToStatement.
                rethrowAt(e, shapeToStatement(places, e.position()));
            }
            shared.stmt = prepareWalled(translated, m_resolved);
            for (int n = 0; n < literals.size(); ++n) {
                const QByteArray name = ':' + parameterName(tokens[literals[n]], n + 1).toUtf8();
                // Index 0 means the translated statement has no such placeholder; that literal is
                // skipped when binding.
                shared.parameters << sqlite3_bind_parameter_index(shared.stmt, name.constData());
            }
            // The cache holds at most 64 shapes: reaching that finalizes and drops all of them.
            if (m_shared.size() >= 64)
                clearShared();
            m_shared.insert(shape, shared);
        }
        sqlite3_stmt *stmt = shared.stmt;
        for (int n = 0; n < literals.size(); ++n) {
            const Token &t = tokens[literals[n]];
            const int index = shared.parameters[n];
            if (index == 0)
                continue;
            if (t.kind == Token::String) {
                // An empty string binds NULL, as Oracle treats '' as NULL.
                if (t.text.isEmpty()) {
                    sqlite3_bind_null(stmt, index);
                } else {
                    QByteArray v = t.text.toUtf8();
                    sqlite3_bind_text(stmt, index, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                }
                continue;
            }
            // A number token is plain ASCII.
            const QByteArray number =
                (isUnaryMinus(tokens, literals[n] - 1) ? QByteArray("-") : QByteArray()) + t.text.toLatin1();
            const char *begin = number.constData();
            const char *end = begin + number.size();
            qint64 integer = 0;
            double d = 0;
            // A whole number that fits 64 bits binds as an integer, one of up to 15 characters may
            // bind as a double, and anything else stays text so no digits are lost: 12.5 is a
            // double, 12345678901234567890 is text.
            if (const auto read = std::from_chars(begin, end, integer); read.ec == std::errc() && read.ptr == end)
                sqlite3_bind_int64(stmt, index, integer);
            else if (const auto readDouble = std::from_chars(begin, end, d);
                     readDouble.ec == std::errc() && readDouble.ptr == end && number.size() <= 15)
                sqlite3_bind_double(stmt, index, d);
            else
                sqlite3_bind_text(stmt, index, begin, int(number.size()), SQLITE_TRANSIENT);
        }
        // stepPrepared resets the statement, so the shared one is ready for the next INSERT of
        // this shape.
        return stepPrepared(stmt);
    }
    QString translated;
    QStringList tables;
    // translationKey(sql) keys the cache; cacheable(sql) decides whether a translation is kept.
    const QString key = translationKey(sql);
    auto it = m_translated.constFind(key);
    // Entries made by prepareQuery have `query` set and are not used here, and this path's entries
    // are not used there.
    if (it != m_translated.constEnd() && !it->query) {
        translated = it->sql;
        tables = it->tables;
    } else {
        // Older join syntax is rewritten first; the given tokens are reused when nothing changed.
        const QString standard = rewriteLegacySyntax(*this, sql);
        const QVector<Token> standardTokens = standard == sql ? tokens : tokenize(standard);
        Rewriter rw(*this, standard, standardTokens, m_schema);
        m_resolved.clear();
        try {
            translated = rw.dml();
        } catch (const DbError &e) {
            // When the legacy rewrite changed the text, error positions no longer match the user's
            // statement and are dropped.
            if (standard != sql)
                rethrowAt(e, -1);
            throw;
        }
        // Past 2000 entries the whole translation cache is dropped at once.
        if (m_translated.size() > 2000)
            m_translated.clear();
        if (cacheable(sql))
            m_translated.insert(key, {translated, false, 0, {}, {}, m_resolved, {}});
        tables = m_resolved;
    }
    SqliteStatement stmt(*this, prepareWalled(translated, tables), translated);
    // sqlite3_changes64 gives the rows this statement changed, which is the DML's result.
    stmt.step();
    return sqlite3_changes64(m_db);
}

void Engine::clearShared()
{
    for (const Shared &shared : std::as_const(m_shared))
        sqlite3_finalize(shared.stmt);
    m_shared.clear();
}

sqlite3_stmt *Engine::cached(const char *sql)
{
    // Looked up without copying the text; a new entry keeps its own copy.
    auto found = m_cached.find(QByteArray::fromRawData(sql, int(qstrlen(sql))));
    if (found == m_cached.end())
        found = m_cached.insert(QByteArray(sql), nullptr);
    sqlite3_stmt *&stmt = found.value();
    if (!stmt) {
        const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        // A failed prepare removes the empty entry, so a later call prepares again, before fail
        // throws.
        if (rc != SQLITE_OK) {
            m_cached.remove(QByteArray(sql));
            fail(rc, QString::fromUtf8(sql));
        }
    } else {
        // A statement taken again is reset and every binding cleared, so the caller starts from no
        // values.
        sqlite3_reset(stmt);
    }
    sqlite3_clear_bindings(stmt);
    return stmt;
}

Engine::Query Engine::prepareQuery(const QString &given)
{
    // Checked first, so no translation made under an older catalogue is reused.
    checkCatalogueVersion();
    QueryShape shape;
    QString translated;
    QStringList tables;
    LockWait forUpdate;
    const QString key = translationKey(given);
    auto cached = m_translated.constFind(key);
    // A cached query translation carries its base table, column types, quoted names, tables and
    // lock wait, so none of them is worked out again.
    if (cached != m_translated.constEnd() && cached->query) {
        translated = cached->sql;
        shape.baseTable = cached->baseTable;
        shape.columnTypes = cached->columnTypes;
        shape.quotedNames = cached->quotedNames;
        tables = cached->tables;
        forUpdate = cached->forUpdate;
    } else {
        const QString sql = rewriteLegacySyntax(*this, given);
        m_resolved.clear();
        try {
            QVector<Token> tokens = tokenize(sql);
            // forUpdateWait reads the FOR UPDATE clause, which is cached with the translation.
            forUpdate = forUpdateWait(tokens);
            Rewriter rw(*this, sql, tokens, m_schema);
            translated = rw.query(&shape);
        } catch (const DbError &e) {
            // Positions in the rewritten form of the older join syntax are not the user's.
            if (sql != given)
                rethrowAt(e, -1);
            throw;
        }
        if (m_translated.size() > 2000)
            m_translated.clear();
        if (cacheable(given))
            m_translated.insert(
                key, {translated, true, shape.baseTable, shape.columnTypes, shape.quotedNames, m_resolved, forUpdate});
        tables = m_resolved;
    }
    // The lock is taken before the query reads, so that it reads what the
    // last writer committed.
    takeWriteLock(forUpdate);
    static const bool trace = qEnvironmentVariableIsSet("VELD_ENGINE_TRACE");
    if (trace)
        qWarning("engine query: %s", qPrintable(translated));
    Query q;
    q.stmt = prepareWalled(translated, tables);
    q.baseTable = shape.baseTable;
    const int n = sqlite3_column_count(q.stmt);
    // Unquoted headings are upper-cased; a column read from a stored table takes its type from
    // columnsOf, matched without regard to case.
    for (int c = 0; c < n; ++c) {
        QString name = QString::fromUtf8(sqlite3_column_name(q.stmt, c));
        // quotedNames lists headings the user quoted; those keep their case.
        const bool quoted = shape.quotedNames.contains(name);
        if (!quoted)
            name = name.toUpper();
        ColumnInfo info;
        const char *table = sqlite3_column_table_name(q.stmt, c);
        const char *origin = sqlite3_column_origin_name(q.stmt, c);
        if (table && origin) {
            const QString t = QString::fromUtf8(table);
            const QString o = QString::fromUtf8(origin);
            // Only a table named t followed by a digit is a stored table, and its id follows the
            // t.
            if (t.startsWith(u't') && t.size() > 1 && t.at(1).isDigit()) {
                for (const ColumnInfo &ci : columnsOf(t.mid(1).toLongLong())) {
                    if (ci.name.compare(o, Qt::CaseInsensitive) == 0) {
                        info = ci;
                        break;
                    }
                }
                // A column reported under its own stored name (SELECT *)
                // keeps the exact name it was created with ("Qty").
                if (!info.dataType.isEmpty() && QString::fromUtf8(sqlite3_column_name(q.stmt, c)) == o &&
                    info.name == o)
                    name = info.name;
            }
        }
        if (info.dataType.isEmpty()) {
            // Dictionary views and expressions: the type the translation worked out.
            info.dataType = shape.columnTypes.value(QString::fromUtf8(sqlite3_column_name(q.stmt, c)),
                                                    shape.columnTypes.value(name));
            // A VARCHAR2 worked out by the translation gets length 4000.
            if (info.dataType == QLatin1String("VARCHAR2"))
                info.length = 4000;
        } else if (!quoted && name.compare(info.name, Qt::CaseInsensitive) == 0) {
            // A plain reference to a table column is headed by the column's
            // own name: a quoted "Qty" stays Qty.
            name = info.name;
        }
        info.name = name;
        q.columns.push_back(info);
        q.names << name;
    }
    // The caller owns q.stmt and finalizes it, as execute and runBlock do.
    return q;
}

sqlite3_stmt *Engine::prepareWalled(const QString &translated, const QStringList &tables)
{
    sqlite3_stmt *stmt = nullptr;
    // The wall prepares the text for the given tables; a failure finalizes any partial statement
    // before fail throws.
    const int rc = m_wall->prepare(translated.toUtf8(), tables, &stmt);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc, translated);
    }
    return stmt;
}

bool Engine::step(sqlite3_stmt *stmt)
{
    // Any result other than a row or done goes to fail, which throws.
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

namespace
{

// Errors of a statement that did not parse: Oracle commits nothing for them.
bool isParseError(int number)
{
    // Only these numbers count as parse errors when runDdl decides whether to commit earlier work.
    static const QSet<int> parse = {900, 901, 902, 903, 905, 906, 907, 908, 909, 910, 917,  921, 922,
                                    924, 925, 926, 927, 928, 931, 933, 936, 969, 988, 1735, 1780};
    return parse.contains(number);
}

} // namespace

void Engine::runDdl(const QVector<Token> &tokens, const QString &sql)
{
    // These change only the session or nothing at all, and commit nothing.
    if (tokens[0].is("LOCK")) {
        lockTables(tokens);
        return;
    }
    if (tokens[0].is("ALTER") && tokens[1].is("SESSION")) {
        DdlRunner runner(*this, sql, tokens);
        runner.run();
        return;
    }
    // The DDL runs in the open transaction under a savepoint, so that the
    // work before it commits with it (or, when the DDL fails once parsed,
    // without it) in one step.
    if (m_readOnly)
        commitWork();
    // `opened` from openTransaction decides below whether a statement that failed to parse still
    // commits the earlier work.
    const bool opened = openTransaction();
    run("SAVEPOINT veld_ddl");
    try {
        DdlRunner runner(*this, sql, tokens);
        runner.run();
        // Bumping the ddl counter is what makes other connections' checkCatalogueVersion drop
        // their caches.
        exec(QStringLiteral("UPDATE veld_meta SET value = value + 1 WHERE key = 'ddl'"));
        run("RELEASE veld_ddl");
        commitWork();
    } catch (const DbError &e) {
        // The DDL's own changes are undone, every cache dropped and m_ddlCounter set to -1 so the
        // next statement reads the counter again.
        sqlite3_exec(m_db, "ROLLBACK TO veld_ddl", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE veld_ddl", nullptr, nullptr, nullptr);
        catalogueChanged();
        m_ddlCounter = -1;
        try {
            restoreSequences();
            // Earlier work still commits unless the statement failed to parse inside a transaction
            // that was already open; a failure of that commit is ignored so the DDL's error is the
            // one thrown.
            if (opened || !isParseError(e.number()))
                commitWork();
        } catch (const DbError &) {
            // The DDL's own error is the one to report.
        }
        throw;
    } catch (...) {
        // Any other exception undoes the DDL but commits nothing.
        sqlite3_exec(m_db, "ROLLBACK TO veld_ddl", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE veld_ddl", nullptr, nullptr, nullptr);
        catalogueChanged();
        m_ddlCounter = -1;
        throw;
    }
    // Success also drops the caches and forces the counter to be read again.
    catalogueChanged();
    m_ddlCounter = -1;
}

// Builds INSERT INTO "owner"."name" (cols) VALUES (:1, ...), one numbered parameter per name, and
// prepares its translation; the caller binds by those numbers.
sqlite3_stmt *Engine::prepareInsert(qint64 tableId, const QStringList &names)
{
    checkCatalogueVersion();
    const QString owner = objectOwner(tableId);
    const QString name = objectText("SELECT name FROM veld_objects WHERE object_id = ?", tableId);
    QStringList cols;
    QStringList params;
    for (int k = 0; k < names.size(); ++k) {
        cols << quoteSqlite(names[k]);
        params << QStringLiteral(":%1").arg(k + 1);
    }
    QString sql = QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                      .arg(quoteSqlite(owner), quoteSqlite(name), cols.join(u','), params.join(u','));
    QVector<Token> tokens = tokenize(sql);
    Rewriter rw(*this, sql, tokens, m_schema);
    m_resolved.clear();
    QString translated = rw.dml();
    return prepareWalled(translated, m_resolved);
}

qint64 Engine::runPrepared(sqlite3_stmt *stmt)
{
    // One step of a prepared statement as one unit of work, through atomically.
    return atomically([&] { return stepPrepared(stmt); }, Steps::One);
}

qint64 Engine::stepPrepared(sqlite3_stmt *stmt)
{
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The statement is reset before fail throws, so it can be stepped again; its SQL text is
        // the error context.
        sqlite3_reset(stmt);
        fail(rc, QString::fromUtf8(sqlite3_sql(stmt)));
    }
    sqlite3_reset(stmt);
    // Rows changed by this step; a row-returning statement is reset after its first row.
    return sqlite3_changes64(m_db);
}

} // namespace veld::engine

namespace veld::engine
{

void Engine::impersonate(const QString &typed)
{
    // Switches the session to another existing user without a password; the user still needs
    // CREATE SESSION.
    const QString user = accountName(typed);
    {
        SqliteStatement known(*this, "SELECT 1 FROM veld_users WHERE username = ?");
        known.bind(1, user);
        if (!known.step())
            throw DbError(1017, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    }
    requireCreateSession(access(), user);
    m_user = m_schema = user;
    m_functions.user = user;
    // Translations and privileges were worked out for the previous user and schema, so every cache
    // is dropped.
    catalogueChanged();
}

} // namespace veld::engine
