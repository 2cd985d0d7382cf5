// Statements the engine does not carry out are refused, never answered with a
// success that did nothing; LOCK TABLE checks its tables as Oracle does.

#include "EngineFixture.h"

#include "startup/DatabaseSession.h"

#include <map>
#include <memory>

using veld::Database;
using veld::DbError;
using veld::test::EngineFixture;

namespace
{

struct Case {
    const char *user;
    const char *sql;
    const char *expected; // the error's start; "" when the statement works
};

const char *const kDenied = "ORA-01031: insufficient privileges";
const char *const kMissing = "ORA-00942: table or view does not exist";

// NOBODY holds CREATE SESSION only, RDR also SELECT on TESTER.T, ANYU also
// SELECT ANY TABLE; TESTER is a DBA and owns T.
class UnsupportedStatements : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        execAll({"CREATE TABLE t (n NUMBER)", "INSERT INTO t VALUES (1)", "CREATE VIEW v AS SELECT n FROM t",
                 "CREATE USER nobody IDENTIFIED BY p", "GRANT CREATE SESSION TO nobody",
                 "CREATE USER rdr IDENTIFIED BY p", "GRANT CREATE SESSION TO rdr", "GRANT SELECT ON t TO rdr",
                 "CREATE USER anyu IDENTIFIED BY p", "GRANT CREATE SESSION, SELECT ANY TABLE TO anyu",
                 "CREATE ROLE clerk"});
    }

    QString run(const QString &user, const QString &sql)
    {
        try {
            if (user == QLatin1String("TESTER")) {
                db->DbExecuteSQL(sql);
            } else {
                std::unique_ptr<Database> &c = m_connections[user];
                if (!c)
                    c = connect(user, QStringLiteral("p"));
                c->DbExecuteSQL(sql);
            }
        } catch (const DbError &e) {
            return e.text();
        }
        return {};
    }

    std::map<QString, std::unique_ptr<Database>> m_connections;
};

#define NOT_SUPPORTED(what) "ORA-00900: " what " is not supported by the embedded engine"

const Case kCases[] = {
    // Without the privilege Oracle asks for, ORA-01031; with it, a plain refusal.
    Case{"NOBODY", "ALTER SYSTEM SET open_cursors = 500", kDenied},
    Case{"TESTER", "ALTER SYSTEM SET open_cursors = 500", NOT_SUPPORTED("ALTER SYSTEM")},
    Case{"NOBODY", "ALTER SYSTEM CHECKPOINT", kDenied},
    Case{"NOBODY", "ALTER DATABASE OPEN", kDenied},
    Case{"TESTER", "ALTER DATABASE DATAFILE 'x.dbf' RESIZE 10M", NOT_SUPPORTED("ALTER DATABASE")},
    Case{"NOBODY", "ALTER PROFILE DEFAULT LIMIT FAILED_LOGIN_ATTEMPTS 3", kDenied},
    Case{"TESTER", "ALTER PROFILE DEFAULT LIMIT FAILED_LOGIN_ATTEMPTS 3", NOT_SUPPORTED("ALTER PROFILE")},
    Case{"NOBODY", "ALTER ROLE dba NOT IDENTIFIED", kDenied},
    Case{"NOBODY", "ALTER ROLE clerk IDENTIFIED BY pw", kDenied},
    Case{"TESTER", "ALTER ROLE clerk NOT IDENTIFIED", NOT_SUPPORTED("ALTER ROLE")},
    Case{"NOBODY", "ALTER TABLESPACE users ADD DATAFILE 'u2.dbf'", kDenied},
    Case{"TESTER", "ALTER TABLESPACE users OFFLINE", NOT_SUPPORTED("ALTER TABLESPACE")},
    Case{"NOBODY", "CREATE TABLESPACE ts DATAFILE 'ts.dbf' SIZE 10M", kDenied},
    Case{"TESTER", "CREATE TABLESPACE ts DATAFILE 'ts.dbf' SIZE 10M", NOT_SUPPORTED("CREATE TABLESPACE")},
    Case{"NOBODY", "CREATE DIRECTORY d AS '/tmp'", kDenied},
    Case{"TESTER", "CREATE OR REPLACE DIRECTORY d AS '/tmp'", NOT_SUPPORTED("CREATE DIRECTORY")},
    Case{"NOBODY", "CREATE PROFILE p LIMIT SESSIONS_PER_USER 1", kDenied},
    Case{"TESTER", "CREATE PROFILE p LIMIT SESSIONS_PER_USER 1", NOT_SUPPORTED("CREATE PROFILE")},
    Case{"NOBODY", "DROP TABLESPACE users", kDenied},
    Case{"TESTER", "DROP DIRECTORY d", NOT_SUPPORTED("DROP DIRECTORY")},
    Case{"TESTER", "ALTER TABLE t READ ONLY", NOT_SUPPORTED("ALTER TABLE ... READ ONLY")},
    Case{"TESTER", "ALTER TABLE t READ WRITE", ""},
    Case{"NOBODY", "AUDIT SESSION", kDenied},
    Case{"TESTER", "NOAUDIT SELECT ON tester.t", NOT_SUPPORTED("NOAUDIT")},
    Case{"NOBODY", "ANALYZE TABLE tester.t COMPUTE STATISTICS", kDenied},
    Case{"TESTER", "ANALYZE TABLE t COMPUTE STATISTICS", NOT_SUPPORTED("ANALYZE")},
    Case{"NOBODY", "FLASHBACK TABLE tester.t TO TIMESTAMP SYSDATE - 1", kDenied},
    Case{"TESTER", "FLASHBACK TABLE t TO TIMESTAMP SYSDATE - 1", NOT_SUPPORTED("FLASHBACK TABLE")},
    // DROP removes a table at once: there is no recycle bin to empty or restore from.
    Case{"TESTER", "FLASHBACK TABLE t TO BEFORE DROP", "ORA-38305: object not in RECYCLE BIN"},
    Case{"TESTER", "PURGE TABLE t", "ORA-38307: object not in RECYCLE BIN"},
    Case{"NOBODY", "PURGE RECYCLEBIN", ""},
    Case{"NOBODY", "PURGE DBA_RECYCLEBIN", kDenied},
    // Session settings that would change answers are refused when not applied.
    Case{"NOBODY", "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'",
         NOT_SUPPORTED("ALTER SESSION SET NLS_NUMERIC_CHARACTERS")},
    Case{"NOBODY", "ALTER SESSION SET TIME_ZONE = '+09:00'", NOT_SUPPORTED("ALTER SESSION SET TIME_ZONE")},
    Case{"NOBODY", "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'", ""},
    // LOCK TABLE: the owner, an object privilege or LOCK ANY TABLE; a
    // table that is not visible does not exist.
    Case{"NOBODY", "LOCK TABLE tester.t IN EXCLUSIVE MODE", kMissing},
    Case{"NOBODY", "LOCK TABLE nowhere IN SHARE MODE NOWAIT", kMissing},
    Case{"ANYU", "LOCK TABLE tester.t IN SHARE MODE", kDenied},
    Case{"RDR", "LOCK TABLE tester.t IN ROW EXCLUSIVE MODE NOWAIT", ""},
    Case{"RDR", "LOCK TABLE tester.v IN SHARE MODE", kMissing},
    Case{"TESTER", "LOCK TABLE t, v IN SHARE ROW EXCLUSIVE MODE WAIT 5", ""},
    Case{"TESTER", "LOCK TABLE t IN SOME MODE", "ORA-01737"},
    Case{"TESTER", "LOCK TABLE t EXCLUSIVE MODE", "ORA-00905"},
};

// In order, each case as its user; a refused statement leaves the table and
// the users as they were.
TEST_F(UnsupportedStatements, GiveOraclesErrorAndChangeNothing)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.user) + ": " + c.sql);
        const QStringList before = rows("SELECT n FROM t") + rows("SELECT username FROM all_users ORDER BY 1");
        const QString error = run(QString::fromLatin1(c.user), QString::fromLatin1(c.sql));
        if (*c.expected == 0)
            EXPECT_EQ(error, QString());
        else
            EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.expected))) << error.toStdString();
        EXPECT_EQ(rows("SELECT n FROM t") + rows("SELECT username FROM all_users ORDER BY 1"), before);
    }
}

} // namespace
