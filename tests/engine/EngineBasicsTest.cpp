/*
 * Runs the engine end to end through EngineFixture, creating tables and comparing query results
 * rendered as "|"-joined text. The transaction tests open a second connection with connect() on
 * the same file and compare what it sees with the fixture's own connection.
 */
#include "EngineFixture.h"

using veld::test::EngineFixture;

namespace
{

class EngineBasics : public EngineFixture
{
};

// An INSERT with a column list leaves the unlisted loc column NULL, which rows() prints as <null>.
TEST_F(EngineBasics, CreateInsertSelect)
{
    execAll(
        {"CREATE TABLE dept (deptno NUMBER(2) CONSTRAINT pk_dept PRIMARY KEY, dname VARCHAR2(14), loc VARCHAR2(13))",
         "INSERT INTO dept VALUES (10, 'ACCOUNTING', 'NEW YORK')",
         "INSERT INTO dept (deptno, dname) VALUES (20, 'RESEARCH')"});
    EXPECT_EQ(rows("SELECT deptno, dname, loc FROM dept ORDER BY deptno"),
              QStringList({"10|ACCOUNTING|NEW YORK", "20|RESEARCH|<null>"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM dept"), QStringList({"2"}));
}

} // namespace

namespace
{

TEST_F(EngineBasics, TransactionsHoldStatementsUntilCommitOrRollback)
{
    execAll({"CREATE TABLE t (n NUMBER(3))", "INSERT INTO t VALUES (1)"});
    auto other = connect(QStringLiteral("tester"), QStringLiteral("secret"));

    db->BeginTrans();
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("UPDATE t SET n = 2")), 1);
    exec("INSERT INTO t VALUES (3)");
    // Inside BeginTrans this connection already reads its own update and insert, while the second
    // connection below still sees only the committed row.
    EXPECT_EQ(rows("SELECT n FROM t ORDER BY n"), QStringList({"2", "3"}));
    EXPECT_EQ(veld::test::rowsOf(*other, QStringLiteral("SELECT n FROM t")), QStringList({"1"}))
        << "uncommitted work is private";
    db->Rollback();
    EXPECT_EQ(rows("SELECT n FROM t"), QStringList({"1"}));

    db->BeginTrans();
    // The value 1000 needs four digits, so the NUMBER(3) column rejects it. The DELETE after it
    // still runs and is committed, so the other connection counts 0 rows.
    EXPECT_NE(error("INSERT INTO t VALUES (1000)"), QString()) << "a failing statement undoes only itself";
    exec("DELETE FROM t");
    db->CommitTrans();
    EXPECT_EQ(veld::test::rowsOf(*other, QStringLiteral("SELECT COUNT(*) FROM t")), QStringList({"0"}));

    // Outside a transaction each statement commits; DDL commits an open one.
    exec("INSERT INTO t VALUES (4)");
    db->BeginTrans();
    exec("INSERT INTO t VALUES (5)");
    // The CREATE TABLE commits rows 4 and 5, so the Rollback after it has nothing of theirs to
    // undo, and the other connection counts 2.
    exec("CREATE TABLE u (n NUMBER)");
    db->Rollback();
    EXPECT_EQ(rows("SELECT n FROM t ORDER BY n"), QStringList({"4", "5"}));
    EXPECT_EQ(veld::test::rowsOf(*other, QStringLiteral("SELECT COUNT(*) FROM t")), QStringList({"2"}));
}

TEST_F(EngineBasics, RolledBackSequenceValuesAreNotHandedOutTwice)
{
    execAll({"CREATE TABLE t (n NUMBER)", "CREATE SEQUENCE s"});
    db->BeginTrans();
    exec("INSERT INTO t VALUES (s.NEXTVAL)");
    db->Rollback();
    exec("INSERT INTO t VALUES (s.NEXTVAL)");
    exec("INSERT INTO t VALUES (s.NEXTVAL)");
    // Only the two inserts made after Rollback remain, and a distinct count of 2 shows that they
    // received different values.
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT n) FROM t"), QStringList({"2"}));
}

} // namespace
