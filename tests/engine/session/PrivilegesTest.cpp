#include "EngineFixture.h"

#include "engine/session/Engine.h"
#include "startup/DatabaseSession.h"

#include <sqlite3.h>

#include <map>
#include <memory>

using veld::Database;
using veld::DbError;
using veld::test::EngineFixture;

namespace
{

// A statement run as a user, and its rows joined by ";", "" for another
// statement that worked, or the error text.
struct Case {
    const char *user;
    const char *sql;
    const char *expected;
};

// Users of the cases: OWNR owns the tables (CONNECT, RESOURCE), RDR holds
// CONNECT and SELECT on OWNR.T, RL holds the role CLERK (INSERT and SELECT on
// OWNR.T), ANYU holds SELECT ANY TABLE; TESTER is a DBA.
class Privileges : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        execAll({"CREATE USER ownr IDENTIFIED BY p", "GRANT CONNECT, RESOURCE TO ownr",
                 "CREATE USER rdr IDENTIFIED BY p", "GRANT CONNECT TO rdr", "CREATE USER rl IDENTIFIED BY p",
                 "GRANT CONNECT TO rl", "CREATE USER anyu IDENTIFIED BY p", "GRANT CONNECT, SELECT ANY TABLE TO anyu",
                 "CREATE TABLE ownr.t (id NUMBER CONSTRAINT t_pk PRIMARY KEY, v VARCHAR2(10))",
                 "INSERT INTO ownr.t VALUES (1, 'a')", "CREATE TABLE ownr.hidden (x NUMBER)",
                 "CREATE TABLE ownr.pub (x NUMBER)", "CREATE SEQUENCE ownr.s",
                 "CREATE PUBLIC SYNONYM hid FOR ownr.hidden", "GRANT SELECT ON ownr.t TO rdr",
                 "GRANT SELECT ON ownr.pub TO PUBLIC", "CREATE ROLE clerk", "GRANT INSERT, SELECT ON ownr.t TO clerk",
                 "GRANT clerk TO rl"});
    }

    Database &as(const QString &user)
    {
        if (user == QLatin1String("TESTER"))
            return *db;
        std::unique_ptr<Database> &c = m_connections[user];
        if (!c)
            c = connect(user, QStringLiteral("p"));
        return *c;
    }

    // Rows joined by ";" for a query, "" for another statement that worked,
    // else the error text.
    QString run(const QString &user, const QString &sql)
    {
        try {
            if (sql.startsWith(QLatin1String("SELECT")))
                return veld::test::rowsOf(as(user), sql).join(u';');
            as(user).DbExecuteSQL(sql);
            return {};
        } catch (const DbError &e) {
            return e.text();
        }
    }

    // Runs the cases in order; a refused statement must leave OWNR.T as it was.
    template <size_t N>
    void runCases(const Case (&cases)[N])
    {
        for (const Case &c : cases) {
            const QString user = QString::fromLatin1(c.user);
            const QString sql = QString::fromLatin1(c.sql);
            SCOPED_TRACE(user.toStdString() + ": " + sql.toStdString());
            const QStringList before = rows("SELECT id || v FROM ownr.t ORDER BY id");
            EXPECT_EQ(run(user, sql), QString::fromLatin1(c.expected));
            if (QByteArray(c.expected).startsWith("ORA-")) {
                EXPECT_EQ(rows("SELECT id || v FROM ownr.t ORDER BY id"), before) << "a refused statement changed data";
            }
        }
    }

    std::map<QString, std::unique_ptr<Database>> m_connections;
};

const char *const kMissing = "ORA-00942: table or view does not exist";
const char *const kDenied = "ORA-01031: insufficient privileges";

// In order: later cases see what earlier ones granted.
const Case kCases[] = {
    // An object privilege allows exactly what it names.
    {"RDR", "SELECT v FROM ownr.t", "a"},
    {"RDR", "INSERT INTO ownr.t VALUES (2, 'b')", kDenied},
    {"RDR", "UPDATE ownr.t SET v = 'z'", kDenied},
    {"RDR", "DELETE FROM ownr.t", kDenied},
    {"RDR", "ALTER TABLE ownr.t ADD (w NUMBER)", kDenied},
    {"RDR", "CREATE INDEX ix ON ownr.t (v)", kDenied},
    // DROP and TRUNCATE need DROP ANY TABLE, whatever the object privileges.
    {"RDR", "DROP TABLE ownr.t", kDenied},
    {"RDR", "TRUNCATE TABLE ownr.t", kDenied},
    {"RDR", "COMMENT ON TABLE ownr.t IS 'x'", kDenied},
    // No privilege at all: the object is not there.
    {"RDR", "SELECT * FROM ownr.hidden", kMissing},
    {"RDR", "DROP TABLE ownr.hidden", kMissing},
    {"RDR", "INSERT INTO ownr.hidden VALUES (1)", kMissing},
    {"RDR", "SELECT * FROM hid", kMissing},
    {"RDR", "SELECT ownr.s.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist"},
    {"RDR", "SELECT COUNT(*) FROM ownr.pub", "0"},
    // A subquery is checked like the statement around it.
    {"RDR", "SELECT COUNT(*) FROM ownr.t WHERE id IN (SELECT x FROM ownr.hidden)", kMissing},
    // CONNECT makes no objects; the dictionary shows what may be seen.
    {"RDR", "CREATE TABLE mine (x NUMBER)", kDenied},
    {"RDR", "SELECT COUNT(*) FROM DBA_USERS", kMissing},
    {"RDR", "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'OWNR' ORDER BY 1", "PUB;T"},
    {"RDR", "SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'OWNR' AND TABLE_NAME = 'HIDDEN'", "0"},
    {"RDR", "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'OWNR' ORDER BY 1", "PUB;T;T_PK"},
    {"RDR", "SELECT OWNER || '.' || TABLE_NAME || ':' || PRIVILEGE FROM USER_TAB_PRIVS", "OWNR.T:SELECT"},
    {"RDR", "SELECT PRIVILEGE FROM SESSION_PRIVS", "CREATE SESSION"},
    {"RDR", "SELECT ROLE FROM SESSION_ROLES", "CONNECT"},
    {"RDR", "SELECT USERNAME || ':' || GRANTED_ROLE FROM USER_ROLE_PRIVS", "RDR:CONNECT"},
    {"RDR", "SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = 'OWNR'", "1"},
    {"RDR", "GRANT SELECT ON ownr.t TO rl", kDenied},
    {"RDR", "GRANT SELECT ON ownr.hidden TO rl", kMissing},
    {"RDR", "GRANT CREATE TABLE TO rl", kDenied},
    // Through a role.
    {"RL", "INSERT INTO ownr.t VALUES (3, 'c')", ""},
    {"RL", "SELECT id FROM ownr.t ORDER BY id", "1;3"},
    {"RL", "DELETE FROM ownr.t", kDenied},
    {"RL", "SELECT ROLE FROM SESSION_ROLES ORDER BY 1", "CLERK;CONNECT"},
    {"RL", "SELECT ROLE || ':' || PRIVILEGE FROM ROLE_TAB_PRIVS ORDER BY 1", "CLERK:INSERT;CLERK:SELECT"},
    // Through a system privilege.
    {"ANYU", "SELECT COUNT(*) FROM ownr.hidden", "0"},
    {"ANYU", "SELECT COUNT(*) FROM hid", "0"},
    {"ANYU", "INSERT INTO ownr.hidden VALUES (1)", kDenied},
    {"ANYU", "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'OWNR'", "3"},
    {"ANYU", "SELECT COUNT(*) FROM DBA_TABLES", kMissing},
    {"ANYU", "SELECT ownr.s.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist"},
    // RESOURCE: tables and sequences in one's own schema, not views, synonyms or other schemas.
    {"OWNR", "CREATE TABLE t2 (x NUMBER)", ""},
    {"OWNR", "CREATE VIEW v AS SELECT * FROM t", kDenied},
    {"OWNR", "CREATE SYNONYM sy FOR t", kDenied},
    {"OWNR", "CREATE TABLE rdr.x (a NUMBER)", kDenied},
    {"OWNR", "CREATE USER nobody IDENTIFIED BY p", kDenied},
    {"OWNR", "SELECT GRANTEE || ':' || PRIVILEGE FROM USER_TAB_PRIVS WHERE TABLE_NAME = 'T' ORDER BY 1",
     "CLERK:INSERT;CLERK:SELECT;RDR:SELECT"},
    // The owner grants; the grant shows in a session already open.
    {"RDR", "SELECT COUNT(*) FROM ownr.t2", kMissing},
    {"OWNR", "GRANT SELECT, INSERT ON t2 TO rdr WITH GRANT OPTION", ""},
    {"RDR", "INSERT INTO ownr.t2 VALUES (7)", ""},
    {"RDR", "SELECT x FROM ownr.t2", "7"},
    {"RDR", "GRANT SELECT ON ownr.t2 TO rl", ""},
    {"RL", "SELECT x FROM ownr.t2", "7"},
    {"RDR",
     "SELECT GRANTOR || '>' || GRANTEE || ':' || PRIVILEGE FROM ALL_TAB_PRIVS WHERE TABLE_NAME = 'T2' "
     "ORDER BY 1",
     "OWNR>RDR:INSERT;OWNR>RDR:SELECT;RDR>RL:SELECT"},
    // Only the grantor revokes; revoking cascades to grants made with the grant option.
    {"RL", "REVOKE SELECT ON ownr.t2 FROM rdr", "ORA-01927: cannot REVOKE privileges you did not grant"},
    {"OWNR", "REVOKE SELECT ON t2 FROM rdr", ""},
    {"RL", "SELECT x FROM ownr.t2", kMissing},
    {"RDR", "SELECT x FROM ownr.t2", kDenied},
    {"RDR", "INSERT INTO ownr.t2 VALUES (8)", ""},
    {"OWNR", "REVOKE ALL ON t2 FROM rdr", ""},
    {"RDR", "INSERT INTO ownr.t2 VALUES (9)", kMissing},
    // Grant errors.
    {"OWNR", "GRANT SELECT ON t TO ownr", "ORA-01749: you may not GRANT/REVOKE privileges to/from yourself"},
    {"OWNR", "GRANT SELECT ON t TO nobody", "ORA-01917: user or role 'NOBODY' does not exist"},
    {"OWNR", "GRANT EXECUTE ON t TO rdr", "ORA-02224: EXECUTE privilege not allowed for tables"},
    {"OWNR", "GRANT UPDATE ON s TO rdr", "ORA-02205: only SELECT and ALTER privileges are valid for sequences"},
    {"OWNR", "GRANT SELECT ON t TO clerk WITH GRANT OPTION", "ORA-01926: cannot GRANT to a role WITH GRANT OPTION"},
    {"TESTER", "GRANT nosuchrole TO rdr", "ORA-01919: role 'NOSUCHROLE' does not exist"},
    {"TESTER", "GRANT SELECT ANY THING TO rdr", "ORA-00990: missing or invalid privilege"},
    {"TESTER", "REVOKE CREATE TABLE FROM rdr", "ORA-01952: system privileges not granted to 'RDR'"},
    {"TESTER", "REVOKE clerk FROM rdr", "ORA-01951: ROLE 'CLERK' not granted to 'RDR'"},
    {"TESTER", "CREATE ROLE rdr", "ORA-01921: role name 'RDR' conflicts with another user or role name"},
    {"TESTER", "CREATE ROLE boss", ""},
    {"TESTER", "SELECT ROLE || ':' || ORACLE_MAINTAINED FROM DBA_ROLES ORDER BY 1",
     "BOSS:N;CLERK:N;CONNECT:Y;DBA:Y;RESOURCE:Y"},
    {"TESTER",
     "SELECT GRANTEE || ':' || PRIVILEGE FROM DBA_SYS_PRIVS WHERE GRANTEE IN ('CONNECT', 'RESOURCE') "
     "ORDER BY 1",
     "CONNECT:CREATE SESSION;RESOURCE:CREATE CLUSTER;RESOURCE:CREATE INDEXTYPE;RESOURCE:CREATE OPERATOR;"
     "RESOURCE:CREATE PROCEDURE;RESOURCE:CREATE SEQUENCE;RESOURCE:CREATE TABLE;RESOURCE:CREATE TRIGGER;"
     "RESOURCE:CREATE TYPE"},
    {"TESTER", "GRANT clerk TO boss", ""},
    {"TESTER", "GRANT boss TO clerk", "ORA-01934: circular role grant detected"},
    // A role held through a role; WITH ADMIN OPTION lets the holder pass a system privilege on.
    {"TESTER", "GRANT boss TO anyu", ""},
    {"ANYU", "INSERT INTO ownr.t VALUES (4, 'd')", ""},
    {"TESTER", "GRANT CREATE VIEW TO ownr WITH ADMIN OPTION", ""},
    {"OWNR", "CREATE VIEW v AS SELECT id FROM t", ""},
    {"OWNR", "GRANT CREATE VIEW TO rdr", ""},
    {"OWNR", "GRANT SELECT ON v TO rl", ""},
    {"RL", "SELECT COUNT(*) FROM ownr.v", "3"},
    // A revoked role and a dropped role take their privileges with them.
    {"TESTER", "REVOKE clerk FROM rl", ""},
    {"RL", "SELECT COUNT(*) FROM ownr.t", kMissing},
    {"RL", "SELECT COUNT(*) FROM ownr.v", "3"},
    {"TESTER", "DROP ROLE boss", ""},
    {"ANYU", "INSERT INTO ownr.t VALUES (5, 'e')", kDenied},
    // The DBA sees every grant; a dropped table takes its grants along.
    {"TESTER", "SELECT GRANTEE || ':' || PRIVILEGE FROM DBA_TAB_PRIVS WHERE OWNER = 'OWNR' ORDER BY 1",
     "CLERK:INSERT;CLERK:SELECT;PUBLIC:SELECT;RDR:SELECT;RL:SELECT"},
    {"OWNR", "DROP TABLE pub", ""},
    {"TESTER", "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE GRANTEE = 'PUBLIC'", "0"},
};

TEST_F(Privileges, EachPathAndError)
{
    runCases(kCases);
}

// UPD may change OWNR.T but not read it: an UPDATE or DELETE that reads the
// table's columns (WHERE, a SET value) needs SELECT as well.
const Case kReadingChanges[] = {
    {"TESTER", "CREATE USER upd IDENTIFIED BY p", ""},
    {"TESTER", "GRANT CONNECT TO upd", ""},
    {"OWNR", "GRANT UPDATE, DELETE ON t TO upd", ""},
    {"OWNR", "GRANT READ ON pub TO upd", ""},
    {"UPD", "UPDATE ownr.t SET v = 'b'", ""},
    {"UPD", "UPDATE ownr.t SET v = v || 'x'", kDenied},
    {"UPD", "UPDATE ownr.t SET v = 'c' WHERE id = 1", kDenied},
    {"UPD", "UPDATE ownr.t x SET v = 'c' WHERE x.id > 0", kDenied},
    {"UPD", "DELETE FROM ownr.t WHERE v = 'b'", kDenied},
    {"UPD", "DELETE FROM ownr.t WHERE id IN (SELECT x FROM ownr.pub)", kDenied},
    // A name the subquery's own table holds is not a read of the target.
    {"UPD", "DELETE FROM ownr.t WHERE EXISTS (SELECT 1 FROM ownr.pub WHERE x = 5)", ""},
    {"UPD", "DELETE FROM ownr.t WHERE 1 = 0", ""},
    // READ lets a user query, not search through a change.
    {"OWNR", "GRANT READ ON t TO upd", ""},
    {"UPD", "DELETE FROM ownr.t WHERE id = 1", kDenied},
    {"OWNR", "GRANT SELECT ON t TO upd", ""},
    {"UPD", "UPDATE ownr.t SET v = v || 'x' WHERE id = 1", ""},
    {"UPD", "SELECT v FROM ownr.t", "bx"},
    // SELECT ANY TABLE serves as well; the owner needs nothing.
    {"TESTER", "GRANT UPDATE ON ownr.t TO anyu", ""},
    {"ANYU", "UPDATE ownr.t SET v = 'y' WHERE id = 1", ""},
    {"OWNR", "DELETE FROM t WHERE v = 'nothing'", ""},
};

TEST_F(Privileges, ChangesThatReadTheirTableNeedSelect)
{
    runCases(kReadingChanges);
}

// A view reads its tables with what its owner was granted directly or
// through PUBLIC: a role's grants do not count. RL holds SELECT on OWNR.T
// through CLERK, RDR directly.
const Case kViewOwners[] = {
    {"TESTER", "GRANT CREATE VIEW TO rdr, rl", ""},
    {"RL", "SELECT COUNT(*) FROM ownr.t", "1"},
    {"RL", "CREATE VIEW rv AS SELECT id FROM ownr.t", kDenied},
    {"RL", "CREATE VIEW rv AS SELECT x FROM ownr.hidden", kMissing},
    {"RL", "CREATE VIEW rv AS SELECT x FROM ownr.pub", ""},
    {"RL", "SELECT COUNT(*) FROM rv", "0"},
    // Made anyway, the view is invalid until the grant is direct.
    {"RL", "CREATE FORCE VIEW fv AS SELECT id FROM ownr.t", ""},
    {"RL", "SELECT COUNT(*) FROM fv", "ORA-04063: view \"RL.FV\" has errors"},
    {"OWNR", "GRANT SELECT ON t TO rl", ""},
    {"RL", "SELECT COUNT(*) FROM fv", "1"},
    // A revoke breaks the view of the user who lost the grant.
    {"RDR", "CREATE VIEW dv AS SELECT id, v FROM ownr.t", ""},
    {"RDR", "SELECT v FROM dv", "a"},
    {"OWNR", "REVOKE SELECT ON t FROM rdr", ""},
    {"TESTER", "SELECT STATUS FROM DBA_OBJECTS WHERE OWNER = 'RDR' AND OBJECT_NAME = 'DV'", "INVALID"},
    {"RDR", "SELECT v FROM dv", "ORA-04063: view \"RDR.DV\" has errors"},
    {"TESTER", "GRANT clerk TO rdr", ""},
    {"RDR", "SELECT v FROM ownr.t", "a"},
    {"RDR", "SELECT v FROM dv", "ORA-04063: view \"RDR.DV\" has errors"},
    {"OWNR", "GRANT SELECT ON t TO rdr", ""},
    {"RDR", "SELECT v FROM dv", "a"},
    // Others may use a view only when its owner may pass on what it reads.
    {"RDR", "GRANT SELECT ON dv TO rl", "ORA-01720: grant option does not exist for 'OWNR.T'"},
    {"RL", "GRANT SELECT ON rv TO rdr", "ORA-01720: grant option does not exist for 'OWNR.PUB'"},
    {"OWNR", "GRANT SELECT ON t TO rdr WITH GRANT OPTION", ""},
    {"RDR", "GRANT SELECT ON dv TO rl", ""},
    {"RL", "SELECT v FROM rdr.dv", "a"},
    // The same for the dictionary: SELECT ANY DICTIONARY through a role.
    {"TESTER", "CREATE ROLE auditor", ""},
    {"TESTER", "GRANT SELECT ANY DICTIONARY TO auditor", ""},
    {"TESTER", "GRANT auditor TO rdr", ""},
    {"RDR", "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'RDR'", "1"},
    {"RDR", "CREATE VIEW du AS SELECT USERNAME FROM DBA_USERS", kDenied},
    // A DBA making a view in another schema makes it with the owner's grants.
    {"TESTER", "CREATE VIEW rdr.hv AS SELECT x FROM ownr.hidden", kMissing},
};

TEST_F(Privileges, ViewsReadWithTheirOwnersDirectGrants)
{
    runCases(kViewOwners);
}

// Replacing an object takes the privilege creating it takes; a trigger on
// another schema's table takes CREATE ANY TRIGGER.
const Case kReplacing[] = {
    {"TESTER", "CREATE VIEW ownr.ov AS SELECT id FROM ownr.t", ""},
    {"TESTER", "CREATE SYNONYM ownr.sy FOR ownr.t", ""},
    {"TESTER", "CREATE PROCEDURE ownr.pr AS BEGIN NULL; END;", ""},
    {"OWNR", "CREATE OR REPLACE VIEW ov AS SELECT v FROM t", kDenied},
    {"RDR", "CREATE OR REPLACE VIEW ownr.ov AS SELECT 1 AS x FROM DUAL", kDenied},
    {"TESTER", "SELECT COLUMN_NAME FROM DBA_TAB_COLUMNS WHERE OWNER = 'OWNR' AND TABLE_NAME = 'OV'", "ID"},
    {"OWNR", "CREATE OR REPLACE SYNONYM sy FOR pub", kDenied},
    {"RDR", "CREATE OR REPLACE SYNONYM ownr.sy FOR ownr.pub", kDenied},
    {"RDR", "CREATE OR REPLACE PUBLIC SYNONYM hid FOR ownr.pub", kDenied},
    {"TESTER", "SELECT TABLE_NAME FROM DBA_SYNONYMS WHERE SYNONYM_NAME IN ('SY', 'HID') ORDER BY 1", "HIDDEN;T"},
    {"RDR", "CREATE OR REPLACE PROCEDURE ownr.pr AS BEGIN NULL; END;", kDenied},
    {"OWNR", "CREATE OR REPLACE PROCEDURE pr AS BEGIN NULL; END;", ""},
    {"TESTER", "GRANT CREATE VIEW, CREATE SYNONYM TO ownr", ""},
    {"OWNR", "CREATE OR REPLACE VIEW ov AS SELECT v FROM t", ""},
    {"OWNR", "CREATE OR REPLACE SYNONYM sy FOR pub", ""},
    // Triggers.
    {"OWNR", "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN NULL; END;", ""},
    {"TESTER", "GRANT CREATE TRIGGER TO rdr", ""},
    {"RDR", "CREATE TRIGGER rtr BEFORE INSERT ON ownr.t FOR EACH ROW BEGIN NULL; END;", kDenied},
    {"RDR", "CREATE TRIGGER rtr BEFORE INSERT ON ownr.hidden FOR EACH ROW BEGIN NULL; END;", kMissing},
    {"RDR", "CREATE OR REPLACE TRIGGER ownr.tr BEFORE INSERT ON ownr.t FOR EACH ROW BEGIN NULL; END;", kDenied},
    {"TESTER", "SELECT COUNT(*) FROM DBA_TRIGGERS WHERE TABLE_OWNER = 'OWNR'", "1"},
    {"TESTER", "GRANT CREATE ANY TRIGGER TO rdr", ""},
    {"RDR", "CREATE TRIGGER rtr BEFORE INSERT ON ownr.t FOR EACH ROW BEGIN NULL; END;", ""},
    {"TESTER", "SELECT OWNER || '.' || TRIGGER_NAME FROM DBA_TRIGGERS WHERE TABLE_OWNER = 'OWNR' ORDER BY 1",
     "OWNR.TR;RDR.RTR"},
};

TEST_F(Privileges, ReplacingAndTriggersTakeTheirCreatePrivileges)
{
    runCases(kReplacing);
}

// Logging on takes CREATE SESSION, held directly or through a role.
TEST_F(Privileges, LogonNeedsCreateSession)
{
    exec("CREATE USER newbie IDENTIFIED BY p");
    try {
        connect(QStringLiteral("newbie"), QStringLiteral("p"));
        ADD_FAILURE() << "logged on without CREATE SESSION";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("ORA-01045: user NEWBIE lacks CREATE SESSION privilege; logon denied"));
    }
    try {
        connect(QStringLiteral("newbie"), QStringLiteral("wrong"));
        ADD_FAILURE() << "logged on with a wrong password";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 1017) << "a wrong password is reported first";
    }
    exec("GRANT CREATE SESSION TO newbie");
    EXPECT_NO_THROW(connect(QStringLiteral("newbie"), QStringLiteral("p")));
    exec("REVOKE CONNECT FROM rdr");
    EXPECT_THROW(connect(QStringLiteral("rdr"), QStringLiteral("p")), DbError);
}

// CONNECT in a script loaded into the file logs on as a logon does.
TEST_F(Privileges, ScriptConnectNeedsCreateSession)
{
    exec("CREATE USER newbie IDENTIFIED BY p");
    std::unique_ptr<veld::engine::Engine> sys = veld::engine::Engine::openAsSys(path);
    const struct {
        const char *script;
        const char *expected;
    } cases[] = {
        {"CONNECT newbie/p\nCREATE TABLE x (a NUMBER);\n",
         "ORA-01045: user NEWBIE lacks CREATE SESSION privilege; logon denied"},
        {"CONNECT nobody/p\n", "ORA-01017: invalid username/password; logon denied"},
        {"GRANT CONNECT TO newbie;\nCONNECT newbie/p\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        QString text;
        try {
            sys->runScript(QString::fromLatin1(c.script));
        } catch (const DbError &e) {
            text = e.text();
        }
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(sys->user(), QStringLiteral("NEWBIE"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = 'NEWBIE'"), QStringList({"0"}));
}

// Dropping a user removes the grants it held and the grants it made.
TEST_F(Privileges, DroppedUserTakesItsGrantsAlong)
{
    execAll({"GRANT SELECT ON ownr.t TO rl WITH GRANT OPTION"});
    run(QStringLiteral("RL"), QStringLiteral("GRANT SELECT ON ownr.t TO anyu"));
    m_connections.clear();
    exec("DROP USER rl CASCADE");
    EXPECT_EQ(rows("SELECT GRANTEE || ':' || GRANTOR FROM DBA_TAB_PRIVS WHERE 'RL' IN (GRANTEE, GRANTOR)"),
              QStringList());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'RL'"), QStringList({"0"}));
}

// A file made before privileges were kept keeps its users' roles.
TEST_F(Privileges, OlderFileKeepsItsRoles)
{
    m_connections.clear();
    db.reset();
    sqlite3 *file = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &file), SQLITE_OK);
    for (const char *sql :
         {"DROP TABLE veld_roles", "DROP TABLE veld_sys_privs", "DROP TABLE veld_role_privs",
          "DROP TABLE veld_tab_privs", "UPDATE veld_users SET roles = 'CONNECT,RESOURCE' WHERE username = 'OWNR'",
          "UPDATE veld_users SET roles = 'DBA' WHERE username = 'TESTER'",
          "UPDATE veld_users SET roles = '' WHERE username = 'RDR'"})
        EXPECT_EQ(sqlite3_exec(file, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(file);

    db = connect(QStringLiteral("tester"), QStringLiteral("secret"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = 'OWNR'"), QStringList({"3"}));
    auto ownr = connect(QStringLiteral("ownr"), QStringLiteral("p"));
    EXPECT_NO_THROW(ownr->DbExecuteSQL(QStringLiteral("CREATE TABLE t3 (x NUMBER)")));
    EXPECT_THROW(connect(QStringLiteral("rdr"), QStringLiteral("p")), DbError) << "RDR held no role";
}

} // namespace
