// The CREATE TABLE script to the byte: the worked SHOP.ORDER_LINE example
// through a full load, and the layout rules on small definitions.

#include "ddl/CreateTableScript.h"

#include "CatalogFixture.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;
using namespace veld::test;

namespace
{

// Every entry is followed by CRLF, so the result ends in CRLF as the scripts do. char16_t literals
// keep the full-width comments intact.
QString lines(std::initializer_list<const char16_t *> list)
{
    QString text;
    for (const char16_t *line : list)
        text += QString::fromUtf16(line) + QStringLiteral("\r\n");
    return text;
}

// A full load from the scripted SHOP.ORDER_LINE catalogue is followed by the build. Clearing
// executed leaves only the queries the build issues itself.
TEST(CreateTableScript, OrderLineGivesTheEighteenLines)
{
    TestApp app;
    FakeDatabase &db = app.connectFake();
    scriptTable(db, orderLineTable());
    LoadTableDefinition(app.state, ObjectId::fromTyped("SHOP.ORDER_LINE"));
    db.executed.clear();

    const QString script = BuildCreateTableScript(app.state, ObjectId::fromTyped("SHOP.ORDER_LINE"));

    // The build queries again in this order, first the defaults and then the column types, even
    // though the definition was just loaded.
    EXPECT_EQ(db.executed, QStringList({defaultsSql("SHOP", "ORDER_LINE"), columnTypesSql("SHOP", "ORDER_LINE")}));
    // The name column is as wide as the longest quoted name plus one: "ITEM_CODE" quoted is 11, so
    // the width is 12. The type column is as wide as the longest type plus one: varchar2(200) is
    // 13, so the width is 14. Trailing blanks are trimmed, as on the NOTE line.
    const QString expected = lines({
        u"CREATE TABLE \"SHOP\".\"ORDER_LINE\"",
        u"(\"ORDER_NO\"  number(10)    NOT NULL,",
        u" \"LINE_NO\"   number(4)     NOT NULL,",
        u" \"ITEM_CODE\" varchar2(20)  NOT NULL,",
        u" \"QTY\"       number(7, 2)  DEFAULT 1 NOT NULL,",
        u" \"NOTE\"      varchar2(200),",
        u" \"CREATED\"   date          DEFAULT SYSDATE,",
        u" CONSTRAINT \"PK_ORDER_LINE\" PRIMARY KEY (\"ORDER_NO\", \"LINE_NO\"),",
        u" CONSTRAINT \"FK_ORDER_LINE_ITEM\" FOREIGN KEY (\"ITEM_CODE\") REFERENCES \"ITEM\"(\"ITEM_CODE\"),",
        u" CONSTRAINT \"FK_ORDER_LINE_ORDER\" FOREIGN KEY (\"ORDER_NO\") REFERENCES \"ORDER_HEAD\"(\"ORDER_NO\") ON "
        u"DELETE CASCADE,",
        u" CONSTRAINT \"UQ_ORDER_LINE\" UNIQUE (\"ORDER_NO\", \"ITEM_CODE\"))",
        u"/",
        u"COMMENT ON TABLE \"SHOP\".\"ORDER_LINE\" IS '受注明細'",
        u"/",
        u"COMMENT ON COLUMN \"SHOP\".\"ORDER_LINE\".\"ORDER_NO\" IS '受注番号'",
        u"/",
        u"COMMENT ON COLUMN \"SHOP\".\"ORDER_LINE\".\"QTY\" IS '数量'",
        u"/",
    });
    EXPECT_EQ(script, expected);
    // Each wrapped literal above is still one line, so the 18 CRLFs count the script's 18 lines.
    EXPECT_EQ(script.count(QStringLiteral("\r\n")), 18);
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

// The type code is narrowed to qint16 as the definition stores it. Columns are nullable and have
// no default unless told otherwise.
ColumnDefinition column(const QString &name, int code, int size, bool nullable = true, const QString &def = {})
{
    ColumnDefinition c;
    c.Name = name;
    c.DataTypeCode = qint16(code);
    c.Size = size;
    c.IsNullable = nullable;
    c.DefaultText = def;
    return c;
}

struct LayoutCase {
    const char *what;
    TableDefinition definition;
    QString expected;
};

std::vector<LayoutCase> layoutCases()
{
    std::vector<LayoutCase> cases;
    {
        // With a single column, the padding after the type is trimmed away and the closing
        // parenthesis follows the type directly.
        TableDefinition d;
        d.Columns = {column("ID", OraType::Number, 38)};
        cases.push_back(
            {"one column, no constraints", d, lines({u"CREATE TABLE \"S\".\"T\"", u"(\"ID\" number(38))", u"/"})});
    }
    {
        TableDefinition d;
        d.Columns = {column("AMOUNT", OraType::Number, 38), column("RATE", OraType::Number, 5)};
        // A floating number is written as plain "number", while a negative scale is written as
        // given. "AMOUNT" quoted is 8, so the width is 9 and "RATE" gets three blanks.
        d.Columns[0].IsFloatingNumber = true;
        d.Columns[1].Scale = -2;
        cases.push_back(
            {"number without precision, negative scale", d,
             lines({u"CREATE TABLE \"S\".\"T\"", u"(\"AMOUNT\" number,", u" \"RATE\"   number(5, -2))", u"/"})});
    }
    {
        TableDefinition d;
        // Widths count bytes, with each full-width character taking two. "名前" quoted takes 6 like
        // "CODE" quoted, so the width is 7 and both names are followed by a single blank.
        d.Columns = {column("CODE", OraType::Char, 2, false), column("名前", OraType::Varchar2, 40)};
        // The first three fields are the name, type and columns, the fourth is the referenced
        // table and columns, and the fifth is the delete rule. An empty reference leaves two
        // blanks after REFERENCES, and type X writes nothing after its name.
        d.Constraints = {{"FK_X", "R", "CODE", "", "CASCADE", ""}, {"SYS_C1", "X", "CODE", "", "", ""}};
        d.TableComment = QStringLiteral("O'Neil's");
        d.Columns[1].Comment = QStringLiteral("it's");
        cases.push_back(
            {"unresolved cascading key, full-width name, quotes in comments", d,
             lines({u"CREATE TABLE \"S\".\"T\"", u"(\"CODE\" char(2)      NOT NULL,", u" \"名前\" varchar2(40),",
                    u" CONSTRAINT \"FK_X\" FOREIGN KEY (\"CODE\") REFERENCES  ON DELETE CASCADE,",
                    u" CONSTRAINT \"SYS_C1\" )", u"/", u"COMMENT ON TABLE \"S\".\"T\" IS 'O''Neil''s'", u"/",
                    u"COMMENT ON COLUMN \"S\".\"T\".\"名前\" IS 'it''s'", u"/"})});
    }
    {
        TableDefinition d;
        // The default is written as stored, line break included, before NOT NULL. A blob has no
        // size, while raw keeps its size.
        d.Columns = {column("D", OraType::Date, 7, false, "SYSDATE\n"), column("B", OraType::Blob, 4000),
                     column("R", OraType::Raw, 16)};
        // "P(X, Y)" is split into a table and columns that are each quoted. A NO ACTION delete
        // rule adds nothing.
        d.Constraints = {{"FK_R", "R", "D, B", "P(X, Y)", "NO ACTION", ""}};
        cases.push_back(
            {"default ending with a line break, types without size, two-column reference", d,
             lines({u"CREATE TABLE \"S\".\"T\"", u"(\"D\" date    DEFAULT SYSDATE\n NOT NULL,", u" \"B\" blob,",
                    u" \"R\" raw(16),",
                    u" CONSTRAINT \"FK_R\" FOREIGN KEY (\"D\", \"B\") REFERENCES \"P\"(\"X\", \"Y\"))", u"/"})});
    }
    return cases;
}

TEST(CreateTableScript, LayoutRules)
{
    for (const LayoutCase &c : layoutCases()) {
        SCOPED_TRACE(c.what);
        // FormatCreateTableScript lays out a definition without touching any database. The id
        // "s.t" is upper-cased to "S"."T".
        EXPECT_EQ(FormatCreateTableScript(c.definition, ObjectId::fromTyped("s.t")), c.expected);
    }
}

// One column line as the script lays it out: the name in 12 bytes, the type in 34.
QString columnLine(const char *lead, const QString &name, const QString &type, const QString &rest = {})
{
    // leftJustified counts QChars, which matches the byte widths only for the ASCII names this
    // test uses.
    QString line = QLatin1String(lead) + (u'"' + name + u'"').leftJustified(12) + type.leftJustified(34) + rest;
    while (line.endsWith(u' '))
        line.chop(1);
    return line;
}

// Every type the result set's code cannot tell apart, an identity, DEFAULT ON
// NULL, a key on a mixed-case column and a foreign key to another owner's
// table with ON DELETE SET NULL: the script creates each of them as it is.
TEST(CreateTableScript, TypesIdentityAndKeysFromTheCatalogue)
{
    TestApp app;
    FakeDatabase &db = app.connectFake();
    CatalogTable t;
    t.owner = "SHOP";
    t.table = "Stock";
    const QString null;
    // field is what the result set reports. type is the catalogue row: DATA_TYPE, DATA_LENGTH,
    // DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED, then the identity flag and
    // DEFAULT_ON_NULL. script is the type text expected in the script.
    struct Column {
        FakeColumn field;
        QStringList type; // DATA_TYPE .. DEFAULT_ON_NULL
        QString script;
    };
    // The catalogue row decides the type. NV is reported as Varchar2 40 but is written as
    // nvarchar2(20) from CHAR_LENGTH. CHAR_USED C adds " char" for VARCHAR2 but not for NCHAR. A
    // null precision with scale 0 gives number(38), and a null scale gives number.
    const std::vector<Column> columns = {
        {{"ID", OraType::Number, 22, 0, 0, false}, {"NUMBER", "22", null, "0", "0", null, "YES", "NO"}, "number(38)"},
        {{"Qty", OraType::Number, 22, 7, 2, false}, {"NUMBER", "22", "7", "2", "0", null, "NO", "YES"}, "number(7, 2)"},
        {{"NV", OraType::Varchar2, 40}, {"NVARCHAR2", "40", null, null, "20", "C", "NO", "NO"}, "nvarchar2(20)"},
        {{"NC", OraType::Char, 10}, {"NCHAR", "10", null, null, "5", "C", "NO", "NO"}, "nchar(5)"},
        {{"VC", OraType::Varchar2, 40}, {"VARCHAR2", "40", null, null, "10", "C", "NO", "NO"}, "varchar2(10 char)"},
        {{"CC", OraType::Char, 3}, {"CHAR", "3", null, null, "3", "B", "NO", "NO"}, "char(3)"},
        {{"FL", OraType::Number, 22, 10, -127}, {"FLOAT", "22", "10", null, "0", null, "NO", "NO"}, "float(10)"},
        {{"BF", 100, 4}, {"BINARY_FLOAT", "4", null, null, "0", null, "NO", "NO"}, "binary_float"},
        {{"BD", 101, 8}, {"BINARY_DOUBLE", "8", null, null, "0", null, "NO", "NO"}, "binary_double"},
        {{"TS", OraType::Timestamp, 11, 0, 3},
         {"TIMESTAMP(3)", "11", null, "3", "0", null, "NO", "NO"},
         "timestamp(3)"},
        {{"TZ", 188, 13, 0, 6},
         {"TIMESTAMP(6) WITH TIME ZONE", "13", null, "6", "0", null, "NO", "NO"},
         "timestamp(6) with time zone"},
        {{"LTZ", 232, 11, 0, 9},
         {"TIMESTAMP(9) WITH LOCAL TIME ZONE", "11", null, "9", "0", null, "NO", "NO"},
         "timestamp(9) with local time zone"},
        {{"YM", 189, 5, 4, 0},
         {"INTERVAL YEAR(4) TO MONTH", "5", "4", "0", "0", null, "NO", "NO"},
         "interval year(4) to month"},
        {{"DS", 190, 11, 3, 2},
         {"INTERVAL DAY(3) TO SECOND(2)", "11", "3", "2", "0", null, "NO", "NO"},
         "interval day(3) to second(2)"},
        {{"NCL", OraType::Clob, 4000}, {"NCLOB", "4000", null, null, "0", null, "NO", "NO"}, "nclob"},
        {{"UR", OraType::RowId, 4000}, {"UROWID", "4000", null, null, "0", null, "NO", "NO"}, "urowid(4000)"},
        {{"PARENT_ID", OraType::Number, 22, 0, -127}, {"NUMBER", "22", null, null, "0", null, "NO", "NO"}, "number"},
    };
    for (const Column &c : columns) {
        t.columns.push_back(c.field);
        t.types.push_back(QStringList{c.field.name} + c.type);
    }
    // The identity column's catalogue default is not written, because the identity clause takes
    // its place. The trailing blank of "0 " is trimmed, which gives "DEFAULT ON NULL 0".
    t.defaults = {{"ID", "\"SHOP\".\"ISEQ$$_77\".nextval"}, {"Qty", "0 "}};
    // From the options text, START WITH, INCREMENT BY, MAXVALUE, CYCLE, NOCACHE for CACHE_SIZE 0
    // and ORDER are written. MIN_VALUE 1 and the remaining flags are not.
    t.identities = {{"ID", "ALWAYS",
                     "START WITH: 100, INCREMENT BY: 10, MAX_VALUE: 100000, MIN_VALUE: 1, CYCLE_FLAG: Y, "
                     "CACHE_SIZE: 0, ORDER_FLAG: Y, SCALE_FLAG: N, EXTEND_FLAG: N, SESSION_FLAG: N, KEEP_VALUE: N"}};
    // The two pk_Stock rows are merged into one key with their columns in row order. The
    // mixed-case "Qty" keeps its quotes in the key list.
    t.constraintRows = {
        {"pk_Stock", "ID", "P", ""}, {"pk_Stock", "Qty", "P", ""}, {"FK_PARENT", "PARENT_ID", "R", "SET NULL"}};
    // The referenced table belongs to OTHER rather than SHOP, so the reference is owner-qualified.
    t.referencedKeys["FK_PARENT"] = {{"PARENT", "ID", "OTHER"}};
    scriptTable(db, t);
    LoadTableDefinition(app.state, ObjectId{"SHOP", "Stock"});

    const QString script = BuildCreateTableScript(app.state, ObjectId{"SHOP", "Stock"});

    QStringList expected = {"CREATE TABLE \"SHOP\".\"Stock\""};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        QString rest;
        if (i == 0)
            rest = "GENERATED ALWAYS AS IDENTITY (START WITH 100 INCREMENT BY 10 MAXVALUE 100000 CYCLE NOCACHE ORDER)";
        if (i == 1)
            rest = "DEFAULT ON NULL 0";
        // Every column line ends in a comma because constraint lines follow.
        expected << columnLine(i == 0 ? "(" : " ", columns[i].field.name, columns[i].script, rest) + u',';
    }
    expected << " CONSTRAINT \"pk_Stock\" PRIMARY KEY (\"ID\", \"Qty\"),"
             << " CONSTRAINT \"FK_PARENT\" FOREIGN KEY (\"PARENT_ID\") REFERENCES \"OTHER\".\"PARENT\"(\"ID\") ON "
                "DELETE SET NULL)"
             << "/";
    // Comparing as std::string makes a failure print both scripts in full.
    EXPECT_EQ(script.toStdString(), (expected.join("\r\n") + "\r\n").toStdString());
    EXPECT_TRUE(db.executed.contains(identityColumnsSql("SHOP", "Stock")));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

// A dictionary without identity columns (before 12c) is read without them;
// the types still come from the catalogue.
TEST(CreateTableScript, CatalogueWithoutIdentityColumns)
{
    TestApp app;
    FakeDatabase &db = app.connectFake();
    CatalogTable t;
    t.owner = "SHOP";
    t.table = "T";
    t.columns = {{"N", OraType::Varchar2, 20}};
    scriptTable(db, t);
    // Any query containing IDENTITY_COLUMN fails with 904. The loader then falls back to the
    // registered query without the identity columns, with no warning, and leaves LastServerErr at
    // 0.
    db.failOn("IDENTITY_COLUMN", 904, "ORA-00904: \"IDENTITY_COLUMN\": invalid identifier");
    // The result set says 20 characters, but CHAR_LENGTH 10 from this row gives nvarchar2(10).
    db.setResult("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE,\r\n"
                 "       CHAR_LENGTH, CHAR_USED\r\n  FROM ALL_TAB_COLUMNS\r\n WHERE OWNER = 'SHOP'\r\n"
                 "   AND TABLE_NAME = 'T'\r\n",
                 textRows({"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "CHAR_LENGTH",
                           "CHAR_USED"},
                          {{"N", "NVARCHAR2", "20", QString(), QString(), "10", "C"}}));
    LoadTableDefinition(app.state, ObjectId::fromTyped("SHOP.T"));
    EXPECT_EQ(BuildCreateTableScript(app.state, ObjectId::fromTyped("SHOP.T")),
              "CREATE TABLE \"SHOP\".\"T\"\r\n(\"N\" nvarchar2(10))\r\n/\r\n");
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
    EXPECT_EQ(db.LastServerErr(), 0);
}

TEST(CreateTableScript, NoColumnsGivesTheFailureComment)
{
    TestApp app;
    FakeDatabase &db = app.connectFake();
    // The defaults query returns no rows and no column query is registered. The warning is
    // expected only to mention SCOTT.GONE.
    db.setResult(defaultsSql("SCOTT", "GONE"), textRows({"COLUMN_NAME", "DATA_DEFAULT"}, {}));
    app.prompts.expectMessageContaining(PromptIcon::Warning, "SCOTT.GONE");
    // Columns left by an earlier load would be scripted, so they are cleared to reach the failure
    // comment.
    CurrentTableDefinition(app.state).Columns.clear();
    EXPECT_EQ(BuildCreateTableScript(app.state, ObjectId::fromTyped("SCOTT.GONE")),
              QStringLiteral("/* SCOTT.GONEの CREATE TABLE SQL 文の取得に失敗 */\r\n"));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

} // namespace
