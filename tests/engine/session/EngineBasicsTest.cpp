/*
 * Checks the engine's everyday behaviour through the shared fixture: creating tables and reading
 * rows back, DEFAULT ON NULL columns, the upgrade of a catalogue that lacks identity options,
 * transactions seen from a second connection, and sequence values drawn inside a rolled-back
 * transaction. The upgrade test closes the fixture's connection, edits the database file directly
 * through sqlite3 so it looks older, and then connects again, so it relies on the fixture's path
 * and connect.
 */
#include "EngineFixture.h"

#include <sqlite3.h>

using veld::test::EngineFixture;

namespace
{

class EngineBasics : public EngineFixture
{
};

TEST_F(EngineBasics, CreateInsertSelect)
{
    execAll(
        {"CREATE TABLE dept (deptno NUMBER(2) CONSTRAINT pk_dept PRIMARY KEY, dname VARCHAR2(14), loc VARCHAR2(13))",
         "INSERT INTO dept VALUES (10, 'ACCOUNTING', 'NEW YORK')",
         "INSERT INTO dept (deptno, dname) VALUES (20, 'RESEARCH')"});
    // The second insert leaves loc out, so that row reads back with "<null>" in its place.
    EXPECT_EQ(rows("SELECT deptno, dname, loc FROM dept ORDER BY deptno"),
              QStringList({"10|ACCOUNTING|NEW YORK", "20|RESEARCH|<null>"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM dept"), QStringList({"2"}));
}

// DEFAULT ON NULL fills an inserted NULL and makes the column NOT NULL.
TEST_F(EngineBasics, DefaultOnNullColumnIsNotNull)
{
    execAll({"CREATE TABLE t (id NUMBER, qty NUMBER DEFAULT ON NULL 0)", "INSERT INTO t VALUES (1, NULL)"});
    EXPECT_EQ(rows("SELECT qty FROM t"), QStringList({"0"}));
    EXPECT_EQ(rows("SELECT NULLABLE, DEFAULT_ON_NULL, DATA_DEFAULT FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'QTY'"),
              QStringList({"N|YES|0"}));
    // ORA-01407 is refused because DEFAULT ON NULL made the column NOT NULL; error is called a
    // second time only to print the text when the check fails.
    EXPECT_TRUE(error("UPDATE t SET qty = NULL").startsWith("ORA-01407"))
        << error("UPDATE t SET qty = NULL").toStdString();
}

// A file made before identity options were kept (no START WITH in its
// sequences, no identity view in its catalogue) is brought up to date when it
// is opened, and shows its identities with the default START WITH.
TEST_F(EngineBasics, OlderCatalogueIsUpgradedWhenOpened)
{
    exec("CREATE TABLE t (id NUMBER GENERATED ALWAYS AS IDENTITY (INCREMENT BY 5), x NUMBER)");
    // The connection is released before the raw edits, and a new one is made afterwards, so the
    // engine reads the edited file on its next logon.
    db.reset();
    sqlite3 *file = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &file), SQLITE_OK);
    // These edits drop the start_with column and the identity-columns entries, as a file from
    // before identity options would lack them; each must succeed or the test proves nothing.
    for (const char *sql : {"ALTER TABLE veld_sequences DROP COLUMN start_with",
                            "DELETE FROM veld_synonyms WHERE table_name LIKE '%TAB_IDENTITY_COLS'",
                            "DELETE FROM veld_objects WHERE name LIKE '%TAB_IDENTITY_COLS'"})
        EXPECT_EQ(sqlite3_exec(file, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(file);

    db = connect("tester", "secret");
    // SUBSTR keeps 30 characters, enough for both options: START WITH 1 is the default the upgrade
    // supplies, and INCREMENT BY 5 comes from the table's own definition.
    EXPECT_EQ(rows("SELECT COLUMN_NAME, GENERATION_TYPE, SUBSTR(IDENTITY_OPTIONS, 1, 30) FROM ALL_TAB_IDENTITY_COLS "
                   "WHERE TABLE_NAME = 'T'"),
              QStringList({"ID|ALWAYS|START WITH: 1, INCREMENT BY: 5"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OBJECT_NAME = 'USER_TAB_IDENTITY_COLS'"),
              QStringList({"2"}));
}

} // namespace

namespace
{

TEST_F(EngineBasics, TransactionsHoldStatementsUntilCommitOrRollback)
{
    execAll({"CREATE TABLE t (n NUMBER(3))", "INSERT INTO t VALUES (1)"});
    // A second session on the same file shows what other sessions see, so uncommitted changes must
    // stay out of its results.
    auto other = connect(QStringLiteral("tester"), QStringLiteral("secret"));

    db->BeginTrans();
    // DbExecuteSQL returns the number of rows changed: the single row inserted above.
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("UPDATE t SET n = 2")), 1);
    exec("INSERT INTO t VALUES (3)");
    EXPECT_EQ(rows("SELECT n FROM t ORDER BY n"), QStringList({"2", "3"}));
    EXPECT_EQ(veld::test::rowsOf(*other, QStringLiteral("SELECT n FROM t")), QStringList({"1"}))
        << "uncommitted work is private";
    db->Rollback();
    EXPECT_EQ(rows("SELECT n FROM t"), QStringList({"1"}));

    db->BeginTrans();
    // NUMBER(3) holds at most 999, so 1000 fails, but the transaction stays open and the DELETE
    // after it is committed.
    EXPECT_NE(error("INSERT INTO t VALUES (1000)"), QString()) << "a failing statement undoes only itself";
    exec("DELETE FROM t");
    db->CommitTrans();
    EXPECT_EQ(veld::test::rowsOf(*other, QStringLiteral("SELECT COUNT(*) FROM t")), QStringList({"0"}));

    // Outside a transaction each statement commits; DDL commits an open one.
    exec("INSERT INTO t VALUES (4)");
    db->BeginTrans();
    exec("INSERT INTO t VALUES (5)");
    exec("CREATE TABLE u (n NUMBER)");
    // The CREATE TABLE has already committed the insert of 5, so this rollback leaves both rows,
    // as the other session confirms.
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
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT n) FROM t"), QStringList({"2"}));
}

} // namespace
