// The table definition loader against a scripted catalogue: the statements
// it sends, what each step makes of the rows, and how failures are reported.

#include "ddl/TableDefinition.h"

#include "CatalogFixture.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;
using namespace veld::test;

namespace
{

struct TypeCase {
    // Inputs passed to DescribeColumnType: the catalogue's type code, maximum size, precision and
    // scale.
    int code, maxSize, precision, scale;
    // Expected name from OracleTypeName in mode 0; mode 1 must give the same name in lower case.
    const char *name;
    qint16 dataClass;
    // Expected Size: for NUMBER it is the precision, or 38 when the precision is 0, as the rows
    // with precision 0 show.
    qint32 size;
    // Expected Scale after describing: a scale of -127 comes back as 0, while another negative
    // scale such as -2 is kept.
    qint16 scaleOut;
    // Expected InputWidth: for NUMBER it is wider than the size (10 digits give 14, 7 digits with
    // scale 2 give 12), DATE gives 19, and LONG and the unsupported rows give 10.
    qint16 inputWidth;
    // Guidance text expected after the column name and two ideographic spaces.
    const char16_t *guide;
    // Expected value of the flag after DescribeColumnType, which starts out false for each row.
    bool unsupported;
};

const TypeCase kTypeCases[] = {
    {OraType::Varchar2, 20, 0, 0, "VARCHAR2", 1, 20, 0, 20, u"可変長文字列-VARCHAR2,NVARCHAR2-(20バイト)", false},
    {OraType::Char, 3, 0, 0, "CHAR", 1, 3, 0, 3, u"固定長文字列-CHAR,NCHAR-(3バイト)", false},
    {OraType::Number, 22, 10, 0, "NUMBER", 3, 10, 0, 14, u"数字列-NUMBER-(10桁)", false},
    {OraType::Number, 22, 0, 0, "NUMBER", 3, 38, 0, 52, u"数字列-NUMBER-(38桁)", false},
    {OraType::Number, 22, 7, 2, "NUMBER", 3, 7, 2, 12, u"数字列-NUMBER-(7桁[小数2桁])", false},
    {OraType::Number, 22, 2, 0, "NUMBER", 3, 2, 0, 3, u"数字列-NUMBER-(2桁)", false},
    // Declared without precision and scale, and FLOAT: the client reports the scale -127.
    {OraType::Number, 22, 0, -127, "NUMBER", 3, 38, 0, 52, u"数字列-NUMBER-(38桁)", false},
    {OraType::Number, 22, 126, -127, "NUMBER", 3, 126, 0, 169, u"数字列-NUMBER-(126桁)", false},
    {OraType::Number, 22, 5, -2, "NUMBER", 3, 5, -2, 8, u"数字列-NUMBER-(5桁[小数-2桁])", false},
    {OraType::Integer, 22, 0, 0, "?????", 3, 38, 0, 39, u"数字列-SMALLINT-(38桁)", false},
    {OraType::Float, 22, 126, 0, "?????", 3, 126, 0, 126, u"数字列-FLOAT-(126桁)", false},
    {OraType::Long, 0, 0, 0, "LONG", 0, 0, 0, 10, u"可変長文字列-LONG-(最大2,147,483,647バイト)", false},
    {OraType::Date, 7, 0, 0, "DATE", 2, 7, 0, 19,
     u"日付型-DATE-(日付と時刻(秒まで))\u3000\u3000F6キーで日時入力補助画面表示", false},
    {OraType::Raw, 16, 0, 0, "RAW", 0, 16, 0, 10, u"バイナリデータ型-RAW-(最大2,000バイト)", true},
    {OraType::Blob, 4000, 0, 0, "BLOB", 0, 4000, 0, 10, u"バイナリラージオブジェクト-BLOB-(最大4Gバイト)", true},
    {OraType::RowIdInternal, 18, 0, 0, "ROWID", 0, 18, 0, 10, u"行アドレスを示す 16 進数文字列型-ROWID-", true},
    // Codes of the newer types have their names; their guidance stays the one for unknown types.
    {OraType::Timestamp, 11, 0, 6, "TIMESTAMP", 0, 11, 0, 10, u"データ型不明", true},
    {101, 8, 0, 0, "BINARY_DOUBLE", 0, 8, 0, 10, u"データ型不明", true},
    {190, 11, 2, 6, "INTERVAL DAY TO SECOND", 0, 11, 0, 10, u"データ型不明", true},
    {9999, 1, 0, 0, "?????", 0, 1, 0, 10, u"データ型不明", true},
};

TEST(TableDefinitionTypes, EachCodeGivesItsNameSizesAndGuide)
{
    // SCOPED_TRACE labels each failure with the row's name and code, because several rows share a
    // name.
    for (const TypeCase &c : kTypeCases) {
        SCOPED_TRACE(c.name + QString::number(c.code).toStdString());
        ColumnDefinition col;
        col.Name = QStringLiteral("AMOUNT");
        // Reset for each row, because a supported type leaves the flag as it found it (see the
        // next test).
        bool unsupported = false;
        DescribeColumnType(col, c.code, c.maxSize, c.precision, c.scale, unsupported);
        EXPECT_EQ(OracleTypeName(c.code, 0), QLatin1String(c.name));
        EXPECT_EQ(OracleTypeName(c.code, 1), QString::fromLatin1(c.name).toLower());
        EXPECT_EQ(col.DataTypeCode, c.code);
        EXPECT_EQ(col.DataClass, c.dataClass);
        EXPECT_EQ(col.Size, c.size);
        EXPECT_EQ(col.Scale, c.scaleOut);
        EXPECT_EQ(col.InputWidth, c.inputWidth);
        EXPECT_EQ(col.TypeGuide, QStringLiteral("AMOUNT\u3000\u3000") + QString::fromUtf16(c.guide));
        EXPECT_EQ(unsupported, c.unsupported);
        // The floating flag follows only the -127 scale, e.g. the NUMBER rows with precision 0 and
        // 126 and scale -127.
        EXPECT_EQ(col.IsFloatingNumber, c.scale == -127);
    }
}

// The caller accumulates the flag over the columns: describing a supported VARCHAR2 must not clear
// a true left by an earlier column.
TEST(TableDefinitionTypes, SupportedTypeLeavesAnEarlierUnsupportedFlagSet)
{
    ColumnDefinition col;
    bool unsupported = true;
    DescribeColumnType(col, OraType::Varchar2, 10, 0, 0, unsupported);
    EXPECT_TRUE(unsupported);
}

// Fixture with a fake database connected to the test app. Every loader writes into the definition
// that CurrentTableDefinition returns, and later calls in the same test see what earlier ones left
// there.
class TableDefinitionLoad : public ::testing::Test
{
protected:
    TestApp app;
    // Declared after app, because members are initialised in declaration order and connectFake is
    // called on app.
    FakeDatabase &db = app.connectFake();
    TableDefinition &def() { return CurrentTableDefinition(app.state); }
    // Fails the test with every problem app.prompts reports, joined one per line. Each test calls
    // it after its loads.
    void expectNoProblems()
    {
        const QStringList problems = app.prompts.problems();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
};

// A full load sends seven statements in a fixed order: constraints, one referenced-key lookup per
// foreign key, columns, defaults, column comments and table comment.
TEST_F(TableDefinitionLoad, OrderLineIsLoadedStepByStep)
{
    scriptTable(db, orderLineTable());
    def().IsTable = false; // the caller's setting survives the load
    def().ViewText = QStringLiteral("old");
    // The result is false for this table, whose types are all supported, and true for the LOBS
    // table with its BLOB column below.
    EXPECT_FALSE(LoadTableDefinition(app.state, ObjectId::fromTyped(QStringLiteral("shop.order_line"))));
    expectNoProblems();

    // The referenced keys are looked up in the order of Constraints entries 1 and 2: the ITEM key
    // first, then the ORDER key.
    EXPECT_EQ(db.executed,
              QStringList({constraintsSql("SHOP", "ORDER_LINE"), referencedKeySql("SHOP", "FK_ORDER_LINE_ITEM"),
                           referencedKeySql("SHOP", "FK_ORDER_LINE_ORDER"), columnsSql("\"SHOP\".\"ORDER_LINE\""),
                           defaultsSql("SHOP", "ORDER_LINE"), columnCommentsSql("SHOP", "ORDER_LINE"),
                           tableCommentSql("SHOP", "ORDER_LINE")}));
    // The load keeps IsTable as it was set before, but it clears ViewText.
    EXPECT_FALSE(def().IsTable);
    EXPECT_EQ(def().ViewText, QString());

    // Four constraints: the primary key, two foreign keys, and one whose columns include ITEM_CODE
    // and which has no referenced key.
    ASSERT_EQ(def().Constraints.size(), 4u);
    const ConstraintEntry &pk = def().Constraints[0];
    EXPECT_EQ(pk.Type, "P");
    EXPECT_EQ(pk.Columns, "ORDER_NO, LINE_NO");
    // A primary key has no delete rule, so its DeleteRule stays empty, while the foreign keys
    // carry NO ACTION and CASCADE.
    EXPECT_EQ(pk.DeleteRule, QString());
    EXPECT_EQ(def().Constraints[1].ReferencedKeyText, "ITEM(ITEM_CODE)");
    EXPECT_EQ(def().Constraints[1].DeleteRule, "NO ACTION");
    EXPECT_EQ(def().Constraints[2].ReferencedKeyText, "ORDER_HEAD(ORDER_NO)");
    EXPECT_EQ(def().Constraints[2].DeleteRule, "CASCADE");
    EXPECT_EQ(def().Constraints[3].Columns, "ORDER_NO, ITEM_CODE");
    EXPECT_EQ(def().Constraints[3].ReferencedKeyText, QString());

    // The marker wraps each key column name in three dots, in key order; with no key it is six
    // dots alone (see TableWithoutKeysOrComments).
    EXPECT_EQ(def().PrimaryKeyMarker, "...ORDER_NO...LINE_NO...");
    EXPECT_EQ(def().PrimaryKeyColumnList, "\"ORDER_NO\", \"LINE_NO\"");
    EXPECT_EQ(def().TableComment, QStringLiteral("受注明細"));

    // ORDER_NO is a key column, a referencing column and part of a unique group at the same time,
    // so one column can carry all three marks.
    ASSERT_EQ(def().Columns.size(), 6u);
    const ColumnDefinition &orderNo = def().Columns[0];
    EXPECT_TRUE(orderNo.IsPrimaryKey);
    EXPECT_FALSE(orderNo.IsNullable);
    EXPECT_EQ(orderNo.ReferencedTable, "ORDER_HEAD");
    // Group 1 is shared by ORDER_NO and ITEM_CODE, the columns of the fourth constraint.
    EXPECT_EQ(orderNo.UniqueGroup, "1");
    EXPECT_EQ(orderNo.Comment, QStringLiteral("受注番号"));
    EXPECT_EQ(def().Columns[2].ReferencedTable, "ITEM");
    EXPECT_EQ(def().Columns[2].UniqueGroup, "1");
    EXPECT_FALSE(def().Columns[2].IsPrimaryKey);
    EXPECT_EQ(def().Columns[3].DefaultText, "1");
    EXPECT_EQ(def().Columns[3].Scale, 2);
    EXPECT_EQ(def().Columns[5].DefaultText, "SYSDATE");
    // A column in no constraint stays nullable and has an empty UniqueGroup.
    EXPECT_TRUE(def().Columns[4].IsNullable);
    EXPECT_EQ(def().Columns[4].UniqueGroup, QString());
}

TEST_F(TableDefinitionLoad, KeysFollowColumnOrderAndUniqueGroupsFollowConstraintNames)
{
    CatalogTable t;
    t.owner = "SCOTT";
    t.table = "T";
    t.columns = {{"A", OraType::Number, 22, 0, 0, false},
                 {"B", OraType::Number, 22, 0, 0, false},
                 {"X", OraType::Varchar2, 5},
                 {"Y", OraType::Varchar2, 5},
                 {"Z", OraType::Varchar2, 5},
                 {"lower", OraType::Varchar2, 5}};
    // The rows arrive in catalogue order, with PK_T listing B before A and UQ_2 spread over two
    // rows.
    t.constraintRows = {{"PK_T", "B", "P", ""},      {"PK_T", "A", "P", ""}, {"UQ_1", "X", "U", ""},
                        {"UQ_1a", "lower", "U", ""}, {"UQ_2", "Y", "U", ""}, {"UQ_2", "Z", "U", ""}};
    t.defaults = {{"X", "'N'\n"}};
    t.comments = {{"Y", "  名前 "}};
    scriptTable(db, t);
    LoadTableDefinition(app.state, ObjectId::fromTyped("SCOTT.T"));
    expectNoProblems();

    // Constraint Columns keep row order, so the key reads B, A and the marker does too.
    // PrimaryKeyColumnList follows the table's column order and gives A, then B.
    EXPECT_EQ(def().Constraints[0].Columns, "B, A");
    EXPECT_EQ(def().PrimaryKeyMarker, "...B...A...");
    EXPECT_EQ(def().PrimaryKeyColumnList, "\"A\", \"B\"");
    // Constraint and column names stay as the catalogue holds them.
    EXPECT_EQ(def().Constraints[2].Name, "UQ_1a");
    EXPECT_EQ(def().Constraints[2].Columns, "lower");
    // X under UQ_1 gets group 1, lower under UQ_1a gets group 2, and Y and Z, both under UQ_2,
    // share group 3.
    EXPECT_EQ(def().Columns[2].UniqueGroup, "1");
    EXPECT_EQ(def().Columns[5].UniqueGroup, "2");
    EXPECT_EQ(def().Columns[3].UniqueGroup, "3");
    EXPECT_EQ(def().Columns[4].UniqueGroup, "3");
    // Default text is kept exactly, trailing line break included; the comment checked next is
    // trimmed of its surrounding spaces.
    EXPECT_EQ(def().Columns[2].DefaultText, "'N'\n");
    EXPECT_EQ(def().Columns[3].Comment, QStringLiteral("名前"));
}

// A table listed as shop."Stock" with the columns "Qty" and QTY: every
// statement names it exactly, and each catalogue row reaches the column of
// exactly its name.
TEST_F(TableDefinitionLoad, ExactNamesOfAListedTable)
{
    CatalogTable t;
    t.owner = "shop";
    t.table = "Stock";
    // Qty and QTY differ only in case; each expectation below has to land on the column whose name
    // matches exactly.
    t.columns = {{"Qty", OraType::Number, 22, 7, 2, false}, {"QTY", OraType::Number, 22, 5, 0}};
    t.constraintRows = {{"pk_Stock", "Qty", "P", ""}, {"fk_Stock", "QTY", "R", "SET NULL"}};
    // The referenced key belongs to another owner. The owner goes to ReferencedOwner, while
    // ReferencedKeyText holds only table and column.
    t.referencedKeys["fk_Stock"] = {{"Parent", "Id", "OTHER"}};
    t.defaults = {{"Qty", "0"}};
    t.comments = {{"QTY", "qty"}};
    scriptTable(db, t);
    // Built directly rather than through fromTyped, so owner and table keep their case; fromTyped
    // upper-cases unquoted names, as shop.order_line becoming SHOP shows.
    LoadTableDefinition(app.state, ObjectId{"shop", "Stock"});
    expectNoProblems();
    // The columns statement names owner and table as quoted identifiers, so their case reaches the
    // server as is.
    EXPECT_TRUE(db.executed.contains(columnsSql("\"shop\".\"Stock\"")));
    EXPECT_TRUE(db.executed.contains(referencedKeySql("shop", "fk_Stock")));
    EXPECT_EQ(def().Constraints[0].Name, "pk_Stock");
    EXPECT_EQ(def().Constraints[0].Columns, "Qty");
    EXPECT_EQ(def().Constraints[1].DeleteRule, "SET NULL");
    EXPECT_EQ(def().Constraints[1].ReferencedKeyText, "Parent(Id)");
    EXPECT_EQ(def().Constraints[1].ReferencedOwner, "OTHER");
    EXPECT_EQ(def().PrimaryKeyColumnList, "\"Qty\"");
    EXPECT_TRUE(def().Columns[0].IsPrimaryKey);
    EXPECT_FALSE(def().Columns[1].IsPrimaryKey);
    EXPECT_EQ(def().Columns[0].DefaultText, "0");
    EXPECT_EQ(def().Columns[1].DefaultText, QString());
    EXPECT_EQ(def().Columns[0].Comment, QString());
    EXPECT_EQ(def().Columns[1].Comment, "qty");
    EXPECT_EQ(def().Columns[1].ReferencedTable, "Parent");
}

TEST_F(TableDefinitionLoad, PartialLoadsOfTheAlterationScreenAndTheDataBrowser)
{
    scriptTable(db, orderLineTable());
    // Without comments the defaults statement is the last one sent, and TableComment stays empty.
    LoadTableDefinitionWithoutComments(app.state, ObjectId::fromTyped("SHOP.ORDER_LINE"));
    EXPECT_EQ(db.executed.last(), defaultsSql("SHOP", "ORDER_LINE"));
    EXPECT_EQ(def().TableComment, QString());
    EXPECT_EQ(def().Columns[3].DefaultText, "1");

    // Cleared between the phases, so each check sees only the next load's statements.
    db.executed.clear();
    // IsTable is set to false before the browser load, whose view text then comes from the
    // scripted ALL_VIEWS statement.
    def().IsTable = false;
    db.setResult("SELECT TEXT\r\n  FROM ALL_VIEWS\r\n WHERE OWNER = 'SHOP'\r\n   AND VIEW_NAME = 'ORDER_LINE'\r\n",
                 textRows({"TEXT"}, {{"select 1 from dual"}}));
    // The browser load skips the defaults but still fills in referenced tables, the table comment
    // and the view text.
    const BrowserLoadResult loaded = LoadTableDefinitionForBrowser(app.state, ObjectId::fromTyped("SHOP.ORDER_LINE"));
    EXPECT_TRUE(loaded.openable);
    EXPECT_FALSE(loaded.hasUnsupportedColumn);
    EXPECT_FALSE(db.executed.contains(defaultsSql("SHOP", "ORDER_LINE")));
    EXPECT_EQ(def().Columns[3].DefaultText, QString());
    EXPECT_EQ(def().Columns[2].ReferencedTable, "ITEM");
    EXPECT_EQ(def().TableComment, QStringLiteral("受注明細"));
    EXPECT_EQ(def().ViewText, "select 1 from dual");
    expectNoProblems();

    // No columns: the browser stops after the column step.
    db.executed.clear();
    // Nothing is scripted for GONE: the constraint warning comes first, then the column step's
    // server error. Only two statements are sent before the browser gives up.
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("制約の取得に失敗！"));
    app.prompts.expectMessage(PromptIcon::Warning, "942\nORA-00942: table or view does not exist");
    EXPECT_FALSE(LoadTableDefinitionForBrowser(app.state, ObjectId::fromTyped("SHOP.GONE")).openable);
    EXPECT_EQ(db.executed.size(), 2);
    expectNoProblems();
}

TEST_F(TableDefinitionLoad, TableWithoutKeysOrComments)
{
    CatalogTable t;
    t.owner = "SCOTT";
    t.table = "LOBS";
    t.columns = {{"DOC", OraType::Blob, 4000}, {"TITLE", OraType::Varchar2, 50}};
    scriptTable(db, t);
    EXPECT_TRUE(LoadTableDefinition(app.state, ObjectId::fromTyped("SCOTT.LOBS")));
    // With no key the marker is the six dots alone and the column list is empty.
    EXPECT_EQ(def().PrimaryKeyMarker, "......");
    EXPECT_EQ(def().PrimaryKeyColumnList, QString());
    EXPECT_EQ(def().TableComment, QString());
    EXPECT_FALSE(def().Columns[0].IsPrimaryKey);
    expectNoProblems();
}

TEST_F(TableDefinitionLoad, EachFailingStepReportsAndTheLoadGoesOn)
{
    CatalogTable t = orderLineTable();
    scriptTable(db, t);
    db.failOn(constraintsSql("SHOP", "ORDER_LINE"), 942, "ORA-00942: table or view does not exist");
    // This failOn names only the catalogue view, and it catches the column comments statement.
    db.failOn("ALL_COL_COMMENTS", 1031, "ORA-01031: insufficient privileges");
    // The constraint warning gives its heading, a blank line, then the server code and message;
    // the comment failure shows the code and message alone.
    app.prompts.expectMessage(PromptIcon::Warning,
                              QStringLiteral("制約の取得に失敗！\n\n942\nORA-00942: table or view does not exist"));
    app.prompts.expectMessage(PromptIcon::Warning, "1031\nORA-01031: insufficient privileges");
    LoadTableDefinition(app.state, ObjectId::fromTyped("SHOP.ORDER_LINE"));
    expectNoProblems();
    // Constraints are empty and the marker falls back to the no-key form, yet the columns and the
    // table comment still load.
    EXPECT_TRUE(def().Constraints.empty());
    EXPECT_EQ(def().PrimaryKeyMarker, "......");
    EXPECT_EQ(def().Columns.size(), 6u);
    EXPECT_EQ(def().Columns[0].Comment, QString());
    EXPECT_EQ(def().TableComment, QStringLiteral("受注明細"));
    // Each error that was shown is cleared from the database, and no dynaset is left in
    // app.state.db.
    EXPECT_EQ(db.LastServerErr(), 0);
    EXPECT_FALSE(app.state.db.dynaset);
}

TEST_F(TableDefinitionLoad, MissingTableLeavesNoColumns)
{
    // Nothing scripted: every statement fails as for a dropped table.
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("制約の取得に失敗！"));
    // After the constraints step, four further steps fail with ORA-00942, one warning each:
    // columns, defaults, column comments and table comment.
    for (int i = 0; i < 4; ++i)
        app.prompts.expectMessage(PromptIcon::Warning, "942\nORA-00942: table or view does not exist");
    // A leftover column is planted, so the test shows that the load empties Columns and does not
    // merely skip adding to it.
    def().Columns.push_back({});
    LoadTableDefinition(app.state, ObjectId::fromTyped("SCOTT.GONE"));
    expectNoProblems();
    EXPECT_TRUE(def().Columns.empty());
}

TEST_F(TableDefinitionLoad, ResultWithoutFieldsIsReported)
{
    // A result with no fields at all, not a failed statement, gets its own warning and leaves
    // Columns empty.
    db.setResult(columnsSql("\"SCOTT\".\"EMPTY\""), FakeTable{});
    app.prompts.expectMessage(PromptIcon::Warning,
                              QStringLiteral("カラムがない、もしくはカラム情報の取得に失敗しました！"));
    LoadColumns(app.state, ObjectId::fromTyped("SCOTT.EMPTY"));
    expectNoProblems();
    EXPECT_TRUE(def().Columns.empty());
}

TEST_F(TableDefinitionLoad, QuoteInsideANameIsDoubledInCatalogueLiterals)
{
    // The fake database has no rows for the statement and refuses it.
    app.prompts.expectMessage(PromptIcon::Warning, "942\nORA-00942: table or view does not exist");
    // The name is double-quoted, so it keeps its quote, and the catalogue literal must carry
    // O'NEIL with that quote doubled.
    LoadTableComment(app.state, ObjectId::fromTyped("SCOTT.\"O'NEIL\""));
    ASSERT_EQ(db.executed.size(), 1);
    EXPECT_TRUE(db.executed[0].contains(" WHERE OWNER = 'SCOTT'\r\n   AND TABLE_NAME = 'O''NEIL'\r\n"));
}

TEST_F(TableDefinitionLoad, ConstraintColumnsAndColumnLists)
{
    // A listed constraint: its owner's table, names exact.
    db.setResult(QStringLiteral("SELECT COLUMN_NAME\r\n  FROM ALL_CONS_COLUMNS\r\n WHERE OWNER = 'HR'\r\n"
                                "   AND CONSTRAINT_NAME = 'pk_Emp'\r\n   AND TABLE_NAME = 'Emp'\r\n ORDER BY POSITION"),
                 textRows({"COLUMN_NAME"}, {{"EmpNo"}}));
    EXPECT_EQ(GetConstraintColumns(app.state, ObjectId{"HR", "Emp"}, "pk_Emp"), "EmpNo");

    db.setResult(columnsSql("\"SCOTT\".\"EMP\""), FakeTable{{{"EMPNO"}, {"ENAME"}}, {}});
    // fromTyped upper-cases the unquoted scott.emp, so the columns statement names "SCOTT"."EMP".
    EXPECT_EQ(ListColumnNames(app.state, ObjectId::fromTyped("scott.emp")), QStringList({"EMPNO", "ENAME"}));

    // With no owner, the columns statement names the table alone.
    db.setResult(columnsSql("\"EMP\""), FakeTable{{{"EMPNO"}, {"ENAME"}}, {}});
    // The first entry is the table, followed by its alias when there is one. Each column is
    // qualified by the alias if given, otherwise by the table.
    EXPECT_EQ(ListQualifiedColumnNames(app.state, "EMP", ""),
              QStringList({"\"EMP\"", "\"EMP\".\"EMPNO\"", "\"EMP\".\"ENAME\""}));
    EXPECT_EQ(ListQualifiedColumnNames(app.state, "EMP", "e"),
              QStringList({"\"EMP\" \"e\"", "\"e\".\"EMPNO\"", "\"e\".\"ENAME\""}));
    expectNoProblems();
}

TEST_F(TableDefinitionLoad, ColumnListFailures)
{
    app.prompts.expectMessage(PromptIcon::Warning, "942\nORA-00942: table or view does not exist");
    // An unscripted constraint lookup shows the server error and returns an empty string.
    EXPECT_EQ(GetConstraintColumns(app.state, ObjectId{"SCOTT", "EMP"}, "PK_GONE"), QString());

    db.failOn("NO_SUCH", 942, "ORA-00942: table or view does not exist");
    // ListColumnNames shows its own warning in place of the server text and returns an empty list.
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("カラム情報の取得に失敗しました！"));
    EXPECT_TRUE(ListColumnNames(app.state, ObjectId::fromTyped("SCOTT.NO_SUCH")).isEmpty());
    EXPECT_EQ(db.LastServerErr(), 0); // shown with its own warning: not left for the next statement

    app.prompts.expectMessage(PromptIcon::Warning, "942\nORA-00942: table or view does not exist");
    // On failure the qualified list still holds its table-and-alias entry, with no columns after
    // it.
    EXPECT_EQ(ListQualifiedColumnNames(app.state, "NO_SUCH", "N"), QStringList({"\"NO_SUCH\" \"N\""}));
    expectNoProblems();
    EXPECT_FALSE(app.state.db.dynaset);
}

} // namespace
