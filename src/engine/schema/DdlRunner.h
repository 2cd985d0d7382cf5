#pragma once
// Runs one DDL statement (CREATE, ALTER, DROP, RENAME, TRUNCATE, COMMENT,
// GRANT, REVOKE, ALTER SESSION) inside the transaction the engine opened:
// the catalogue changes and the SQLite storage that it implies are made
// together, so a failing statement leaves both untouched.

#include "engine/session/Engine.h"

#include <QVariant>

#include <functional>

namespace veld::engine
{

class DdlRunner
{
public:
    DdlRunner(Engine &engine, const QString &sql, const QVector<Token> &tokens);
    void run();

    // The catalogue rows of a new database: SYS with its dictionary views and
    // their public synonyms.
    static void bootstrap(Engine &engine);
    // "OWNER.NAME" of the unique key or unique index of storage table `tableId`
    // on `columns`, for ORA-00001.
    static QString uniqueConstraintName(Engine &engine, qint64 tableId, const QStringList &columns);
    // "OWNER.NAME" of the index with object id `indexId`.
    static QString indexName(Engine &engine, qint64 indexId);
    // "OWNER.NAME" of the constraint with row id `consId`.
    static QString constraintName(Engine &engine, qint64 consId);
    // Sets the password of an existing user; any character may be in it.
    static void setPassword(Engine &engine, const QString &user, const QString &password);

private:
    struct Constraint {
        QString name;
        bool generated = false;
        QString type; // P U R C
        QStringList columns;
        QString condition;
        QString refOwner;
        QString refTable;
        QStringList refColumns;
        QString deleteRule;
        bool enabled = true;
        bool validated = true;
        bool notNull = false;
    };
    struct TypeInfo {
        ColumnInfo column;
    };
    // The options of CREATE SEQUENCE, ALTER SEQUENCE and an identity column,
    // as typed; empty texts were not given.
    struct SequenceOptions {
        QString increment, start, minV, maxV, cycle, order, cache;
        bool noMin = false;
        bool noMax = false;
        bool startLimit = false; // START WITH LIMIT VALUE (identities only)
    };

    // Token cursor.
    const Token &peek(int ahead = 0) const;
    bool accept(const char *word);
    bool acceptOp(const char *op);
    void expect(const char *word);
    void expectOp(const char *op);
    QString identifier();
    // The password after IDENTIFIED BY: a quoted one as quoted, else the text
    // as typed up to the next blank (case kept, "#", "@" and the like included).
    QString password();
    void qualified(QString *owner, QString *name);
    bool atEnd() const;
    void expectEnd();
    [[noreturn]] void missing(int number, const char *text) const;
    int skipBalanced();
    void skipPhysical(QString *tablespace = nullptr, QString *logging = nullptr);
    void skipConstraintState(Constraint *c);

    // SQL helpers.
    // The catalogue row of column `c`, number `columnId`, of object `objectId`.
    void insertColumn(qint64 objectId, int columnId, const ColumnInfo &c);
    void sql(const QString &text, const QVariantList &binds = {});
    QVector<QVariantList> rows(const QString &text, const QVariantList &binds = {});
    QVariant value(const QString &text, const QVariantList &binds = {});

    // Catalogue helpers.
    qint64 newObject(const QString &owner, const QString &name, const QString &type, bool generated = false,
                     const QString &tablespace = QString(), const QString &logging = QString());
    void checkNameFree(const QString &owner, const QString &name, const QString &type);
    QString systemName();
    ObjectRef ownObject(const QString &owner, const QString &name, const QStringList &types);
    void touch(qint64 objectId);
    QString schemaOf(const QString &owner) const;
    void requireUser(const QString &name);
    // A statement the engine does not carry out: ORA-01031 for a user
    // without the privilege it needs (`permitted` false), else ORA-00900
    // naming `what` as not supported; never a success that did nothing.
    [[noreturn]] void unsupported(const QString &what, bool permitted) const;
    bool hasSystem(const QString &privilege) const;
    // ANALYZE, AUDIT, NOAUDIT, PURGE and FLASHBACK.
    void unsupportedStatement();

    // Tables (DdlTables.cpp).
    void createTable(bool temporary);
    ColumnInfo columnDefinition(qint64 tableId, const QString &owner, QVector<Constraint> *constraints);
    // The DEFAULT expression at the current token, as typed.
    QString defaultText();
    ColumnInfo dataType();
    Constraint constraintClause(bool inlineFor, const QString &column);
    void addConstraint(qint64 tableId, const QString &owner, Constraint c, bool validateRows);
    void buildStorage(qint64 tableId);
    void rebuildStorage(qint64 tableId, const QHash<QString, QString> &sourceOf, const QSet<QString> &converted);
    void foreignKeyTriggers(qint64 tableId);
    void dropForeignKeyTriggers(qint64 consId);
    void createUniqueIndexes(qint64 tableId);
    // The enabled primary key kept as the storage table's rowid (INTEGER
    // PRIMARY KEY: one B-tree, no separate index) and its column; 0 when the
    // key is a separate unique index. Only a single NUMBER(p,0) column with
    // p <= 18 qualifies.
    qint64 rowidKey(qint64 tableId, QString *column);
    void createUserIndex(qint64 indexId);
    void alterTable();
    void alterAdd(const ObjectRef &table);
    void alterModify(const ObjectRef &table);
    void alterDrop(const ObjectRef &table);
    void checkColumnsDroppable(qint64 tableId, const QStringList &columns);
    void dropConstraint(qint64 consId, bool cascade, bool keepIndex);
    // The error for existing rows that break key `constraint` ("OWNER.NAME")
    // being added or enabled: ORA-02437 for a primary key, else ORA-02299.
    DbError duplicateKeys(const QString &constraint);
    void setConstraintState(qint64 consId, bool enable);
    void dropTable(const ObjectRef &table, bool cascade);
    void truncateTable();
    void rename();
    void comment();
    void createIndex(bool unique, bool bitmap);
    // Reads sequence options up to the end of the statement (or m_end).
    SequenceOptions sequenceOptions();
    // A new sequence, with the defaults of the options not given.
    void createSequence(const QString &owner, const QString &name, SequenceOptions options);
    // GENERATED ... AS IDENTITY [(options)] at the current token; sets the
    // column's identity flags and returns the options.
    SequenceOptions identityClause(ColumnInfo &column);
    // Columns of a query, translated in the current schema; the query stands
    // at `offset` in the statement (for error positions).
    QVector<ColumnInfo> queryColumns(const QString &query, int offset);

    // Other objects (DdlObjects.cpp).
    void create();
    void createView(bool orReplace, bool force);
    // The catalogue rows of a view's columns.
    void storeViewColumns(qint64 id, const QVector<ColumnInfo> &columns);
    void sequenceStatement(bool create);
    void createSynonym(bool orReplace, bool isPublic);
    void createStoredCode(bool orReplace, int unitToken);
    void createTrigger(int unitToken, qint64 objectId, const QString &owner, const QString &name);
    void createUser();
    void alterUser();
    // GRANT and REVOKE (DdlGrants.cpp).
    void grant(bool revoke);
    void objectGrant(bool revoke, QStringList privileges, const ObjectRef &object, const QStringList &grantees,
                     bool withGrantOption);
    // Revokes one grant and, unless the grantee still holds the privilege
    // WITH GRANT OPTION from elsewhere, the grants the grantee made of it.
    void revokeObjectPrivilege(const ObjectRef &object, const QString &grantee, const QString &grantor,
                               const QString &privilege);
    // ORA-01720 unless the owner of `view` may pass on `privileges` for
    // everything of other schemas the view reads (held WITH GRANT OPTION).
    void requireBaseGrantOption(const ObjectRef &view, const QStringList &privileges);
    void systemGrant(bool revoke, const QStringList &privileges, const QStringList &grantees, bool withAdminOption);
    void createRole();
    void dropRole();
    // Removes the grants made to and by a user being dropped.
    void dropGrantsOf(const QString &user);
    bool roleExists(const QString &name);
    void requireGrantee(const QString &name);
    // Throws unless the session's user may drop or alter `object`.
    void requireDrop(const ObjectRef &object);
    void requireAlter(const ObjectRef &object);
    void alter();
    void alterSession();
    void drop();
    void dropObject(const ObjectRef &object, bool cascade);
    void dropUser();
    // Stores a stored unit's text as its source lines; returns the text as
    // stored (without the SQL*Plus terminator line).
    QString storeSource(qint64 objectId, const QString &text);
    // Checks a stored unit's text, records its errors (ALL_ERRORS) and its
    // status; with errors the statement succeeds with ORA-24344's warning.
    void compileUnit(qint64 objectId, const QString &type, const QString &source);
    // Compiles the users' views again after a change of the objects they may
    // depend on and records VALID or INVALID (all of them, or only those now
    // invalid: a new object can only mend a view).
    void revalidateViews(bool invalidOnly);
    // Runs `work` translating statements in `owner`'s schema with the rights
    // `owner` holds as a definer (a view being compiled for its owner).
    void asDefiner(const QString &owner, const std::function<void()> &work);

    Engine &m_engine;
    const QString &m_sql;
    const QVector<Token> &m_t;
    int m_p = 0;
    int m_end = 0;
};

} // namespace veld::engine
