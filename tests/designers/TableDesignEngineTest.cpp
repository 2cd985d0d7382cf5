// The designer's statements on the embedded engine: what they create is the
// table designed, and a clone reads the catalogue's own type text.

#include "designers/ColumnDictionary.h"
#include "designers/TableAlter.h"
#include "designers/TableDesign.h"

#include "ddl/TableDefinition.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"
#include "support/EngineTestApp.h"
#include "support/FakeServices.h"
#include "support/QuickPasswords.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;
using namespace veld::test;

namespace
{

// Inherits the engine-backed app and its exec helper; the tests work in the SHOP schema.
class DesignOnEngine : public EngineTestApp
{
};

TEST_F(DesignOnEngine, DesignedTableIsCreatedAndClonedBack)
{
    TableDesign d;
    // The lower-case name is created as ORDER_MEMO, which the later INSERT names unquoted.
    d.tableName = QStringLiteral("order_memo");
    // The cells are name, type, size, not-null mark, default and unique mark; the default keeps
    // its doubled quote.
    d.columns = {
        ColumnAttributes::fromCells({"ORDER_NO", "NUMBER", "10,0", kNotNullMark, "", ""}),
        ColumnAttributes::fromCells({"LINE_NO", "NUMBER", "4,0", kNotNullMark, "", ""}),
        ColumnAttributes::fromCells({"MEMO", "NVARCHAR2", "20", "", "'O''Neil'", ""}),
        ColumnAttributes::fromCells({"CODE", "CHAR", "2", "", "", kUniqueMark}),
        ColumnAttributes::fromCells({"CREATED", "DATE", "0", "", "SYSDATE", ""}),
    };
    d.usePrimaryKey = true;
    d.primaryKeyName = QStringLiteral("PK_ORDER_MEMO");
    d.primaryKeyColumns = {QStringLiteral("ORDER_NO"), QStringLiteral("LINE_NO")};
    d.furtherClauses = QStringLiteral("CONSTRAINT CK_MEMO CHECK (LINE_NO > 0)");
    ASSERT_TRUE(exec(BuildCreateTableStatement(d)));
    // Giving only the key columns shows that the other columns accept a missing value.
    ASSERT_TRUE(exec("INSERT INTO ORDER_MEMO (ORDER_NO, LINE_NO) VALUES (1, 1)"));

    const auto rows = TableCloneRows(app.state, ObjectId{"SHOP", "ORDER_MEMO"});
    ASSERT_EQ(rows.size(), 5u);
    // The cloned key column comes back with the not-null mark.
    EXPECT_EQ(rows[0].text(), "ORDER_NO\tNUMBER\t10,0\t×\t\t");
    EXPECT_EQ(rows[2].text(), "MEMO\tNVARCHAR2\t20\t\t'O''Neil'\t");
    // CODE's unique mark is not read back; clone rows never carry it.
    EXPECT_EQ(rows[3].text(), "CODE\tCHAR\t2\t\t\t");
    EXPECT_EQ(rows[4].text(), "CREATED\tDATE\t0\t\tSYSDATE\t");

    // The clone's statement makes the same columns again.
    TableDesign clone;
    clone.tableName = QStringLiteral("ORDER_MEMO2");
    clone.columns = rows;
    // Rebuilding from the clone rows and cloning again must give the same text, row by row.
    ASSERT_TRUE(exec(BuildCreateTableStatement(clone)));
    const auto rows2 = TableCloneRows(app.state, ObjectId{"SHOP", "ORDER_MEMO2"});
    ASSERT_EQ(rows2.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows2[i].text(), rows[i].text());
}

TEST_F(DesignOnEngine, CloneKeepsTypesTheDesignerLacksAndCharacterSemantics)
{
    // The designer offers none of TIMESTAMP, INTERVAL or BINARY_DOUBLE, yet each column must
    // survive the round trip.
    ASSERT_TRUE(exec("CREATE TABLE EVENTS (ID NUMBER(5), AT TIMESTAMP, NAME VARCHAR2(20 CHAR), "
                     "NOTE NVARCHAR2(10), SPAN INTERVAL DAY TO SECOND, R BINARY_DOUBLE)"));
    const auto rows = TableCloneRows(app.state, ObjectId{"SHOP", "EVENTS"});
    ASSERT_EQ(rows.size(), 6u);
    // TIMESTAMP comes back as the catalogue writes it, with its default precision.
    EXPECT_EQ(rows[1].text(), "AT\tTIMESTAMP(6)\t0\t\t\t");
    // Character semantics stay in the size text.
    EXPECT_EQ(rows[2].text(), "NAME\tVARCHAR2\t20 CHAR\t\t\t");
    // NVARCHAR2 shows its character length, not its byte length.
    EXPECT_EQ(rows[3].text(), "NOTE\tNVARCHAR2\t10\t\t\t");

    TableDesign copy;
    copy.tableName = QStringLiteral("EVENTS_COPY");
    copy.columns = rows;
    ASSERT_TRUE(exec(BuildCreateTableStatement(copy)));
    const auto again = TableCloneRows(app.state, ObjectId{"SHOP", "EVENTS_COPY"});
    ASSERT_EQ(again.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(again[i].text(), rows[i].text());
}

TEST_F(DesignOnEngine, AlterationsRunOnTheEngine)
{
    // The quoted mixed-case table has a named primary key, a lower-case column and a two-column
    // unique key.
    ASSERT_TRUE(exec("CREATE TABLE \"Memo\" (ID NUMBER(5) CONSTRAINT \"pk_memo\" PRIMARY KEY, \"note\" VARCHAR2(10),"
                     " A NUMBER(3), B NUMBER(3), CONSTRAINT \"uq_ab\" UNIQUE (A, B))"));
    // A second table differs only in case, to show that nothing reaches it.
    ASSERT_TRUE(exec("CREATE TABLE \"MEMO\" (ID NUMBER(5) CONSTRAINT PK_MEMO PRIMARY KEY)"));
    const ObjectId memo{"SHOP", "Memo"};
    // The rows keep ID, mark "note" for drop and add QTY. A and B are not listed at all.
    std::vector<AlterRow> rows = {
        AlterRow{"", "ID", "NUMBER", "5", "", "", "", "", ""},
        AlterRow{kAlterDropped, "note", "VARCHAR2", "10", "", "", "", "", ""},
        AlterRowFromAttributes(ColumnAttributes::fromCells({"QTY", "NUMBER", "7,2", kNotNullMark, "1", ""})),
    };
    EXPECT_TRUE(ApplyAlterRows(memo, rows, [&](const QString &sql) { return exec(sql); }));
    // Unlisted columns stay; only the marked drop and the addition took effect.
    EXPECT_EQ(ListColumnNames(app.state, memo), (QStringList{"ID", "A", "B", "QTY"}));

    ConstraintEntry uq{"uq_ab", "U", "A, B", {}, {}, {}};
    // The unique key is dropped by its column list read from the catalogue, with CASCADE.
    EXPECT_TRUE(exec(AlterDropConstraintStatement(memo, uq, ConstraintColumnNames(app.state, memo, "uq_ab"), true)));
    ConstraintEntry pk{"pk_memo", "P", "ID", {}, {}, {}};
    // A primary key is dropped with DROP PRIMARY KEY, so its lower-case name does not matter.
    EXPECT_TRUE(exec(AlterDropConstraintStatement(memo, pk, {"ID"}, false)));
    // The upper-case namesake's key is still there.
    EXPECT_EQ(ConstraintColumnNames(app.state, ObjectId{"SHOP", "MEMO"}, "PK_MEMO"), QStringList{"ID"});
}

// The sample database as a new user meets it: SCOTT.EMP cloned into a new
// table, SHOP's order lines (read as SYSTEM) added to the dictionary.
TEST(DesignOnSample, CloneEmpAndOrderLinesToTheDictionary)
{
    TestApp app;
    // Same set-up as the fixture above, done by hand so the test can log in twice.
    QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
    auto factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
    app.state.services.sessions = factory.get();
    bool connected = false;
    LoginModel(app.state).connect({{}, "scott", "tiger", "embedded"}, connected);
    ASSERT_TRUE(connected) << app.prompts.problems().join('\n').toStdString();

    const auto rows = TableCloneRows(app.state, ObjectId{"SCOTT", "EMP"});
    // SCOTT.EMP has eight columns, and only the key column EMPNO carries the not-null mark.
    ASSERT_EQ(rows.size(), 8u);
    QStringList texts;
    for (const ColumnAttributes &a : rows)
        texts << a.text();
    EXPECT_EQ(texts, (QStringList{"EMPNO\tNUMBER\t4,0\t×\t\t", "ENAME\tVARCHAR2\t10\t\t\t", "JOB\tVARCHAR2\t9\t\t\t",
                                  "MGR\tNUMBER\t4,0\t\t\t", "HIREDATE\tDATE\t0\t\t\t", "SAL\tNUMBER\t7,2\t\t\t",
                                  "COMM\tNUMBER\t7,2\t\t\t", "DEPTNO\tNUMBER\t2,0\t\t\t"}));
    TableDesign d;
    d.tableName = "emp_copy";
    d.columns = rows;
    // The result is not checked here; cloning EMP_COPY back shows whether it was created.
    app.state.db.database->DbExecuteSQL(BuildCreateTableStatement(d));
    const auto copy = TableCloneRows(app.state, ObjectId{"SCOTT", "EMP_COPY"});
    ASSERT_EQ(copy.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(copy[i].text(), rows[i].text());
    const auto bonus = TableCloneRows(app.state, ObjectId{"SCOTT", "BONUS"});
    ASSERT_EQ(bonus.size(), 4u);
    // A NUMBER without precision gives size "0".
    EXPECT_EQ(bonus[2].text(), "SAL\tNUMBER\t0\t\t\t");

    // SHOP's table is read by an account that may see it.
    app.state.db.releaseAll();
    // Logs in again as system, whose connection can read SHOP's tables.
    LoginModel(app.state).connect({{}, "system", "manager", "embedded"}, connected);
    ASSERT_TRUE(connected) << app.prompts.problems().join('\n').toStdString();
    // Loads the definition that CurrentTableDefinition then returns.
    LoadTableDefinition(app.state, ObjectId{"SHOP", "ORDER_LINE"});
    const QString path = app.folder.file("VELD_O.dic");
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("辞書へ登録しました。"));
    // Adds every column of ORDER_LINE at once, with a single information message.
    AddColumnsToDictionary(app.prompts, path, CurrentTableDefinition(app.state));
    QString error;
    const auto entries = LoadDictionary(path, error);
    ASSERT_EQ(entries.size(), 6u) << error.toStdString();
    // QTY comes back not-null with default 1; CREATED keeps SYSDATE.
    EXPECT_EQ(entries[3].text(), "QTY\tNUMBER\t7,2\t×\t1\t");
    EXPECT_EQ(entries[5].text(), "CREATED\tDATE\t0\t\tSYSDATE\t");
    app.state.db.releaseAll();
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

} // namespace
