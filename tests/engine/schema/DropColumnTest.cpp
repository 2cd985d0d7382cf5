/*
 * Checks when dropping a column is refused and what CASCADE CONSTRAINTS removes. Each
 * parameterised case starts from fresh PARENT and CHILD tables made in SetUp and runs one ALTER
 * TABLE. It then compares the error text and CHILD's constraint names afterwards. A refused case
 * also checks that the data and the foreign key still hold.
 */
#include "EngineFixture.h"

using veld::test::EngineFixture;

namespace
{

// error is compared as exact text, and childConstraints lists CHILD's constraint names, joined by
// commas in name order.
struct DropCase {
    const char *sql;
    const char *error;            // "" when the statement succeeds
    const char *childConstraints; // CHILD's constraints afterwards, by name
};

// PARENT(id, a, b) with a primary key on id that CHILD refers to, a unique key
// on (a, b); CHILD(id, parent_id) with its own key on id.
class DropColumn : public EngineFixture, public ::testing::WithParamInterface<DropCase>
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        execAll({"CREATE TABLE parent (id NUMBER CONSTRAINT pk_parent PRIMARY KEY, a NUMBER, b NUMBER, c NUMBER, "
                 "CONSTRAINT uq_ab UNIQUE (a, b))",
                 "CREATE TABLE child (id NUMBER CONSTRAINT pk_child PRIMARY KEY, parent_id NUMBER CONSTRAINT "
                 "fk_parent REFERENCES parent)",
                 "INSERT INTO parent VALUES (1, 2, 3, 4)", "INSERT INTO child VALUES (10, 1)"});
    }
    QString childConstraints()
    {
        return rows("SELECT constraint_name FROM user_constraints WHERE table_name = 'CHILD' ORDER BY 1").join(u',');
    }
};

TEST_P(DropColumn, RefusesOrCascades)
{
    const DropCase &c = GetParam();
    EXPECT_EQ(error(QString::fromUtf8(c.sql)), QString::fromUtf8(c.error)) << c.sql;
    EXPECT_EQ(childConstraints(), QString::fromUtf8(c.childConstraints)) << c.sql;
    // An empty error string means the drop succeeded, so only refused cases take this branch.
    if (*c.error) {
        // A refused drop leaves the table, its rows and its keys as they were.
        EXPECT_EQ(rows("SELECT * FROM parent"), QStringList({"1|2|3|4"}));
        // Parent id 9 does not exist, so this failing insert shows that FK_PARENT is still
        // enforced.
        EXPECT_EQ(error("INSERT INTO child VALUES (11, 9)"),
                  "ORA-02291: integrity constraint (TESTER.FK_PARENT) violated - parent key not found");
    }
}

// Dropping a alone is refused because uq_ab spans a and b, while dropping both together succeeds.
// Dropping id with CASCADE CONSTRAINTS takes CHILD's FK_PARENT with it.
INSTANTIATE_TEST_SUITE_P(
    Engine, DropColumn,
    ::testing::Values(DropCase{"ALTER TABLE parent DROP COLUMN id", "ORA-12992: cannot drop parent key column",
                               "FK_PARENT,PK_CHILD"},
                      DropCase{"ALTER TABLE parent DROP COLUMN a",
                               "ORA-12991: column is referenced in a multi-column constraint", "FK_PARENT,PK_CHILD"},
                      DropCase{"ALTER TABLE parent DROP (a, b)", "", "FK_PARENT,PK_CHILD"},
                      DropCase{"ALTER TABLE parent DROP COLUMN c", "", "FK_PARENT,PK_CHILD"},
                      DropCase{"ALTER TABLE parent DROP COLUMN a CASCADE CONSTRAINTS", "", "FK_PARENT,PK_CHILD"},
                      DropCase{"ALTER TABLE parent DROP COLUMN id CASCADE CONSTRAINTS", "", "PK_CHILD"},
                      DropCase{"ALTER TABLE child DROP COLUMN parent_id", "", "PK_CHILD"}));

TEST_F(EngineFixture, DropColumnCascadeConstraintsDropsTheMultiColumnKey)
{
    // After a is dropped, t has only b, so the one-value insert fits. The second row of 1 is
    // accepted because uq_t went with the column.
    execAll({"CREATE TABLE t (a NUMBER, b NUMBER, CONSTRAINT uq_t UNIQUE (a, b))", "INSERT INTO t VALUES (1, 1)",
             "ALTER TABLE t DROP COLUMN a CASCADE CONSTRAINTS", "INSERT INTO t VALUES (1)"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM user_constraints WHERE table_name = 'T'"), QStringList({"0"}));
    EXPECT_EQ(rows("SELECT b FROM t"), QStringList({"1", "1"}));
}

} // namespace
