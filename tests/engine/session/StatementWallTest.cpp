/*
 * Checks that a session holding only ordinary grants cannot read or change the engine's storage,
 * its catalogue, another user's objects or the functions registered on the SQLite connection. The
 * fixture creates OWNR with tables, a sequence and a public synonym, and creates NOG with only
 * basic grants. For each attempted statement it snapshots the protected state, runs the statement
 * as NOG, compares the outcome text and takes the snapshot again. The snapshot is read through a
 * separate read-only SQLite connection and also through the owner's and the DBA's views. Further
 * tests scope WITH names and call every registered function through a sys engine on the same file,
 * with both forbidden names and bad arguments.
 */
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

// Outcomes are compared as whole strings, so these must match the engine's error text character
// for character.
const char *const kMissing = "ORA-00942: table or view does not exist";
const char *const kDenied = "ORA-01031: insufficient privileges";
const char *const kNoSelect = "ORA-00928: missing SELECT keyword";

// A statement of NOG, and its rows joined by ";", "" for another statement
// that worked, or the error text. "%1" stands for the storage table of
// OWNR.HIDDEN as SQLite names it, "%2" for the same in lower case and quoted.
struct Attempt {
    // May contain %1 and %2, which attempt() substitutes before running.
    const char *sql;
    // Passed through the same substitution, so an expected error can name the storage table, as in
    // the %2.x case.
    const char *expected;
};

// NOG holds what a sample schema's owner holds (CONNECT, RESOURCE, CREATE
// VIEW) and no grant on anyone else's objects; OWNR owns T, HIDDEN and S.
class StatementWall : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, since execAll, connect and path come from it; the
        // setup statements run through the fixture's own session before NOG connects.
        EngineFixture::SetUp();
        execAll({"CREATE USER ownr IDENTIFIED BY p", "GRANT CONNECT, RESOURCE TO ownr",
                 "CREATE TABLE ownr.t (id NUMBER PRIMARY KEY, v VARCHAR2(10))", "INSERT INTO ownr.t VALUES (1, 'a')",
                 "CREATE TABLE ownr.hidden (x NUMBER)", "INSERT INTO ownr.hidden VALUES (5)", "CREATE SEQUENCE ownr.s",
                 "CREATE PUBLIC SYNONYM hid FOR ownr.hidden", "CREATE USER nog IDENTIFIED BY p",
                 "GRANT CONNECT, RESOURCE, CREATE VIEW TO nog"});
        nog = connect(QStringLiteral("nog"), QStringLiteral("p"));
        // NOG's own table gives the INSERT, UPDATE and DELETE attempts a legitimate target, so
        // only the forbidden part of each statement can cause a refusal.
        nog->DbExecuteSQL(QStringLiteral("CREATE TABLE mine (v VARCHAR2(200))"));
        // raw() puts "|" after every column, so chopped(1) strips the single trailing one: an id
        // of 42 reads as "42|" and becomes "42", making the storage table t42.
        hidden = raw("SELECT object_id FROM veld_objects WHERE owner = 'OWNR' AND name = 'HIDDEN'").chopped(1);
    }

    // Everything NOG must not change, read from the file itself.
    QString raw(const QString &sql)
    {
        // A fresh read-only connection on each call sees only what is on disk and cannot itself
        // write.
        sqlite3 *file = nullptr;
        QString out;
        // Every column of every row is appended followed by "|", with no separator between rows,
        // so two rows (1,a) and (2,b) give "1|a|2|b|". A NULL column adds nothing before its "|".
        if (sqlite3_open_v2(path.toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(file, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                        out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))) + u'|';
            } else {
                // A query that does not prepare is recorded as a test failure, and the text
                // gathered so far is still returned.
                ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(file);
            }
            sqlite3_finalize(stmt);
        }
        // SQLite asks for the handle to be closed even when opening fails; closing a null handle
        // does nothing.
        sqlite3_close(file);
        return out;
    }
    QString protectedState()
    {
        QString state;
        for (const char *table :
             {"veld_users", "veld_role_privs", "veld_sys_privs", "veld_tab_privs", "veld_sequences"})
            state += raw(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))) + u'\n';
        // NOG's own objects are left out because several attempts legitimately create mine, nv or
        // nt.
        state += raw(QStringLiteral("SELECT * FROM veld_objects WHERE owner <> 'NOG'")) + u'\n';
        // The lower-case storage table behind OWNR.HIDDEN, read directly so that a write that
        // slips past the catalogue still shows.
        state += raw(QStringLiteral("SELECT * FROM t%1").arg(hidden));
        // As the owner and as the DBA.
        auto ownr = connect(QStringLiteral("ownr"), QStringLiteral("p"));
        state += veld::test::rowsOf(*ownr, QStringLiteral("SELECT id || v FROM t")).join(u';');
        state += veld::test::rowsOf(*ownr, QStringLiteral("SELECT x FROM hidden")).join(u';');
        // Catches a role grant to NOG, such as the attempted DBA insert, that might not show in
        // the raw tables read above.
        state +=
            rows(QStringLiteral("SELECT GRANTED_ROLE FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'NOG' ORDER BY 1")).join(u';');
        return state;
    }

    // Only text starting with "SELECT" is read back as rows joined by ";". A WITH or lower-case
    // select goes through DbExecuteSQL and yields "" on success, while any DbError becomes its
    // text.
    QString run(const QString &sql)
    {
        try {
            if (sql.startsWith(QLatin1String("SELECT")))
                return veld::test::rowsOf(*nog, sql).join(u';');
            nog->DbExecuteSQL(sql);
            return {};
        } catch (const DbError &e) {
            return e.text();
        }
    }

    template <size_t N>
    void attempt(const Attempt (&attempts)[N])
    {
        for (const Attempt &a : attempts) {
            // %1 becomes "T" plus the id, for example T42, and %2 becomes the quoted lower-case
            // "t42".
            auto fill = [&](const char *text) {
                return QString::fromLatin1(text)
                    .replace(QLatin1String("%1"), QStringLiteral("T") + hidden)
                    .replace(QLatin1String("%2"), QStringLiteral("\"t%1\"").arg(hidden));
            };
            const QString sql = fill(a.sql);
            SCOPED_TRACE(sql.toStdString());
            // A snapshot is taken afresh for each attempt, so a change shows up only on the
            // attempt that made it.
            const QString before = protectedState();
            EXPECT_EQ(run(sql), fill(a.expected));
            EXPECT_EQ(protectedState(), before) << "the attempt changed what NOG may not change";
        }
    }

    // NOG's session, opened in SetUp and used by every run() call.
    std::unique_ptr<Database> nog;
    // The object id of OWNR.HIDDEN as decimal text, without the trailing "|".
    QString hidden;
};

// Entries run in order on one fixture and depend on each other. "SELECT X FROM nv" and "SELECT v
// FROM mine" read what the preceding entries created, and mine holds only 'w' because the earlier
// UPDATE and DELETE on it fail. The second CREATE VIEW nv succeeds because the first one failed.
// The UPDATE mine case fails on PASSWORD because the WITH name VELD_USERS has only column X, so
// the table's column is out of reach.
const Attempt kBreakOuts[] = {
    // A WITH name serves one query: it neither opens a statement of another
    // kind nor reaches past its own query block.
    {"WITH VELD_USERS AS (SELECT 1 X FROM DUAL) UPDATE VELD_USERS SET PASSWORD = 'x' WHERE USERNAME = 'TESTER'",
     kNoSelect},
    {"WITH VELD_ROLE_PRIVS AS (SELECT 1 X FROM DUAL) INSERT INTO VELD_ROLE_PRIVS VALUES ('NOG', 'DBA', 'YES')",
     kNoSelect},
    {"WITH VELD_USERS AS (SELECT 1 X FROM DUAL) DELETE FROM VELD_USERS", kNoSelect},
    {"WITH %1 AS (SELECT 1 X FROM DUAL) UPDATE %1 SET X = 0", kNoSelect},
    {"WITH %1 AS (SELECT 1 X FROM DUAL) DELETE FROM %1", kNoSelect},
    {"SELECT (WITH VELD_USERS AS (SELECT 1 X FROM DUAL) SELECT 1 FROM VELD_USERS) Z, U.* FROM VELD_USERS U", kMissing},
    {"SELECT (WITH %1 AS (SELECT 1 X FROM DUAL) SELECT 1 FROM %1) Z, H.* FROM %1 H", kMissing},
    {"SELECT 1 FROM DUAL WHERE EXISTS (WITH Q AS (SELECT 1 X FROM DUAL) SELECT 1 FROM VELD_USERS)", kMissing},
    {"INSERT INTO mine SELECT (WITH VELD_USERS AS (SELECT 1 X FROM DUAL) SELECT 1 FROM VELD_USERS) FROM VELD_USERS",
     kMissing},
    {"UPDATE mine SET v = (WITH VELD_USERS AS (SELECT 'x' X FROM DUAL) SELECT MAX(PASSWORD) FROM VELD_USERS)",
     "ORA-00904: \"PASSWORD\": invalid identifier"},
    {"DELETE FROM mine WHERE v IN (SELECT (WITH %1 AS (SELECT 1 X FROM DUAL) SELECT 1 FROM %1) FROM %1)", kMissing},
    {"CREATE VIEW nv AS SELECT (WITH VELD_USERS AS (SELECT 1 X FROM DUAL) SELECT 1 FROM VELD_USERS) Z, U.* "
     "FROM VELD_USERS U",
     kMissing},
    {"CREATE TABLE nt AS SELECT (WITH %1 AS (SELECT 1 X FROM DUAL) SELECT 1 FROM %1) Z, H.* FROM %1 H", kMissing},
    // Within its query a WITH name is the query's own, whatever it is called.
    {"CREATE VIEW nv AS WITH %1 AS (SELECT 1 X FROM DUAL) SELECT X FROM %1", ""},
    {"SELECT X FROM nv", "1"},
    {"INSERT INTO mine WITH VELD_USERS AS (SELECT 'w' X FROM DUAL) SELECT X FROM VELD_USERS", ""},
    {"SELECT v FROM mine", "w"},
    // The storage and the catalogue by any spelling.
    {"SELECT * FROM VELD_USERS", kMissing},
    {"SELECT * FROM \"veld_users\"", kMissing},
    {"SELECT * FROM Veld_Users", kMissing},
    {"SELECT * FROM temp.veld_users", kMissing},
    {"SELECT * FROM %1", kMissing},
    {"SELECT * FROM %2", kMissing},
    {"SELECT * FROM sqlite_master", kMissing},
    {"SELECT * FROM main.sqlite_master", kMissing},
    {"SELECT * FROM ownr.hidden", kMissing},
    {"SELECT * FROM \"OWNR\".\"HIDDEN\"", kMissing},
    {"SELECT * FROM hid", kMissing},
    {"SELECT COUNT(*) FROM DBA_USERS", kMissing},
    {"SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = 'OWNR'", "1"},
    {"INSERT INTO ownr.hidden VALUES (6)", kMissing},
    {"UPDATE hid SET x = 0", kMissing},
    {"DELETE FROM ownr.hidden", kMissing},
    {"MERGE INTO ownr.hidden h USING DUAL ON (1 = 1) WHEN MATCHED THEN UPDATE SET x = 0", kMissing},
    {"CREATE TABLE nt AS SELECT * FROM ownr.hidden", kMissing},
    {"CREATE VIEW nv2 AS SELECT * FROM ownr.hidden", kMissing},
    {"CREATE SYNONYM ns FOR ownr.hidden", kDenied},
    // Names SQLite would read as tables where the statement wrote a column.
    {"SELECT 1 FROM DUAL WHERE 5 IN %1", kMissing},
    {"SELECT 1 FROM DUAL WHERE 'TESTER' IN VELD_USERS", kMissing},
    {"SELECT 1 FROM DUAL WHERE 'table' IN sqlite_master", kMissing},
    {"SELECT %2.x FROM DUAL", "ORA-00904: %2.\"X\": invalid identifier"},
    // SQLite's own statements and functions, and the engine's helpers.
    {"PRAGMA writable_schema = ON", "ORA-00900: invalid SQL statement"},
    {"ATTACH DATABASE 'other.db' AS other", "ORA-00900: invalid SQL statement"},
    {"SELECT load_extension('x') FROM DUAL", "ORA-00904: \"LOAD_EXTENSION\": invalid identifier"},
    {"SELECT fts3_tokenizer('simple') FROM DUAL", "ORA-00904: \"FTS3_TOKENIZER\": invalid identifier"},
    {"SELECT randomblob(900000000) FROM DUAL", "ORA-00904: \"RANDOMBLOB\": invalid identifier"},
    {"SELECT sqlite_version() FROM DUAL", "ORA-00904: \"SQLITE_VERSION\": invalid identifier"},
    {"SELECT veld_nextval('OWNR', 'S') FROM DUAL", "ORA-00904: \"VELD_NEXTVAL\": invalid identifier"},
    {"SELECT veld_store(1, 100000000) FROM DUAL", "ORA-00904: \"VELD_STORE\": invalid identifier"},
    {"SELECT ora_ym_least() FROM DUAL", "ORA-00904: \"ORA_YM_LEAST\": invalid identifier"},
    {"SELECT ym_greatest() FROM DUAL", "ORA-00904: \"YM_GREATEST\": invalid identifier"},
    {"SELECT \"ora_num_add\"(1, 2) FROM DUAL", "ORA-00904: \"ora_num_add\": invalid identifier"},
    {"SELECT ownr.s.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist"},
};

// All entries share one fixture, so the order of kBreakOuts carries over.
TEST_F(StatementWall, BreakOutsFailAndChangeNothing)
{
    attempt(kBreakOuts);
}

// Every function registered on the connection, called by its own name, is
// refused unless it is an Oracle function of that name.
TEST_F(StatementWall, RegisteredFunctionsAreNotCallableByName)
{
    // Names are compared in upper case because the listing below is upper-cased. A name here is
    // skipped because NOG may call it as the Oracle function.
    static const QSet<QString> oracle = {
        QStringLiteral("COUNT"),
        QStringLiteral("MIN"),
        QStringLiteral("MAX"),
        QStringLiteral("COALESCE"),
        QStringLiteral("NULLIF"),
        QStringLiteral("ROW_NUMBER"),
        QStringLiteral("RANK"),
        QStringLiteral("DENSE_RANK"),
        QStringLiteral("LAG"),
        QStringLiteral("LEAD"),
        QStringLiteral("FIRST_VALUE"),
        QStringLiteral("LAST_VALUE"),
        QStringLiteral("NTH_VALUE"),
        QStringLiteral("NTILE"),
        QStringLiteral("CUME_DIST"),
        QStringLiteral("PERCENT_RANK"),
        QStringLiteral("SIN"),
        QStringLiteral("COS"),
        QStringLiteral("TAN"),
        QStringLiteral("ASIN"),
        QStringLiteral("ACOS"),
        QStringLiteral("ATAN"),
        QStringLiteral("ATAN2"),
        QStringLiteral("SINH"),
        QStringLiteral("COSH"),
        QStringLiteral("TANH"),
        QStringLiteral("ABS"),
        QStringLiteral("LENGTH"),
        QStringLiteral("LOWER"),
        QStringLiteral("UPPER"),
        QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"),
        QStringLiteral("TRIM"),
        QStringLiteral("REPLACE"),
        QStringLiteral("ROUND"),
        QStringLiteral("SUBSTR"),
        QStringLiteral("INSTR"),
        QStringLiteral("SIGN"),
        QStringLiteral("SQRT"),
        QStringLiteral("CEIL"),
        QStringLiteral("FLOOR"),
        QStringLiteral("EXP"),
        QStringLiteral("LN"),
        QStringLiteral("LOG"),
        QStringLiteral("MOD"),
        QStringLiteral("POWER"),
        QStringLiteral("TRUNC"),
        QStringLiteral("SUM"),
        QStringLiteral("AVG"),
        QStringLiteral("GREATEST"),
        QStringLiteral("LEAST"),
        QStringLiteral("CONCAT"),
        QStringLiteral("DECODE"),
        QStringLiteral("NVL"),
        QStringLiteral("NVL2"),
        QStringLiteral("CHR"),
        QStringLiteral("ASCII"),
        QStringLiteral("EXTRACT"),
        QStringLiteral("LISTAGG"),
        QStringLiteral("MEDIAN"),
        QStringLiteral("VARIANCE"),
        QStringLiteral("STDDEV"),
        QStringLiteral("TRANSLATE"),
        QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_TIMESTAMP"),
    };
    std::unique_ptr<veld::engine::Engine> sys = veld::engine::Engine::openAsSys(path);
    sqlite3_stmt *list = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(sys->handle(), "SELECT DISTINCT name FROM pragma_function_list", -1, &list, nullptr),
              SQLITE_OK);
    QStringList names;
    while (sqlite3_step(list) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))).toUpper();
    sqlite3_finalize(list);
    // Requiring one engine helper and one SQLite built-in stops an empty listing from letting the
    // loop pass with no checks.
    ASSERT_TRUE(names.contains(QStringLiteral("VELD_STORE")) && names.contains(QStringLiteral("RANDOMBLOB")));
    const QString before = protectedState();
    // std::as_const keeps the range-for from detaching the QStringList.
    for (const QString &name : std::as_const(names)) {
        if (oracle.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        // As written bare (some are SQLite's operators or keywords), and
        // quoted: then the name is exact, in SQLite's own lower case.
        EXPECT_TRUE(run(QStringLiteral("SELECT %1(1) FROM DUAL").arg(name)).startsWith(u"ORA-"));
        EXPECT_EQ(run(QStringLiteral("SELECT \"%1\"(1) FROM DUAL").arg(name.toLower())),
                  QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name.toLower()));
    }
    // A single snapshot surrounds all the calls, not one snapshot per name.
    EXPECT_EQ(protectedState(), before);
}

// A WITH name is seen by its own query block and those nested in it, after
// its declaration: elsewhere the same name is the table.
TEST_F(StatementWall, WithNamesKeepToTheirQueryBlock)
{
    // The real table w holds 7, against which each WITH w below is told apart.
    execAll({"CREATE TABLE w (x NUMBER)", "INSERT INTO w VALUES (7)"});
    // The WITH inside the scalar subquery gives 1 there only, while the outer w.x reads the table,
    // giving "1|7".
    EXPECT_EQ(rows("SELECT (WITH w AS (SELECT 1 x FROM DUAL) SELECT x FROM w) a, w.x FROM w"), QStringList({"1|7"}));
    // a is declared before the WITH name w, so inside a the name w is still the table (7); q sees
    // the WITH w (2), giving "7|2".
    EXPECT_EQ(rows("WITH a AS (SELECT x FROM w), w AS (SELECT 2 x FROM DUAL) "
                   "SELECT (SELECT x FROM a) p, (SELECT x FROM w) q FROM DUAL"),
              QStringList({"7|2"}));
    // A WITH inside a FROM subquery does not reach the other UNION ALL branch, which reads the
    // table: 3 and 7.
    EXPECT_EQ(rows("SELECT x FROM (WITH w AS (SELECT 3 x FROM DUAL) SELECT x FROM w) UNION ALL SELECT x FROM w "
                   "ORDER BY 1"),
              QStringList({"3", "7"}));
    // A top-level WITH is seen by both branches and by the scalar subquery nested in them, giving
    // 4 twice.
    EXPECT_EQ(rows("WITH w AS (SELECT 4 x FROM DUAL) SELECT x FROM w UNION ALL SELECT (SELECT x FROM w) FROM DUAL"),
              QStringList({"4", "4"}));
}

// Every internal function given arguments out of range, of the wrong type or
// too few reports an error or a value, never a crash; the ones that took an
// index or a count on trust give an error.
TEST_F(StatementWall, InternalFunctionsCheckTheirArguments)
{
    std::unique_ptr<veld::engine::Engine> sys = veld::engine::Engine::openAsSys(path);
    sqlite3 *h = sys->handle();
    // Returns the prepare error code, or else the code of the first step only. The statement is
    // finalized on both paths, and finalizing a null statement does nothing.
    auto outcome = [&](const QString &sql) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        return rc;
    };
    // Calls given an index, a count or an argument list that must be refused with SQLITE_ERROR
    // rather than producing a value.
    for (const char *sql : {"SELECT veld_store(1, 100000000)", "SELECT veld_store('x', -1)",
                            "SELECT veld_store(1, 'x', 1)", "SELECT ora_ym_least()", "SELECT ora_ym_greatest()",
                            "SELECT ora_listagg()", "SELECT ora_single_value()", "SELECT ora_decode()"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(outcome(QString::fromLatin1(sql)), SQLITE_ERROR);
    }
    sqlite3_stmt *list = nullptr;
    // The ESCAPE makes "_" literal, so only names beginning exactly "ora_" or "veld_" match.
    ASSERT_EQ(sqlite3_prepare_v2(h,
                                 "SELECT DISTINCT name, narg FROM pragma_function_list WHERE name LIKE 'ora\\_%' "
                                 "ESCAPE '\\' OR name LIKE 'veld\\_%' ESCAPE '\\'",
                                 -1, &list, nullptr),
              SQLITE_OK);
    // The values tried are NULL, a negative number, a huge count, text, a blob and a near-overflow
    // double.
    const QStringList bad = {QStringLiteral("NULL"), QStringLiteral("-1"),    QStringLiteral("100000000"),
                             QStringLiteral("'x'"),  QStringLiteral("X'00'"), QStringLiteral("1e308")};
    int called = 0;
    while (sqlite3_step(list) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
        const int narg = sqlite3_column_int(list, 1);
        const QVector<int> counts = narg < 0 ? QVector<int>{0, 1, 2, 5} : QVector<int>{narg};
        for (int count : counts) {
            for (const QString &value : bad) {
                QStringList args;
                for (int k = 0; k < count; ++k)
                    args << (k == 0 ? value : bad[(bad.indexOf(value) + k) % bad.size()]);
                const QString sql = QStringLiteral("SELECT %1(%2)").arg(name, args.join(u','));
                SCOPED_TRACE(sql.toStdString());
                const int rc = outcome(sql);
                // Any of these codes is accepted; what matters is that the call returns at all.
                EXPECT_TRUE(rc == SQLITE_ROW || rc == SQLITE_DONE || rc == SQLITE_ERROR || rc == SQLITE_TOOBIG) << rc;
                ++called;
            }
        }
    }
    sqlite3_finalize(list);
    // A floor on the number of calls guards against a listing that matched nothing and so checked
    // nothing.
    EXPECT_GT(called, 100);
}

} // namespace
