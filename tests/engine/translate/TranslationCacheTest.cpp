#include "EngineFixture.h"

using veld::test::EngineFixture;

namespace
{

// Translations are reused by statement text, but only in the schema they were
// made in and only while the catalogue is unchanged.
TEST_F(EngineFixture, RepeatedStatementsFollowSchemaAndCatalogue)
{
    execAll({"CREATE TABLE t (a NUMBER)", "INSERT INTO t VALUES (1)", "CREATE USER other IDENTIFIED BY pw",
             "CREATE TABLE other.t (b VARCHAR2(5))", "INSERT INTO other.t VALUES ('x')"});
    EXPECT_EQ(rows("SELECT * FROM t"), QStringList({"1"}));
    // A view made for another owner reads that owner's T, though the same text
    // was just translated for ours.
    exec("CREATE VIEW other.v AS SELECT * FROM t");
    EXPECT_EQ(rows("SELECT * FROM other.v"), QStringList({"x"}));
    exec("ALTER SESSION SET CURRENT_SCHEMA = OTHER");
    EXPECT_EQ(rows("SELECT * FROM t"), QStringList({"x"}));
    exec("ALTER SESSION SET CURRENT_SCHEMA = TESTER");
    EXPECT_EQ(rows("SELECT * FROM t"), QStringList({"1"}));
    // A column added since is seen by the same text.
    exec("ALTER TABLE t ADD (c DATE)");
    EXPECT_EQ(rows("SELECT * FROM t"), QStringList({"1|<null>"}));
    // So is a change made through another connection.
    auto second = connect("tester", "secret");
    second->DbExecuteSQL("ALTER TABLE t ADD (d NUMBER DEFAULT 7)");
    EXPECT_EQ(rows("SELECT * FROM t"), QStringList({"1|<null>|7"}));
}

} // namespace
