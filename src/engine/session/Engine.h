#pragma once
// One connection of the embedded engine to one database file: the session's
// user and settings, statement translation, the catalogue, and the mapping of
// SQLite's failures to Oracle's errors. Every public call either completes or
// throws DbError and leaves the database as it was.

#include "engine/translate/Lexer.h"
#include "engine/functions/OracleFunctions.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace veld::engine
{

class AccessControl;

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
    static std::unique_ptr<Engine> open(const QString &path, const QString &user, const QString &password);
    // Makes a new database file whose first user has the DBA role.
    static void create(const QString &path, const QString &user, const QString &password);
    // Opens a database as the internal SYS account (no log-on), for loading scripts.
    static std::unique_ptr<Engine> openAsSys(const QString &path);

    // Runs one statement that returns no rows; the number of rows processed.
    qint64 execute(const QString &sql);

    // A transaction the caller ends: statements after beginTransaction stay
    // uncommitted until commitTransaction; rollbackTransaction undoes them.
    // DDL commits an open transaction first, as Oracle does.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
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
    // Runs a prepared DML statement; the number of rows processed.
    qint64 runPrepared(sqlite3_stmt *stmt);

    // Makes the session act as `user` (script loading: CONNECT).
    void impersonate(const QString &user);
    // Runs every statement of a SQL*Plus script; CONNECT switches the user.
    // Throws DbError naming the failing line.
    void runScript(const QString &text);

    QString user() const { return m_user; }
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
    QString viewQuery(qint64 viewId, QString *owner);

    // Raises the Oracle error for a SQLite failure on this connection.
    [[noreturn]] void fail(int rc, const QString &context = {});
    [[noreturn]] void selfReferenceFailed(const QString &statement);

    // Sequence values (exact decimal text).
    QString nextValue(const QString &owner, const QString &name);
    QString currentValue(const QString &owner, const QString &name);

    FunctionContext &functionContext() { return m_functions; }

private:
    Engine() = default;
    void connect(const QString &path, bool create);
    void exec(const QString &sql);
    void begin();
    void commit();
    void rollback();
    void checkCatalogueVersion();
    void catalogueChanged();

    // Statement kinds.
    qint64 runDml(const QString &sql);
    qint64 runDml(const QString &sql, const QVector<Token> &tokens);
    qint64 runTableDml(const QString &sql, const QVector<Token> &tokens);
    void runDdl(const QVector<Token> &tokens, const QString &sql);
    void runBlock(const QVector<Token> &tokens, const QString &sql);

    // DDL (EngineDdl.cpp).
    friend class DdlRunner;
    friend class SqliteStatement;
    friend class Rewriter;

    sqlite3 *m_db = nullptr;
    QString m_user;
    QString m_schema;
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
        QSet<QString> dateColumns;
        QSet<QString> quotedNames;
    };
    QHash<QString, Translated> m_translated;
    QString translationKey(const QString &sql) const { return m_schema + u'\n' + sql; }
    qint64 m_dataVersion = -1;
    qint64 m_ddlCounter = -1;
    struct SeqCache {
        QString next; // exact whole numbers in decimal
        int remaining = 0;
        QString increment = QStringLiteral("1");
    };
    QHash<QString, SeqCache> m_sequenceCache;
    QHash<QString, QString> m_currval;
    sqlite3_stmt *m_dataVersionStmt = nullptr;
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
double julianNow();
QString tableStorageName(qint64 id);

} // namespace veld::engine
