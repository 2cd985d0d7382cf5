/*
 * Checks that statements the engine refuses report the Oracle error naming the offending object
 * and leave data and schema as they were. queryError runs a statement through veld::test::rowsOf
 * and turns a DbError into its text, returning an empty string on success. The parameterised
 * SchemaRefusal fixture builds ITEM and BAG, takes a state() snapshot of rows, constraints and
 * columns before and after each refused statement, and requires the two snapshots to be equal. The
 * remaining tests use the plain EngineFixture: enabling keys over duplicates, adding mandatory
 * columns, naming unique-index violations, invalid dates, view validity after column changes, and
 * NEXTVAL used several times in one row.
 */
#include "EngineFixture.h"

using veld::test::EngineFixture;

namespace
{

// Reads the statement as a query through rowsOf and returns the DbError text. Any other exception
// propagates to the test.
QString queryError(veld::Database &db, const QString &sql)
{
    try {
        veld::test::rowsOf(db, sql);
    } catch (const veld::DbError &e) {
        return e.text();
    }
    // An empty QString, matching the "" that the cases expect when the query succeeds.
    return {};
}

// A statement that must be refused, together with the exact error it must give.
struct RefusalCase {
    const char *sql;
    const char *error;
};

// ITEM(id, code, name, qty) with a primary key, a unique index on code and two
// rows that share a quantity; BAG(n) without keys holds a duplicate.
class SchemaRefusal : public EngineFixture, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // 'anchor' has six characters, so shortening NAME to VARCHAR2(5) must fail, while 'bolt'
        // alone would fit.
        execAll({"CREATE TABLE item (id NUMBER(6) CONSTRAINT item_pk PRIMARY KEY, code VARCHAR2(10), name "
                 "VARCHAR2(20), qty NUMBER)",
                 "CREATE UNIQUE INDEX item_code_ux ON item (code)", "CREATE INDEX item_name_ix ON item (name)",
                 "CREATE TABLE bag (n NUMBER)", "INSERT INTO item VALUES (1, 'A', 'anchor', 5)",
                 "INSERT INTO item VALUES (2, 'B', 'bolt', 5)", "INSERT INTO bag VALUES (7)",
                 "INSERT INTO bag VALUES (7)"});
    }
    // Item rows, bag rows, every constraint and every column with its type and length,
    // concatenated in a fixed order. Two snapshots compare equal only if none of these changed.
    QStringList state()
    {
        QStringList s = rows("SELECT id, code, name, qty FROM item ORDER BY id");
        // BAG has no ORDER BY, and none is needed because both of its rows are 7.
        s << rows("SELECT n FROM bag");
        s << rows("SELECT table_name, constraint_name, constraint_type FROM user_constraints ORDER BY 2");
        s << rows("SELECT table_name, column_name, data_type, data_length FROM user_tab_columns ORDER BY 1, 2");
        return s;
    }
};

TEST_P(SchemaRefusal, NamesTheObjectAndChangesNothing)
{
    const RefusalCase &c = GetParam();
    const QStringList before = state();
    EXPECT_EQ(error(QString::fromUtf8(c.sql)), QString::fromUtf8(c.error)) << c.sql;
    // A refused statement must leave data and dictionary exactly as before, including any
    // constraint or column it tried to add.
    EXPECT_EQ(state(), before) << c.sql;
}

// Adding a PRIMARY KEY column to the non-empty BAG counts as a mandatory column, because a primary
// key implies NOT NULL. In the last case the invalid date is refused before anything is written.
INSTANTIATE_TEST_SUITE_P(
    Engine, SchemaRefusal,
    ::testing::Values(RefusalCase{"INSERT INTO item VALUES (3, 'A', 'axe', 1)",
                                  "ORA-00001: unique constraint (TESTER.ITEM_CODE_UX) violated"},
                      RefusalCase{"UPDATE item SET code = 'B' WHERE id = 1",
                                  "ORA-00001: unique constraint (TESTER.ITEM_CODE_UX) violated"},
                      RefusalCase{"INSERT INTO item VALUES (2, 'C', 'cog', 1)",
                                  "ORA-00001: unique constraint (TESTER.ITEM_PK) violated"},
                      RefusalCase{"ALTER TABLE item ADD CONSTRAINT item_qty_uk UNIQUE (qty)",
                                  "ORA-02299: cannot validate (TESTER.ITEM_QTY_UK) - duplicate keys found"},
                      RefusalCase{"ALTER TABLE bag ADD CONSTRAINT bag_uk UNIQUE (n)",
                                  "ORA-02299: cannot validate (TESTER.BAG_UK) - duplicate keys found"},
                      RefusalCase{"ALTER TABLE bag ADD CONSTRAINT bag_pk PRIMARY KEY (n)",
                                  "ORA-02437: cannot validate (TESTER.BAG_PK) - primary key violated"},
                      RefusalCase{"ALTER TABLE item MODIFY name VARCHAR2(5)",
                                  "ORA-01441: cannot decrease column length because some value is too big"},
                      RefusalCase{"ALTER TABLE item ADD extra NUMBER NOT NULL",
                                  "ORA-01758: table must be empty to add mandatory (NOT NULL) column"},
                      RefusalCase{
                          "ALTER TABLE item ADD (extra NUMBER, CONSTRAINT item_extra_nn CHECK (extra IS NOT NULL))",
                          "ORA-02293: cannot validate (TESTER.ITEM_EXTRA_NN) - check constraint violated"},
                      RefusalCase{"ALTER TABLE bag ADD id NUMBER(5) PRIMARY KEY",
                                  "ORA-01758: table must be empty to add mandatory (NOT NULL) column"},
                      RefusalCase{"INSERT INTO item (id, name) VALUES (3, TO_DATE('2023-02-30', 'YYYY-MM-DD'))",
                                  "ORA-01839: date not valid for month specified"}));

// The constraint is created DISABLE over the duplicate a = 1, which the table accepts.
TEST_F(EngineFixture, KeysEnabledOverDuplicatesAreRefused)
{
    execAll({"CREATE TABLE t (a NUMBER, b NUMBER)", "INSERT INTO t VALUES (1, 1)", "INSERT INTO t VALUES (1, 2)",
             "ALTER TABLE t ADD CONSTRAINT t_uk UNIQUE (a) DISABLE"});
    EXPECT_EQ(error("ALTER TABLE t ENABLE CONSTRAINT t_uk"),
              "ORA-02299: cannot validate (TESTER.T_UK) - duplicate keys found");
    // After the failed ENABLE, the status must still read DISABLED.
    EXPECT_EQ(rows("SELECT status FROM user_constraints WHERE constraint_name = 'T_UK'"), QStringList({"DISABLED"}));
}

// B can be NOT NULL because t is empty when it is added. C is accepted on a non-empty table
// because DEFAULT 0 supplies its value. D can shrink to one character because every value in it is
// NULL.
TEST_F(EngineFixture, MandatoryColumnsNeedAValueForExistingRows)
{
    execAll({"CREATE TABLE t (a NUMBER)", "ALTER TABLE t ADD b NUMBER NOT NULL", "INSERT INTO t VALUES (1, 2)",
             "ALTER TABLE t ADD c NUMBER DEFAULT 0 NOT NULL", "ALTER TABLE t ADD d VARCHAR2(3)",
             "ALTER TABLE t MODIFY d VARCHAR2(1)"});
    EXPECT_EQ(rows("SELECT a, b, c, d FROM t"), QStringList({"1|2|0|<null>"}));
}

// Each violation is named by its own index, including the expression index. The row (0, 2, 2)
// gives a + c = 0 + 2 = 2, the same as 1 + 1 in the existing row.
TEST_F(EngineFixture, UniqueIndexesAreNamedByTheirColumns)
{
    execAll({"CREATE TABLE t (a NUMBER, b NUMBER, c NUMBER)", "CREATE UNIQUE INDEX t_a_ux ON t (a)",
             "CREATE UNIQUE INDEX t_bc_ux ON t (b, c)", "CREATE UNIQUE INDEX t_expr_ux ON t (a + c)",
             "INSERT INTO t VALUES (1, 1, 1)"});
    EXPECT_EQ(error("INSERT INTO t VALUES (1, 2, 2)"), "ORA-00001: unique constraint (TESTER.T_A_UX) violated");
    EXPECT_EQ(error("INSERT INTO t VALUES (2, 1, 1)"), "ORA-00001: unique constraint (TESTER.T_BC_UX) violated");
    EXPECT_EQ(error("INSERT INTO t VALUES (0, 2, 2)"), "ORA-00001: unique constraint (TESTER.T_EXPR_UX) violated");
    EXPECT_EQ(rows("SELECT a, b, c FROM t"), QStringList({"1|1|1"}));
}

// TO_DATE with a day past the month's end gives ORA-01839, and with a day above 31 gives
// ORA-01847. DATE and TIMESTAMP literals give ORA-01847 for any impossible day. 2023 is not a leap
// year, while 2024-02-29 is accepted.
TEST_F(EngineFixture, InvalidDaysOfMonthAreRefused)
{
    const struct {
        const char *sql;
        const char *error;
    } cases[] = {
        {"SELECT TO_DATE('2023-02-30', 'YYYY-MM-DD') FROM dual", "ORA-01839: date not valid for month specified"},
        {"SELECT TO_DATE('2023-04-31', 'YYYY-MM-DD') FROM dual", "ORA-01839: date not valid for month specified"},
        {"SELECT TO_DATE('2023-01-32', 'YYYY-MM-DD') FROM dual",
         "ORA-01847: day of month must be between 1 and last day of month"},
        {"SELECT DATE '2023-02-30' FROM dual", "ORA-01847: day of month must be between 1 and last day of month"},
        {"SELECT TIMESTAMP '2023-02-29 10:00:00' FROM dual",
         "ORA-01847: day of month must be between 1 and last day of month"},
        {"SELECT DATE '2023-13-01' FROM dual", "ORA-01843: not a valid month"},
        {"SELECT DATE '2023/01/01' FROM dual", "ORA-01861: literal does not match format string"},
        {"SELECT TO_CHAR(DATE '2024-02-29', 'YYYY-MM-DD') FROM dual", ""},
        {"SELECT TO_CHAR(TO_DATE('2024-02-29', 'YYYY-MM-DD'), 'YYYY-MM-DD') FROM dual", ""},
    };
    // queryError returns "" for the two valid dates, matching their empty expectations.
    for (const auto &c : cases)
        EXPECT_EQ(queryError(*db, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error)) << c.sql;
}

TEST_F(EngineFixture, ViewOverADroppedColumnBecomesInvalid)
{
    execAll({"CREATE TABLE t (a NUMBER, b NUMBER)", "INSERT INTO t VALUES (1, 2)",
             "CREATE VIEW v_ab AS SELECT a, b FROM t", "CREATE VIEW v_a AS SELECT a FROM t",
             "CREATE VIEW v_over AS SELECT * FROM v_ab"});
    const QString status = "SELECT object_name, status FROM all_objects WHERE owner = 'TESTER' AND object_type = "
                           "'VIEW' ORDER BY 1";
    EXPECT_EQ(rows(status), QStringList({"V_A|VALID", "V_AB|VALID", "V_OVER|VALID"}));

    exec("ALTER TABLE t DROP COLUMN b");
    // V_OVER selects from V_AB, so it becomes INVALID along with it, while V_A never used b and
    // stays VALID.
    EXPECT_EQ(rows(status), QStringList({"V_A|VALID", "V_AB|INVALID", "V_OVER|INVALID"}));
    EXPECT_EQ(queryError(*db, "SELECT * FROM v_ab"), "ORA-04063: view \"TESTER.V_AB\" has errors");
    EXPECT_EQ(queryError(*db, "SELECT * FROM v_over"), "ORA-04063: view \"TESTER.V_OVER\" has errors");
    EXPECT_EQ(rows("SELECT a FROM v_a"), QStringList({"1"}));

    // The column back, the views compile again.
    exec("ALTER TABLE t ADD b NUMBER");
    EXPECT_EQ(rows(status), QStringList({"V_A|VALID", "V_AB|VALID", "V_OVER|VALID"}));
    EXPECT_EQ(rows("SELECT a, b FROM v_over"), QStringList({"1|<null>"}));

    exec("DROP TABLE t");
    // Dropping the table invalidates every view that depends on it, directly or through another
    // view.
    EXPECT_EQ(rows(status), QStringList({"V_A|INVALID", "V_AB|INVALID", "V_OVER|INVALID"}));
    EXPECT_EQ(queryError(*db, "SELECT * FROM v_a"), "ORA-04063: view \"TESTER.V_A\" has errors");
}

TEST_F(EngineFixture, NextvalWrittenTwiceGivesOneValuePerRow)
{
    execAll({"CREATE SEQUENCE s", "CREATE TABLE pair (a NUMBER(9) PRIMARY KEY, b NUMBER, c NUMBER)",
             "INSERT INTO pair VALUES (s.NEXTVAL, s.NEXTVAL, 0)",
             // The key column is evaluated first whatever the order written.
             "INSERT INTO pair (c, b, a) VALUES (s.NEXTVAL, s.NEXTVAL, s.NEXTVAL)",
             "INSERT INTO pair (b, a) SELECT s.NEXTVAL, s.NEXTVAL FROM pair"});
    // Every NEXTVAL in one row gives the same value: row 1 gets 1 and 1, and row 2 gets 2 for a, b
    // and c. The INSERT ... SELECT over the two existing rows makes rows 3 and 4, with c left
    // NULL.
    EXPECT_EQ(rows("SELECT a, b, c FROM pair ORDER BY a"), QStringList({"1|1|0", "2|2|2", "3|3|<null>", "4|4|<null>"}));
    // Within a single SELECT, both NEXTVALs and CURRVAL give 5, and the next query moves on to 6.
    EXPECT_EQ(rows("SELECT s.NEXTVAL, s.NEXTVAL, s.CURRVAL FROM dual"), QStringList({"5|5|5"}));
    EXPECT_EQ(rows("SELECT s.NEXTVAL FROM dual"), QStringList({"6"}));
}

} // namespace
