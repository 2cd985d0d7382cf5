/*
 * Builds the SQL text of the privilege catalogue: the statements that create its tables and seed
 * the built-in roles CONNECT, RESOURCE and DBA, the statements that bring an older file up to
 * date, and the TEMP views that show grants to a session. It also maps an object type to the
 * system and object privilege names that govern it, with privilegeNoun as the shared step. Nothing
 * here executes SQL; callers run each returned list in order. The views depend on the SQL
 * functions veld_user(), veld_session_roles() and veld_session_privs() being registered on the
 * connection before they are queried.
 */
#include "engine/catalog/Privileges.h"

namespace veld::engine
{

namespace
{

// The system privileges the RESOURCE role receives in privilegeSchema; each name also appears in
// systemPrivileges. They are pasted into SQL unquoted, so an entry must not contain a single
// quote.
const char *const kResource[] = {"CREATE CLUSTER",  "CREATE INDEXTYPE", "CREATE OPERATOR", "CREATE PROCEDURE",
                                 "CREATE SEQUENCE", "CREATE TABLE",     "CREATE TRIGGER",  "CREATE TYPE"};

// Makes a SQL string literal by doubling each embedded quote and wrapping the result, so O'X
// becomes 'O''X'.
QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

// Grants DBA, with admin option, every system privilege missing from `dbaHas`. An empty list
// yields one INSERT per known privilege, and a complete list yields none. OR IGNORE keeps a
// repeated run from failing on the (grantee, privilege) key.
QStringList builtinRoleGrants(const QStringList &dbaHas)
{
    QStringList out;
    for (const QString &p : systemPrivileges())
        if (!dbaHas.contains(p))
            out << QStringLiteral("INSERT OR IGNORE INTO veld_sys_privs VALUES ('DBA', %1, 'YES')").arg(quoted(p));
    return out;
}

// Grantees whose grants count for the session: the user, PUBLIC and the
// enabled roles.
const char *const kSessionGrantee = "(%1 = veld_user() OR %1 = 'PUBLIC' OR %1 IN "
                                    "(SELECT value FROM json_each(veld_session_roles())))";

// QString::arg replaces every %1, so the column appears in all three tests: "p.grantee" gives
// (p.grantee = veld_user() OR p.grantee = 'PUBLIC' OR p.grantee IN (...)). The outer parentheses
// let the predicate follow an OR safely.
QString sessionGrantee(const QString &column)
{
    return QString::fromLatin1(kSessionGrantee).arg(column);
}

// Only the session's enabled roles, read from the JSON array that json_each unpacks; unlike
// sessionGrantee, this never matches the user or PUBLIC.
QString sessionRole(const QString &column)
{
    return column + QStringLiteral(" IN (SELECT value FROM json_each(veld_session_roles()))");
}

// The leading space lets this follow a select list directly. Joining on object_id takes the owner
// and name from veld_objects, so a renamed object shows its current name.
const char *const kTabPrivsFrom = " FROM veld_tab_privs p JOIN veld_objects o ON o.object_id = p.object_id";

} // namespace

const QStringList &systemPrivileges()
{
    // A function-local static, built on first call, so the returned reference stays valid for the
    // program's life.
    static const QStringList list = {
        QStringLiteral("ALTER ANY INDEX"),
        QStringLiteral("ALTER ANY PROCEDURE"),
        QStringLiteral("ALTER ANY ROLE"),
        QStringLiteral("ALTER ANY SEQUENCE"),
        QStringLiteral("ALTER ANY TABLE"),
        QStringLiteral("ALTER ANY TRIGGER"),
        QStringLiteral("ALTER ANY TYPE"),
        QStringLiteral("ALTER DATABASE"),
        QStringLiteral("ALTER PROFILE"),
        QStringLiteral("ALTER SESSION"),
        QStringLiteral("ALTER SYSTEM"),
        QStringLiteral("ALTER TABLESPACE"),
        QStringLiteral("ALTER USER"),
        QStringLiteral("ANALYZE ANY"),
        QStringLiteral("ANALYZE ANY DICTIONARY"),
        QStringLiteral("AUDIT ANY"),
        QStringLiteral("AUDIT SYSTEM"),
        QStringLiteral("BECOME USER"),
        QStringLiteral("COMMENT ANY TABLE"),
        QStringLiteral("CREATE ANY CLUSTER"),
        QStringLiteral("CREATE ANY DIRECTORY"),
        QStringLiteral("CREATE ANY INDEX"),
        QStringLiteral("CREATE ANY INDEXTYPE"),
        QStringLiteral("CREATE ANY MATERIALIZED VIEW"),
        QStringLiteral("CREATE ANY OPERATOR"),
        QStringLiteral("CREATE ANY PROCEDURE"),
        QStringLiteral("CREATE ANY SEQUENCE"),
        QStringLiteral("CREATE ANY SYNONYM"),
        QStringLiteral("CREATE ANY TABLE"),
        QStringLiteral("CREATE ANY TRIGGER"),
        QStringLiteral("CREATE ANY TYPE"),
        QStringLiteral("CREATE ANY VIEW"),
        QStringLiteral("CREATE CLUSTER"),
        QStringLiteral("CREATE DATABASE LINK"),
        QStringLiteral("CREATE INDEXTYPE"),
        QStringLiteral("CREATE MATERIALIZED VIEW"),
        QStringLiteral("CREATE OPERATOR"),
        QStringLiteral("CREATE PROCEDURE"),
        QStringLiteral("CREATE PROFILE"),
        QStringLiteral("CREATE PUBLIC DATABASE LINK"),
        QStringLiteral("CREATE PUBLIC SYNONYM"),
        QStringLiteral("CREATE ROLE"),
        QStringLiteral("CREATE SEQUENCE"),
        QStringLiteral("CREATE SESSION"),
        QStringLiteral("CREATE SYNONYM"),
        QStringLiteral("CREATE TABLE"),
        QStringLiteral("CREATE TABLESPACE"),
        QStringLiteral("CREATE TRIGGER"),
        QStringLiteral("CREATE TYPE"),
        QStringLiteral("CREATE USER"),
        QStringLiteral("CREATE VIEW"),
        QStringLiteral("DEBUG ANY PROCEDURE"),
        QStringLiteral("DELETE ANY TABLE"),
        QStringLiteral("DROP ANY CLUSTER"),
        QStringLiteral("DROP ANY DIRECTORY"),
        QStringLiteral("DROP ANY INDEX"),
        QStringLiteral("DROP ANY MATERIALIZED VIEW"),
        QStringLiteral("DROP ANY PROCEDURE"),
        QStringLiteral("DROP ANY ROLE"),
        QStringLiteral("DROP ANY SEQUENCE"),
        QStringLiteral("DROP ANY SYNONYM"),
        QStringLiteral("DROP ANY TABLE"),
        QStringLiteral("DROP ANY TRIGGER"),
        QStringLiteral("DROP ANY TYPE"),
        QStringLiteral("DROP ANY VIEW"),
        QStringLiteral("DROP PROFILE"),
        QStringLiteral("DROP PUBLIC DATABASE LINK"),
        QStringLiteral("DROP PUBLIC SYNONYM"),
        QStringLiteral("DROP TABLESPACE"),
        QStringLiteral("DROP USER"),
        QStringLiteral("EXECUTE ANY PROCEDURE"),
        QStringLiteral("EXECUTE ANY TYPE"),
        QStringLiteral("FLASHBACK ANY TABLE"),
        QStringLiteral("GRANT ANY OBJECT PRIVILEGE"),
        QStringLiteral("GRANT ANY PRIVILEGE"),
        QStringLiteral("GRANT ANY ROLE"),
        QStringLiteral("INSERT ANY TABLE"),
        QStringLiteral("LOCK ANY TABLE"),
        QStringLiteral("READ ANY TABLE"),
        QStringLiteral("RESTRICTED SESSION"),
        QStringLiteral("SELECT ANY DICTIONARY"),
        QStringLiteral("SELECT ANY SEQUENCE"),
        QStringLiteral("SELECT ANY TABLE"),
        QStringLiteral("UNLIMITED TABLESPACE"),
        QStringLiteral("UPDATE ANY TABLE"),
    };
    return list;
}

// The match is exact and case-sensitive. A type with no object privileges, such as SYNONYM,
// TRIGGER or PACKAGE BODY, or a lowercase name, gives an empty list.
QStringList objectPrivileges(const QString &type)
{
    if (type == QLatin1String("TABLE"))
        return {QStringLiteral("ALTER"),
                QStringLiteral("DELETE"),
                QStringLiteral("INDEX"),
                QStringLiteral("INSERT"),
                QStringLiteral("REFERENCES"),
                QStringLiteral("SELECT"),
                QStringLiteral("UPDATE"),
                QStringLiteral("READ"),
                QStringLiteral("DEBUG"),
                QStringLiteral("FLASHBACK"),
                QStringLiteral("ON COMMIT REFRESH"),
                QStringLiteral("QUERY REWRITE")};
    if (type == QLatin1String("VIEW"))
        return {QStringLiteral("DELETE"), QStringLiteral("INSERT"),    QStringLiteral("REFERENCES"),
                QStringLiteral("SELECT"), QStringLiteral("UPDATE"),    QStringLiteral("READ"),
                QStringLiteral("DEBUG"),  QStringLiteral("FLASHBACK"), QStringLiteral("MERGE VIEW")};
    if (type == QLatin1String("SEQUENCE"))
        return {QStringLiteral("ALTER"), QStringLiteral("SELECT")};
    // Every stored program unit takes the same two privileges.
    if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") || type == QLatin1String("PACKAGE"))
        return {QStringLiteral("EXECUTE"), QStringLiteral("DEBUG")};
    if (type == QLatin1String("TYPE"))
        return {QStringLiteral("EXECUTE"), QStringLiteral("DEBUG"), QStringLiteral("UNDER")};
    return {};
}

namespace
{

// The word of a type in its system privileges: PACKAGE, FUNCTION and their
// bodies are PROCEDURE, a TYPE BODY a TYPE.
QString privilegeNoun(const QString &type)
{
    // Example: "PACKAGE BODY" gives "PROCEDURE", so dropAnyPrivilege returns "DROP ANY PROCEDURE".
    if (type == QLatin1String("FUNCTION") || type == QLatin1String("PACKAGE") ||
        type == QLatin1String("PACKAGE BODY") || type == QLatin1String("PROCEDURE"))
        return QStringLiteral("PROCEDURE");
    if (type == QLatin1String("TYPE") || type == QLatin1String("TYPE BODY"))
        return QStringLiteral("TYPE");
    // These types name their own privileges unchanged. Any other type gives an empty noun, and
    // each caller then returns empty.
    for (const char *t : {"TABLE", "VIEW", "SEQUENCE", "SYNONYM", "TRIGGER", "INDEX", "MATERIALIZED VIEW"})
        if (type == QLatin1String(t))
            return type;
    return {};
}

} // namespace

QString createPrivilege(const QString &type, bool anySchema)
{
    const QString noun = privilegeNoun(type);
    // INDEX has only an ANY form: createPrivilege("INDEX", false) returns empty, while
    // createPrivilege("INDEX", true) returns "CREATE ANY INDEX". Example: ("FUNCTION", false)
    // gives "CREATE PROCEDURE".
    if (noun.isEmpty() || (noun == QLatin1String("INDEX") && !anySchema))
        return {};
    return (anySchema ? QStringLiteral("CREATE ANY ") : QStringLiteral("CREATE ")) + noun;
}

QString dropAnyPrivilege(const QString &type)
{
    const QString noun = privilegeNoun(type);
    // Each noun privilegeNoun can return has a DROP ANY entry in systemPrivileges.
    return noun.isEmpty() ? QString() : QStringLiteral("DROP ANY ") + noun;
}

QString alterAnyPrivilege(const QString &type)
{
    const QString noun = privilegeNoun(type);
    // Views and synonyms have no ALTER ANY privilege here, so they give empty.
    if (noun.isEmpty() || noun == QLatin1String("VIEW") || noun == QLatin1String("SYNONYM"))
        return {};
    return QStringLiteral("ALTER ANY ") + noun;
}

QStringList visibilityPrivileges(const QString &type)
{
    const QString noun = privilegeNoun(type);
    // Indexes and materialized views are revealed by the table ANY privileges, not by privileges
    // of their own.
    if (noun == QLatin1String("TABLE") || noun == QLatin1String("VIEW") || noun == QLatin1String("INDEX") ||
        noun == QLatin1String("MATERIALIZED VIEW"))
        return {QStringLiteral("SELECT ANY TABLE"), QStringLiteral("READ ANY TABLE"),
                QStringLiteral("INSERT ANY TABLE"), QStringLiteral("UPDATE ANY TABLE"),
                QStringLiteral("DELETE ANY TABLE"), QStringLiteral("LOCK ANY TABLE")};
    if (noun == QLatin1String("SEQUENCE"))
        return {QStringLiteral("SELECT ANY SEQUENCE"), QStringLiteral("ALTER ANY SEQUENCE")};
    if (noun == QLatin1String("PROCEDURE"))
        return {QStringLiteral("EXECUTE ANY PROCEDURE"), QStringLiteral("CREATE ANY PROCEDURE"),
                QStringLiteral("ALTER ANY PROCEDURE"), QStringLiteral("DROP ANY PROCEDURE"),
                QStringLiteral("DEBUG ANY PROCEDURE")};
    if (noun == QLatin1String("TYPE"))
        return {QStringLiteral("EXECUTE ANY TYPE"), QStringLiteral("CREATE ANY TYPE"), QStringLiteral("ALTER ANY TYPE"),
                QStringLiteral("DROP ANY TYPE")};
    if (noun == QLatin1String("TRIGGER"))
        return {QStringLiteral("CREATE ANY TRIGGER"), QStringLiteral("ALTER ANY TRIGGER"),
                QStringLiteral("DROP ANY TRIGGER")};
    // Synonyms and unknown types give empty: no ANY privilege makes another user's object of that
    // type visible.
    return {};
}

QStringList privilegeSchema()
{
    // The tables come first because the seed rows below insert into them. CONNECT and RESOURCE use
    // plain INSERT, so these statements suit only a file without veld_roles.
    QStringList out = {
        QStringLiteral("CREATE TABLE veld_roles(role TEXT PRIMARY KEY, oracle_maintained TEXT NOT NULL DEFAULT 'N')"),
        QStringLiteral("CREATE TABLE veld_sys_privs(grantee TEXT NOT NULL, privilege TEXT NOT NULL, "
                       "admin_option TEXT NOT NULL DEFAULT 'NO', PRIMARY KEY(grantee, privilege))"),
        QStringLiteral("CREATE TABLE veld_role_privs(grantee TEXT NOT NULL, granted_role TEXT NOT NULL, "
                       "admin_option TEXT NOT NULL DEFAULT 'NO', PRIMARY KEY(grantee, granted_role))"),
        QStringLiteral("CREATE TABLE veld_tab_privs(object_id INTEGER NOT NULL, grantee TEXT NOT NULL, "
                       "grantor TEXT NOT NULL, privilege TEXT NOT NULL, grantable TEXT NOT NULL DEFAULT 'NO', "
                       "PRIMARY KEY(object_id, grantee, grantor, privilege))"),
        QStringLiteral("CREATE INDEX veld_tab_privs_grantee ON veld_tab_privs(grantee)"),
        QStringLiteral("INSERT INTO veld_roles VALUES ('CONNECT', 'Y'), ('RESOURCE', 'Y'), ('DBA', 'Y')"),
        QStringLiteral("INSERT INTO veld_sys_privs VALUES ('CONNECT', 'CREATE SESSION', 'NO')"),
    };
    // Constant names go into the quotes directly; quoted() is not needed because none contains a
    // quote.
    for (const char *p : kResource)
        out << QStringLiteral("INSERT INTO veld_sys_privs VALUES ('RESOURCE', '%1', 'NO')").arg(QLatin1String(p));
    // An empty list grants DBA every system privilege, each with admin option YES.
    out << builtinRoleGrants({});
    return out;
}

QStringList privilegeUpgrade(const QStringList &tables, const QStringList &dbaPrivileges)
{
    // The privilege tables already exist, so only DBA privileges added to systemPrivileges since
    // the file was written are granted.
    if (tables.contains(QLatin1String("veld_roles")))
        return builtinRoleGrants(dbaPrivileges);
    // An older file has no privilege tables: create them all, then turn each user's
    // comma-separated veld_users.roles into role grants.
    QStringList out = privilegeSchema();
    // Commas are added on both sides so LIKE matches whole entries: roles "CONNECT,DBA" becomes
    // ",CONNECT,DBA,", which matches '%,DBA,%', while "XDBA" would not match. Only SYS receives
    // admin option, and OR IGNORE skips a user who lists a role twice.
    for (const char *role : {"CONNECT", "RESOURCE", "DBA"})
        out << QStringLiteral("INSERT OR IGNORE INTO veld_role_privs SELECT username, '%1', "
                              "CASE WHEN username = 'SYS' THEN 'YES' ELSE 'NO' END FROM veld_users "
                              "WHERE ',' || roles || ',' LIKE '%,%1,%'")
                   .arg(QLatin1String(role));
    return out;
}

QStringList privilegeViews()
{
    const QString tabPrivs = QString::fromLatin1(kTabPrivsFrom);
    // Constant columns that these grants cannot vary, with TYPE taken from the object's catalogue
    // row.
    const QString tail = QStringLiteral("'NO' AS \"HIERARCHY\", 'NO' AS \"COMMON\", o.type AS \"TYPE\", "
                                        "'NO' AS \"INHERITED\"");
    const QString tabColumns = QStringLiteral("SELECT p.grantee AS \"GRANTEE\", o.owner AS \"OWNER\", o.name AS "
                                              "\"TABLE_NAME\", p.grantor AS \"GRANTOR\", p.privilege AS "
                                              "\"PRIVILEGE\", p.grantable AS \"GRANTABLE\", ") +
                               tail + tabPrivs;
    const QString common = QStringLiteral("'NO' AS \"COMMON\", 'NO' AS \"INHERITED\"");
    // DBA_TAB_PRIVS and USER_TAB_PRIVS share one select list; USER_ adds a filter for rows where
    // the session user is the grantee, grantor or owner.
    return {
        QStringLiteral("CREATE TEMP VIEW \"DBA_TAB_PRIVS\" AS ") + tabColumns,
        QStringLiteral("CREATE TEMP VIEW \"USER_TAB_PRIVS\" AS ") + tabColumns +
            QStringLiteral(" WHERE veld_user() IN (p.grantee, p.grantor, o.owner)"),
        QStringLiteral("CREATE TEMP VIEW \"ALL_TAB_PRIVS\" AS SELECT p.grantor AS \"GRANTOR\", p.grantee AS "
                       "\"GRANTEE\", o.owner AS \"TABLE_SCHEMA\", o.name AS \"TABLE_NAME\", p.privilege AS "
                       "\"PRIVILEGE\", p.grantable AS \"GRANTABLE\", ") +
            tail + tabPrivs + QStringLiteral(" WHERE veld_user() IN (p.grantor, o.owner) OR ") +
            sessionGrantee(QStringLiteral("p.grantee")),
        QStringLiteral("CREATE TEMP VIEW \"ROLE_TAB_PRIVS\" AS SELECT p.grantee AS \"ROLE\", o.owner AS \"OWNER\", "
                       "o.name AS \"TABLE_NAME\", NULL AS \"COLUMN_NAME\", p.privilege AS \"PRIVILEGE\", "
                       "p.grantable AS \"GRANTABLE\", ") +
            common + tabPrivs + QStringLiteral(" WHERE ") + sessionRole(QStringLiteral("p.grantee")),
        QStringLiteral("CREATE TEMP VIEW \"DBA_SYS_PRIVS\" AS SELECT grantee AS \"GRANTEE\", privilege AS "
                       "\"PRIVILEGE\", admin_option AS \"ADMIN_OPTION\", ") +
            common + QStringLiteral(" FROM veld_sys_privs"),
        QStringLiteral("CREATE TEMP VIEW \"USER_SYS_PRIVS\" AS SELECT grantee AS \"USERNAME\", privilege AS "
                       "\"PRIVILEGE\", admin_option AS \"ADMIN_OPTION\", ") +
            common + QStringLiteral(" FROM veld_sys_privs WHERE grantee IN (veld_user(), 'PUBLIC')"),
        QStringLiteral("CREATE TEMP VIEW \"ROLE_SYS_PRIVS\" AS SELECT grantee AS \"ROLE\", privilege AS "
                       "\"PRIVILEGE\", admin_option AS \"ADMIN_OPTION\", ") +
            common + QStringLiteral(" FROM veld_sys_privs WHERE ") + sessionRole(QStringLiteral("grantee")),
        QStringLiteral("CREATE TEMP VIEW \"DBA_ROLE_PRIVS\" AS SELECT grantee AS \"GRANTEE\", granted_role AS "
                       "\"GRANTED_ROLE\", admin_option AS \"ADMIN_OPTION\", 'NO' AS \"DELEGATE_OPTION\", "
                       "'YES' AS \"DEFAULT_ROLE\", ") +
            common + QStringLiteral(" FROM veld_role_privs"),
        QStringLiteral("CREATE TEMP VIEW \"USER_ROLE_PRIVS\" AS SELECT grantee AS \"USERNAME\", granted_role AS "
                       "\"GRANTED_ROLE\", admin_option AS \"ADMIN_OPTION\", 'NO' AS \"DELEGATE_OPTION\", "
                       "'YES' AS \"DEFAULT_ROLE\", 'NO' AS \"OS_GRANTED\", ") +
            common + QStringLiteral(" FROM veld_role_privs WHERE grantee IN (veld_user(), 'PUBLIC')"),
        QStringLiteral("CREATE TEMP VIEW \"DBA_ROLES\" AS SELECT role AS \"ROLE\", rowid AS \"ROLE_ID\", "
                       "'NO' AS \"PASSWORD_REQUIRED\", "
                       "'NONE' AS \"AUTHENTICATION_TYPE\", 'NO' AS \"COMMON\", oracle_maintained AS "
                       "\"ORACLE_MAINTAINED\", 'NO' AS \"INHERITED\", 'NO' AS \"IMPLICIT\", NULL AS "
                       "\"EXTERNAL_NAME\" FROM veld_roles"),
        QStringLiteral("CREATE TEMP VIEW \"SESSION_PRIVS\" AS SELECT value AS \"PRIVILEGE\" FROM "
                       "json_each(veld_session_privs())"),
        QStringLiteral("CREATE TEMP VIEW \"SESSION_ROLES\" AS SELECT value AS \"ROLE\" FROM "
                       "json_each(veld_session_roles())"),
    };
}

QStringList privilegeViewNames()
{
    // The names match privilegeViews one for one, in the same order; a view added there needs its
    // name added here.
    return {QStringLiteral("DBA_TAB_PRIVS"),  QStringLiteral("USER_TAB_PRIVS"), QStringLiteral("ALL_TAB_PRIVS"),
            QStringLiteral("ROLE_TAB_PRIVS"), QStringLiteral("DBA_SYS_PRIVS"),  QStringLiteral("USER_SYS_PRIVS"),
            QStringLiteral("ROLE_SYS_PRIVS"), QStringLiteral("DBA_ROLE_PRIVS"), QStringLiteral("USER_ROLE_PRIVS"),
            QStringLiteral("DBA_ROLES"),      QStringLiteral("SESSION_PRIVS"),  QStringLiteral("SESSION_ROLES")};
}

} // namespace veld::engine
