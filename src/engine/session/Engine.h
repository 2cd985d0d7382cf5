#pragma once
// One connection of the embedded engine to one database file: the session's
// user and settings, statement translation, the catalogue, and the mapping of
// SQLite's failures to Oracle's errors. Every public call either completes or
// throws DbError and leaves the database as it was.

#include "engine/translate/Lexer.h"
#include "engine/functions/OracleFunctions.h"
#include "startup/DatabaseSession.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace veld::engine
{

class AccessControl;
class StatementWall;

// PBKDF2-SHA256 iterations of a new password hash unless the database says otherwise.
constexpr int kPasswordIterations = 600000;

// The scale of a column that has none (a scale itself may be negative).
constexpr int kNoScale = -1000;

struct ColumnInfo {
    QString name;
    QString dataType;   // as ALL_TAB_COLUMNS shows it: VARCHAR2, NUMBER, DATE, TIMESTAMP(6), ...
    int length = 0;     // DATA_LENGTH (bytes)
    int precision = -1; // -1 for null
    int scale = kNoScale;
    int charLength = 0;
    QString charUsed; // "B", "C" or empty
    bool nullable = true;
    QString dataDefault; // as typed; null string when none
    bool identity = false;
    bool defaultOnNull = false;
    bool always = false; // GENERATED ALWAYS AS IDENTITY
};

struct ObjectRef {
    qint64 id = 0;
    QString owner;
    QString name;
    QString type;
    bool builtin = false;
    bool valid() const { return id != 0; }
};

// How a statement that needs the write lock waits for another connection's:
// Busy for the busy timeout (then ORA-00054), NoWait not at all (ORA-00054),
// Seconds for `seconds` (then ORA-30006).
struct LockWait {
    enum Kind { None, Busy, NoWait, Seconds } kind = None;
    int seconds = 0;
};

// How a value is converted and checked before it is stored in a column.
struct ColumnSpec {
    QString qualified; // "OWNER"."TABLE"."COLUMN" as error messages show it
    ColumnInfo column;
};

class Engine
{
public:
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Opens an existing database file and logs on; ORA-01017 for a wrong user
    // or password, ORA-12154-style errors for a missing file.
    // `clock` (the system's when null) must outlive the engine.
    static std::unique_ptr<Engine> open(const QString &path, const QString &user, const QString &password,
                                        const Clock *clock = nullptr);
    // Makes a new database file, readable by its owner only, whose first user
    // has the DBA role. The database hashes its users' passwords with
    // `passwordIterations` iterations from then on (a hash made with fewer is
    // made again at the user's next logon).
    static void create(const QString &path, const QString &user, const QString &password,
                       int passwordIterations = kPasswordIterations, const Clock *clock = nullptr);
    // Opens a database as the internal SYS account (no log-on), for loading scripts.
    static std::unique_ptr<Engine> openAsSys(const QString &path, const Clock *clock = nullptr);

    // Runs one statement that returns no rows; the number of rows processed.
    qint64 execute(const QString &sql);
    // The warning the last statement succeeded with (ORA-24344 for a stored
    // unit compiled with errors); number 0 when it had none.
    const DbError &warning() const { return m_warning; }
    void setWarning(const DbError &warning) { m_warning = warning; }
    void clearWarning() { m_warning = DbError(0, {}); }

    // Every DML statement (and block, and row added through a result set) is
    // atomic: when it fails, its own work is undone and the transaction's
    // earlier work stays. With EachStatement it is committed as it completes
    // unless beginTransaction has been called; with OnRequest the work stays
    // open until COMMIT. DDL commits the open work before and after itself.
    // An open transaction holds the file's write lock: another connection's
    // writes wait for the busy timeout, then fail with ORA-00054.
    void setCommitMode(CommitMode mode);
    CommitMode commitMode() const { return m_commitMode; }
    // A transaction the caller ends (BeginTrans): with EachStatement, the
    // statements after it stay uncommitted until commitTransaction, and
    // rollbackTransaction undoes them. Both also end OnRequest work.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    // True while uncommitted work may exist.
    bool inTransaction() const;

    // A translated query ready to step.
    struct Query {
        sqlite3_stmt *stmt = nullptr;
        QVector<ColumnInfo> columns; // per result column; dataType empty for unknown
        QStringList names;
        qint64 baseTable = 0; // the one table of a "SELECT ... FROM t" query, else 0
        QVector<bool> isDate;
    };
    Query prepareQuery(const QString &sql);
    // Steps a query statement; false at the end. Errors are mapped.
    bool step(sqlite3_stmt *stmt);

    // A prepared INSERT of one row into `tableId` with parameters :1 ... :n for
    // `names`; the other columns take their defaults. The caller finalizes it.
    sqlite3_stmt *prepareInsert(qint64 tableId, const QStringList &names);
    // Runs a prepared DML statement as a statement of its own; the number of
    // rows processed.
    qint64 runPrepared(sqlite3_stmt *stmt);

    // Makes the session act as the user named as typed at logon (script
    // loading: CONNECT), without asking for its password; the user must
    // exist (ORA-01017) and hold CREATE SESSION (ORA-01045).
    void impersonate(const QString &typed);
    // Runs every statement of a SQL*Plus script; CONNECT switches the user.
    // Throws DbError naming the failing line.
    void runScript(const QString &text);

    QString user() const { return m_user; }
    // A hash of `password` for the user catalogue, with this database's iteration count.
    QString passwordHash(const QString &password);
    // The user whose rights statements are translated with instead of the
    // session's (the owner of a view being compiled); empty for the session's.
    QString definer() const { return m_definer; }
    // The privileges of this database's users; checks act for user().
    AccessControl &access() { return *m_access; }
    QString currentSchema() const { return m_schema; }
    sqlite3 *handle() const { return m_db; }

    // Catalogue access used by the translator.
    ObjectRef findObject(const QString &owner, const QString &name, bool tableNamespace = true);
    // Resolves a name as Oracle does: own schema, private synonym, public
    // synonym. An unqualified name is looked for in `schema` (a view's owner
    // for the names in its query), by default the session's current schema.
    ObjectRef resolve(const QString &owner, const QString &name, const QString &schema = {});
    const QVector<ColumnInfo> &columnsOf(qint64 objectId);
    int specFor(qint64 tableId, const ColumnInfo &column);
    QString objectOwner(qint64 objectId);
    QString objectType(qint64 objectId);
    // The one text column of `sql` (a look-up by OBJECT_ID) for `objectId`; "" when none.
    QString objectText(const char *sql, qint64 objectId);
    bool hasFunction(const QString &name) const { return m_functionNames.contains(name); }
    // A SQLite keyword that cannot stand bare as a column name.
    static bool needsQuotes(const QString &word);
    const ColumnSpec &columnSpec(int id) const { return m_specs[id]; }
    bool hasColumnSpec(qint64 id) const { return id >= 0 && id < m_specs.size(); }
    QString viewQuery(qint64 viewId, QString *owner);

    // Raises the Oracle error for a SQLite failure on this connection.
    [[noreturn]] void fail(int rc, const QString &context = {});
    [[noreturn]] void selfReferenceFailed(const QString &statement);

    // Sequence values (exact decimal text).
    QString nextValue(const QString &owner, const QString &name);
    QString currentValue(const QString &owner, const QString &name);
    // NEXTVAL written more than once in one statement: reference `slot` of
    // `statement` (any number that tells statements apart) gives the value
    // the other references of the same row gave, as Oracle increments a
    // sequence once per row.
    QString nextValueInRow(const QString &owner, const QString &name, qint64 statement, int slot);

    FunctionContext &functionContext() { return m_functions; }
    // The clock's wall time of the local time zone, to the second, as a Julian day
    // (SYSDATE, and the catalogue's CREATED and LAST_DDL_TIME).
    double julianNow() const;

private:
    Engine() = default;
    void connect(const QString &path, bool create);
    void exec(const QString &sql);
    void begin();
    void commit();
    void rollback();
    void checkCatalogueVersion();
    void catalogueChanged();
    int passwordIterationsSetting();
    void upgradePasswordHash(const QString &user, const QString &password);

    // Transactions (Transactions.cpp). Statements of the user's transaction
    // run under savepoints: veld_transaction at its start (to undo all of it
    // while keeping the sequences' counters), veld_statement around each
    // statement, veld_sp_N for each SAVEPOINT.
    bool openTransaction(bool readOnly = false);
    // What a statement's body runs: One SQLite statement, which SQLite undoes
    // whole when it fails, or Many, undone through a savepoint.
    enum class Steps { One, Many };
    // Runs `body` as one statement of the user's transaction (see setCommitMode).
    qint64 atomically(const std::function<qint64()> &body, Steps steps = Steps::Many);
    // One autocommitted SQLite statement as a transaction of its own.
    qint64 runAlone(const std::function<qint64()> &body);
    void abandonAlone();
    void undoStatement(bool wholeTransaction);
    void commitWork();
    void rollbackWork();
    void clearTransactionState();
    void savepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    void runTransactionControl(const QVector<Token> &tokens);
    void setTransaction(const QVector<Token> &tokens);
    // A COMMIT or ROLLBACK inside a block: ends the transaction and opens
    // the next one with the statement's savepoints again.
    void endWorkInsideStatement(bool commit);
    bool commitsEachStatement() const { return m_commitMode == CommitMode::EachStatement && !m_callerTransaction; }
    void restoreSequences();
    // The wait of a query's FOR UPDATE clause; kind None when it has none.
    static LockWait forUpdateWait(const QVector<Token> &tokens);
    // SELECT ... FOR UPDATE and LOCK TABLE take the file's write lock, the
    // engine's only lock: it is held until the transaction ends, or, when
    // each statement commits as it completes, taken and given back at once.
    void takeWriteLock(LockWait wait);
    // LOCK TABLE name [, name] IN mode MODE [NOWAIT | WAIT n].
    void lockTables(const QVector<Token> &tokens);
    // Runs a statement without result, prepared once per connection; `literal`
    // must be a string literal (its address is the key).
    void run(const char *literal);
    QHash<const char *, sqlite3_stmt *> m_literal;

    // Statement kinds.
    qint64 runDml(const QString &sql);
    qint64 runDml(const QString &sql, const QVector<Token> &tokens);
    qint64 runTableDml(const QString &sql, const QVector<Token> &tokens);
    qint64 stepPrepared(sqlite3_stmt *stmt);
    void runDdl(const QVector<Token> &tokens, const QString &sql);
    void runBlock(const QVector<Token> &tokens, const QString &sql);

    // The DDL runner (schema/) and the translator reach the catalogue caches and the schema in use.
    friend class DdlRunner;
    friend class SqliteStatement;
    friend class Rewriter;

    sqlite3 *m_db = nullptr;
    std::unique_ptr<StatementWall> m_wall;
    // The tables (as SQLite names them) that the name resolution of the
    // statement being translated produced; the wall lets it reach no other.
    QStringList m_resolved;
    void noteResolved(const QString &sqliteName) { m_resolved << sqliteName; }
    // Prepares a translation of a user's statement behind the wall.
    sqlite3_stmt *prepareWalled(const QString &translated, const QStringList &tables);
    QString m_user;
    QString m_schema;
    QString m_definer;
    std::unique_ptr<AccessControl> m_access;
    FunctionContext m_functions;
    QVector<ColumnSpec> m_specs;
    QHash<QString, int> m_specIndex;
    QSet<QString> m_functionNames;
    QHash<qint64, QVector<ColumnInfo>> m_columns;
    // Translations by the schema they were made in and the statement text
    // ("SCHEMA\nstatement"); a query keeps what its translation learned of its
    // result (the QueryShape).
    struct Translated {
        QString sql;
        bool query = false;
        qint64 baseTable = 0;
        QHash<QString, QString> columnTypes;
        QSet<QString> quotedNames;
        QStringList tables; // what the resolution produced
        LockWait forUpdate;
    };
    QHash<QString, Translated> m_translated;
    // A statement that carries a large value is not kept: the cache would
    // hold the value twice for as long as the connection lives.
    static bool cacheable(const QString &sql) { return sql.size() <= 65536; }
    QString translationKey(const QString &sql) const
    {
        // A translation checked against a definer's rights is not the session's.
        return m_definer.isEmpty() ? m_schema + u'\n' + sql : m_schema + u'\n' + m_definer + u'\x01' + sql;
    }
    qint64 m_dataVersion = -1;
    qint64 m_ddlCounter = -1;
    struct SeqCache {
        QString next; // exact whole numbers in decimal
        int remaining = 0;
        QString increment = QStringLiteral("1");
    };
    QHash<QString, SeqCache> m_sequenceCache;
    // Counters (exact decimal text) this connection has written inside the
    // open transaction, by sequence: written again after any rollback, as
    // sequence values are never handed out twice.
    QHash<qint64, QString> m_sequenceAdvances;
    CommitMode m_commitMode = CommitMode::EachStatement;
    bool m_callerTransaction = false;
    bool m_readOnly = false; // SET TRANSACTION READ ONLY
    int m_busyTimeoutMs = 10000;
    DbError m_warning{0, {}};
    struct Savepoint {
        QString name; // as Oracle names it
        int serial = 0;
    };
    QVector<Savepoint> m_savepoints; // oldest first
    int m_savepointSerial = 0;
    QHash<QString, QString> m_currval;
    struct RowSequence {
        qint64 statement = 0;
        quint64 taken = 0; // the references that took `value`
        QString value;
    };
    QHash<QString, RowSequence> m_rowSequence;
    // Prepared INSERT ... VALUES statements by their shape (literals as :Pn),
    // with the parameter index of each literal (0 when the translation
    // dropped it).
    struct Shared {
        sqlite3_stmt *stmt = nullptr;
        QVector<int> parameters;
    };
    QHash<QString, Shared> m_shared;
    // Prepared catalogue look-ups by their text.
    QHash<QByteArray, sqlite3_stmt *> m_cached;
    void clearShared();
    sqlite3_stmt *cached(const char *sql);
};

// Helpers shared by the engine's files.
QString quoteSqlite(const QString &name);
QString literal(const QString &text);
QString tableStorageName(qint64 id);

} // namespace veld::engine
