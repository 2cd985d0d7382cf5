// The browser's and editor's statements run on the embedded engine: rows of a
// table without a primary key are told apart by ROWID, exact numbers survive
// the round trip, and a change that would hit two rows is rolled back.

#include "data/BrowserStatements.h"
#include "data/RecordEditorRules.h"
#include "data/RowStatements.h"
#include "ddl/TableDefinition.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"

#include "support/FakeServices.h"
#include "support/QuickPasswords.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;

namespace
{

// Copies the engine sample into the test folder, builds an embedded session factory and logs in as
// scott. The ASSERT ends the test on a failed login and prints the prompts raised. The fixture
// owns the factory for the test's lifetime, while the state holds only its raw pointer.
class DataOnEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
        app.state.services.sessions = factory.get();
        LoginModel model(app.state);
        bool connected = false;
        model.connect({{}, QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("embedded")}, connected);
        ASSERT_TRUE(connected) << app.prompts.problems().join('\n').toStdString();
    }
    // Runs SQL straight on the session with no transaction around it, for setting up tables and
    // rows.
    void exec(const QString &sql) { app.state.db.database->DbExecuteSQL(sql); }
    // Reads as many fields per row as the currently loaded definition has columns, so a table
    // definition must be loaded first. The result set is released once all rows are read.
    std::vector<DataRow> read(const QString &sql, bool withRowId)
    {
        std::vector<DataRow> rows;
        Dynaset &rs = app.state.db.openResultSet(sql);
        const int n = int(CurrentTableDefinition(app.state).Columns.size());
        for (; !rs.Eof(); rs.MoveNext())
            rows.push_back(ReadDataRow(rs.Fields(), n, withRowId));
        app.state.db.releaseResultSet();
        return rows;
    }
    test::TestApp app;
    std::unique_ptr<SessionFactory> factory;
};

TEST_F(DataOnEngine, EqualRowsWithoutAPrimaryKeyAreEditedOneAtATime)
{
    // Two equal rows with a 17-digit number, more than a double holds exactly, and a CLOB.
    exec(QStringLiteral("CREATE TABLE TWINS (N NUMBER(20), NOTE VARCHAR2(20), DOC CLOB)"));
    exec(QStringLiteral("INSERT INTO TWINS VALUES (12345678901234567, 'same', 'x')"));
    exec(QStringLiteral("INSERT INTO TWINS VALUES (12345678901234567, 'same', 'x')"));
    const ObjectId twins{QStringLiteral("SCOTT"), QStringLiteral("TWINS")};
    ASSERT_TRUE(LoadTableDefinitionForBrowser(app.state, twins).openable);
    const TableDefinition &def = CurrentTableDefinition(app.state);
    ASSERT_TRUE(def.PrimaryKeyColumnList.isEmpty());

    const SearchStatements s = BuildSearchStatements(twins, def, true, QStringLiteral("N = 12345678901234567"), false);
    std::vector<DataRow> rows = read(s.rowQuery, true);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_FALSE(rows[0].rowId.isEmpty());
    // Equal rows differ only in their ROWIDs.
    EXPECT_NE(rows[0].rowId, rows[1].rowId);
    EXPECT_EQ(ListCellText(def.Columns[0], rows[0].values[0]), QStringLiteral("12345678901234567"));

    // The editor reads the second row again by its ROWID and changes it alone.
    const std::vector<DataRow> fetched = read(BuildFetchStatement(twins, def, rows[1], true), true);
    ASSERT_EQ(fetched.size(), 1u);
    // The third input, for the CLOB, is left default.
    std::vector<FieldInput> in = {{QStringLiteral("12345678901234567")}, {QStringLiteral("O'NEIL"), false, true}, {}};
    const QString update =
        BuildEditorStatement(kModeUpdate, twins, def, in, BuildRowCondition(def, fetched[0].values, fetched[0].rowId));
    EXPECT_TRUE(ApplyRowChange(app.state, update));
    // The first twin is deleted by its own ROWID, so exactly one row changes and the edited twin
    // remains.
    EXPECT_TRUE(
        ApplyRowChange(app.state, BuildDeleteStatement(twins, BuildRowCondition(def, rows[0].values, rows[0].rowId))));
    rows = read(BuildSearchStatements(twins, def, true, {}, false).rowQuery, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values[1].toText(), QStringLiteral("O'NEIL"));
    EXPECT_EQ(rows[0].values[0].toText(), QStringLiteral("12345678901234567"));

    // Without ROWID (as for a view) the equal rows cannot be told apart: the
    // change is rolled back.
    exec(QStringLiteral("INSERT INTO TWINS VALUES (1, 'same', NULL)"));
    exec(QStringLiteral("INSERT INTO TWINS VALUES (1, 'same', NULL)"));
    app.prompts.expectMessage(PromptIcon::Warning, kManyRowsChangedMessage);
    const DataRow one{{Value::fromNumber("1"), Value::fromText("same"), Value()}, {}};
    // With no ROWID the condition matches both equal rows. Two rows change, so the delete rolls
    // back with the expected warning and both rows stay.
    EXPECT_FALSE(ApplyRowChange(app.state, BuildDeleteStatement(twins, BuildRowCondition(def, one.values, {}))));
    EXPECT_EQ(read(QStringLiteral("SELECT * FROM TWINS WHERE N = 1"), false).size(), 2u);
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST_F(DataOnEngine, RowIdStaysFirstWhenAColumnIsAddedAfterTheLoad)
{
    exec(QStringLiteral("CREATE TABLE LOOSE (A NUMBER(3), B VARCHAR2(5))"));
    exec(QStringLiteral("INSERT INTO LOOSE VALUES (1, 'x')"));
    const ObjectId loose{QStringLiteral("SCOTT"), QStringLiteral("LOOSE")};
    ASSERT_TRUE(LoadTableDefinitionForBrowser(app.state, loose).openable);
    const TableDefinition &def = CurrentTableDefinition(app.state);
    // The column is added after the definition was loaded. Reads still use the two loaded columns,
    // with ROWID as the first field and B at index 1.
    exec(QStringLiteral("ALTER TABLE LOOSE ADD (C NUMBER(3))"));
    const std::vector<DataRow> rows = read(BuildSearchStatements(loose, def, true, {}, false).rowQuery, true);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_FALSE(rows[0].rowId.isEmpty());
    EXPECT_EQ(rows[0].values[1].toText(), QStringLiteral("x"));
    // Fetching again by that ROWID finds the single row.
    EXPECT_EQ(read(BuildFetchStatement(loose, def, rows[0], true), true).size(), 1u);
}

TEST_F(DataOnEngine, LargeObjectsAreReadOnlyForTheEditorsRow)
{
    exec(QStringLiteral("CREATE TABLE DOCS (ID NUMBER(3) PRIMARY KEY, PHOTO BLOB, NOTE VARCHAR2(5))"));
    exec(QStringLiteral("INSERT INTO DOCS VALUES (1, HEXTORAW('ABCD'), 'n')"));
    const ObjectId docs{QStringLiteral("SCOTT"), QStringLiteral("DOCS")};
    ASSERT_TRUE(LoadTableDefinitionForBrowser(app.state, docs).openable);
    const TableDefinition &def = CurrentTableDefinition(app.state);
    // The search asks for the key order but no ROWID, so the BLOB arrives as NULL in the list row.
    const std::vector<DataRow> rows = read(BuildSearchStatements(docs, def, false, {}, true).rowQuery, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].values[1].isNull());
    EXPECT_EQ(rows[0].values[2].toText(), QStringLiteral("n"));
    const std::vector<DataRow> fetched = read(BuildFetchStatement(docs, def, rows[0], false), false);
    ASSERT_EQ(fetched.size(), 1u);
    // The editor's fetch reads the BLOB itself, with its bytes returned as the hex text ABCD.
    EXPECT_EQ(fetched[0].values[1].toText(), QStringLiteral("ABCD"));
}

TEST_F(DataOnEngine, InsertedValuesComeBackExactly)
{
    exec(QStringLiteral("CREATE TABLE EXACT (K NUMBER(17) PRIMARY KEY, F NUMBER, D DATE, T VARCHAR2(10))"));
    const ObjectId exact{QStringLiteral("SCOTT"), QStringLiteral("EXACT")};
    ASSERT_TRUE(LoadTableDefinitionForBrowser(app.state, exact).openable);
    const TableDefinition &def = CurrentTableDefinition(app.state);
    // Seventeen nines exceed what a double holds exactly. 0.30000000000000004 is a classic binary
    // rounding case, along with year 1 and a quote inside text.
    std::vector<FieldInput> in = {{QStringLiteral("99999999999999999")},
                                  {QStringLiteral("0.30000000000000004")},
                                  {QStringLiteral("0001/01/01 12:00:00")},
                                  {QStringLiteral("a'b")}};
    ASSERT_TRUE(ApplyRowChange(app.state, BuildEditorStatement(kModeInsert, exact, def, in, {})));
    const std::vector<DataRow> rows = read(BuildSearchStatements(exact, def, false, {}, true).rowQuery, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ListRowTexts(def.Columns, rows[0]),
              (QStringList{"99999999999999999", "0.30000000000000004", "0001/01/01 12:00:00", "a'b"}));
    // The fetch built from the listed values still names exactly one row.
    EXPECT_EQ(read(BuildFetchStatement(exact, def, rows[0], false), false).size(), 1u);
}

} // namespace
