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

QString lines(std::initializer_list<const char16_t *> list)
{
    QString text;
    for (const char16_t *line : list)
        text += QString::fromUtf16(line) + QStringLiteral("\r\n");
    return text;
}

TEST(CreateTableScript, OrderLineGivesTheEighteenLines)
{
    TestApp app;
    FakeDatabase &db = app.connectFake();
    scriptTable(db, orderLineTable());
    LoadTableDefinition(app.state, ObjectId::fromTyped("SHOP.ORDER_LINE"));
    db.executed.clear();

    const QString script = BuildCreateTableScript(app.state, ObjectId::fromTyped("SHOP.ORDER_LINE"));

    EXPECT_EQ(db.executed, QStringList({defaultsSql("SHOP", "ORDER_LINE")}));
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
    EXPECT_EQ(script.count(QStringLiteral("\r\n")), 18);
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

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
        TableDefinition d;
        d.Columns = {column("ID", OraType::Number, 38)};
        cases.push_back(
            {"one column, no constraints", d, lines({u"CREATE TABLE \"S\".\"T\"", u"(\"ID\" number(38))", u"/"})});
    }
    {
        TableDefinition d;
        d.Columns = {column("AMOUNT", OraType::Number, 38), column("RATE", OraType::Number, 5)};
        d.Columns[0].IsFloatingNumber = true;
        d.Columns[1].Scale = -2;
        cases.push_back(
            {"number without precision, negative scale", d,
             lines({u"CREATE TABLE \"S\".\"T\"", u"(\"AMOUNT\" number,", u" \"RATE\"   number(5, -2))", u"/"})});
    }
    {
        TableDefinition d;
        d.Columns = {column("CODE", OraType::Char, 2, false), column("名前", OraType::Varchar2, 40)};
        d.Constraints = {{"FK_X", "R", "CODE", "", "CASCADE"}, {"SYS_C1", "X", "CODE", "", ""}};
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
        d.Columns = {column("D", OraType::Date, 7, false, "SYSDATE\n"), column("B", OraType::Blob, 4000),
                     column("R", OraType::Raw, 16)};
        d.Constraints = {{"FK_R", "R", "D, B", "P(X, Y)", "NO ACTION"}};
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
        EXPECT_EQ(FormatCreateTableScript(c.definition, ObjectId::fromTyped("s.t")), c.expected);
    }
}

TEST(CreateTableScript, NoColumnsGivesTheFailureComment)
{
    TestApp app;
    FakeDatabase &db = app.connectFake();
    db.setResult(defaultsSql("SCOTT", "GONE"), textRows({"COLUMN_NAME", "DATA_DEFAULT"}, {}));
    app.prompts.expectMessageContaining(PromptIcon::Warning, "SCOTT.GONE");
    CurrentTableDefinition(app.state).Columns.clear();
    EXPECT_EQ(BuildCreateTableScript(app.state, ObjectId::fromTyped("SCOTT.GONE")),
              QStringLiteral("/* SCOTT.GONEの CREATE TABLE SQL 文の取得に失敗 */\r\n"));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

} // namespace
