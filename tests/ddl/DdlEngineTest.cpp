// The loader and the CREATE scripts against the embedded engine, reached by its
// own driver and by the Oracle driver over the stand-in client library: objects
// made by ordinary DDL come back as the scripts that would make them again, the
// same on both paths.

#include "ddl/CreateScripts.h"
#include "ddl/CreateTableScript.h"
#include "ddl/ObjectScript.h"
#include "ddl/TableDefinition.h"

#include "DriverPaths.h"
#include "engine/EngineSessionFactory.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;
using namespace veld::test;

namespace
{

class DdlOnEngine : public ::testing::TestWithParam<DriverPath>
{
protected:
    void SetUp() override
    {
        const QString path = app.folder.path() + "/ddl.db";
        engine::createDatabase(path, "SHOP", "secret");
        DriverConnection c = driverConnection(GetParam(), app.folder.path(), path);
        factory = std::move(c.factory);
        app.state.db.session = factory->CreateSession(c.host);
        ASSERT_TRUE(app.state.db.session);
        app.state.db.database = app.state.db.session->DbOpenDatabase(c.host, "shop/secret", 0);
    }
    void TearDown() override
    {
        app.state.db.releaseAll();
        const QStringList problems = app.prompts.problems();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    void exec(const QString &sql)
    {
        try {
            app.state.db.database->DbExecuteSQL(sql);
        } catch (const DbError &e) {
            ADD_FAILURE() << sql.toStdString() << "\n" << e.text().toStdString();
        }
    }
    TestApp app;
    std::unique_ptr<SessionFactory> factory;
};

INSTANTIATE_TEST_SUITE_P(Drivers, DdlOnEngine, ::testing::Values(DriverPath::Embedded, DriverPath::Oci),
                         driverPathName);

TEST_P(DdlOnEngine, OrderLineGivesTheEighteenLines)
{
    exec("CREATE TABLE ITEM (ITEM_CODE VARCHAR2(20) PRIMARY KEY)");
    exec("CREATE TABLE ORDER_HEAD (ORDER_NO NUMBER(10) PRIMARY KEY)");
    exec("CREATE TABLE ORDER_LINE (\n"
         "  ORDER_NO NUMBER(10) NOT NULL,\n"
         "  LINE_NO NUMBER(4) NOT NULL,\n"
         "  ITEM_CODE VARCHAR2(20) NOT NULL,\n"
         "  QTY NUMBER(7,2) DEFAULT 1,\n"
         "  NOTE VARCHAR2(200),\n"
         "  CREATED DATE DEFAULT SYSDATE,\n"
         "  CONSTRAINT PK_ORDER_LINE PRIMARY KEY (ORDER_NO, LINE_NO),\n"
         "  CONSTRAINT FK_ORDER_LINE_ITEM FOREIGN KEY (ITEM_CODE) REFERENCES ITEM (ITEM_CODE),\n"
         "  CONSTRAINT FK_ORDER_LINE_ORDER FOREIGN KEY (ORDER_NO) REFERENCES ORDER_HEAD (ORDER_NO) ON DELETE CASCADE,\n"
         "  CONSTRAINT UQ_ORDER_LINE UNIQUE (ORDER_NO, ITEM_CODE),\n"
         "  CONSTRAINT CK_ORDER_LINE_QTY CHECK (QTY > 0))");
    // Made NOT NULL afterwards: inline, the blank before NOT NULL would become
    // part of the stored default text, as Oracle keeps it.
    exec("ALTER TABLE ORDER_LINE MODIFY (QTY NOT NULL)");
    exec(QStringLiteral("COMMENT ON TABLE ORDER_LINE IS '受注明細'"));
    exec(QStringLiteral("COMMENT ON COLUMN ORDER_LINE.ORDER_NO IS '受注番号'"));
    exec(QStringLiteral("COMMENT ON COLUMN ORDER_LINE.QTY IS '数量'"));

    const ObjectScript script =
        BuildObjectCreateScript(app.state, 0, ObjectId::fromTyped("SHOP.ORDER_LINE"), {"SHOP.ORDER_LINE"});
    const QString expected = QStringLiteral(
        "CREATE TABLE \"SHOP\".\"ORDER_LINE\"\r\n"
        "(\"ORDER_NO\"  number(10)    NOT NULL,\r\n"
        " \"LINE_NO\"   number(4)     NOT NULL,\r\n"
        " \"ITEM_CODE\" varchar2(20)  NOT NULL,\r\n"
        " \"QTY\"       number(7, 2)  DEFAULT 1 NOT NULL,\r\n"
        " \"NOTE\"      varchar2(200),\r\n"
        " \"CREATED\"   date          DEFAULT SYSDATE,\r\n"
        " CONSTRAINT \"PK_ORDER_LINE\" PRIMARY KEY (\"ORDER_NO\", \"LINE_NO\"),\r\n"
        " CONSTRAINT \"FK_ORDER_LINE_ITEM\" FOREIGN KEY (\"ITEM_CODE\") REFERENCES \"ITEM\"(\"ITEM_CODE\"),\r\n"
        " CONSTRAINT \"FK_ORDER_LINE_ORDER\" FOREIGN KEY (\"ORDER_NO\") REFERENCES \"ORDER_HEAD\"(\"ORDER_NO\") ON "
        "DELETE CASCADE,\r\n"
        " CONSTRAINT \"UQ_ORDER_LINE\" UNIQUE (\"ORDER_NO\", \"ITEM_CODE\"))\r\n"
        "/\r\n"
        "COMMENT ON TABLE \"SHOP\".\"ORDER_LINE\" IS '受注明細'\r\n"
        "/\r\n"
        "COMMENT ON COLUMN \"SHOP\".\"ORDER_LINE\".\"ORDER_NO\" IS '受注番号'\r\n"
        "/\r\n"
        "COMMENT ON COLUMN \"SHOP\".\"ORDER_LINE\".\"QTY\" IS '数量'\r\n"
        "/\r\n");
    EXPECT_EQ(script.text.toStdString(), expected.toStdString());

    // The script makes the same table again; its inline DEFAULT 1 NOT NULL now
    // stores the default with the blank that follows it.
    exec("DROP TABLE ORDER_LINE");
    QString statement;
    for (const QString &line : script.text.split("\r\n")) {
        if (line == "/") {
            exec(statement);
            statement.clear();
        } else {
            statement += (statement.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        }
    }
    QString again = expected;
    again.replace("DEFAULT 1 NOT NULL", "DEFAULT 1  NOT NULL");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 0, ObjectId::fromTyped("SHOP.ORDER_LINE"), {"SHOP.ORDER_LINE"})
                  .text.toStdString(),
              again.toStdString());
}

TEST_P(DdlOnEngine, OtherObjectKinds)
{
    exec("CREATE TABLE EMP (EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), DEPTNO NUMBER(2))");
    exec("CREATE VIEW V_EMP AS SELECT EMPNO, ENAME FROM EMP");
    exec(QStringLiteral("COMMENT ON COLUMN V_EMP.ENAME IS '氏名'"));
    exec("CREATE UNIQUE INDEX IX_EMP ON EMP (DEPTNO, ENAME DESC)");
    exec("CREATE SEQUENCE SEQ_EMP INCREMENT BY 5 MAXVALUE 1000 MINVALUE 1 CYCLE NOCACHE");
    exec("CREATE SYNONYM S_EMP FOR EMP");
    exec("CREATE SEQUENCE SEQ_DEFAULT");

    EXPECT_EQ(
        BuildObjectCreateScript(app.state, 1, ObjectId::fromTyped("SHOP.V_EMP"), {"SHOP.V_EMP"}).text.toStdString(),
        QStringLiteral("CREATE VIEW \"V_EMP\" AS \r\nSELECT EMPNO, ENAME FROM EMP\r\n/\r\n\r\n"
                       "COMMENT ON COLUMN \"V_EMP\".\"ENAME\" IS '氏名'\r\n/\r\n")
            .toStdString());
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId::fromTyped("SHOP.IX_EMP"),
                                      {"SHOP.IX_EMP", "UQ", "NORMAL", "SHOP.EMP"}, ObjectId::fromTyped("SHOP.EMP"))
                  .text.toStdString(),
              "CREATE UNIQUE INDEX \"SHOP\".\"IX_EMP\"\r\nON \"SHOP\".\"EMP\"(\"DEPTNO\" ASC, \"ENAME\" DESC)\r\n/");
    EXPECT_EQ(
        BuildObjectCreateScript(app.state, 9, ObjectId::fromTyped("SHOP.SEQ_EMP"), {"SHOP.SEQ_EMP"}).text.toStdString(),
        "CREATE SEQUENCE SEQ_EMP\r\n       INCREMENT BY 5\r\n       MAXVALUE 1000\r\n       MINVALUE 1\r\n"
        "       CYCLE\r\n       NOCACHE\r\n/\r\n");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 9, ObjectId::fromTyped("SHOP.SEQ_DEFAULT"), {"SHOP.SEQ_DEFAULT"})
                  .text.toStdString(),
              "CREATE SEQUENCE SEQ_DEFAULT\r\n       INCREMENT BY 1\r\n       MAXVALUE 9999999999999999999999999999\r\n"
              "       MINVALUE 1\r\n       CACHE 20\r\n/\r\n");
    EXPECT_EQ(
        BuildObjectCreateScript(app.state, 10, ObjectId::fromTyped("SHOP.S_EMP"), {"SHOP.S_EMP"}).text.toStdString(),
        "CREATE SYNONYM \"S_EMP\"\r\n       FOR \"SHOP\".\"EMP\"\r\n/\r\n");
}

TEST_P(DdlOnEngine, StoredCodeTriggersAndSpecialIndexes)
{
    exec("CREATE TABLE DEPT (DEPTNO NUMBER(2) PRIMARY KEY, DNAME VARCHAR2(14), LOC VARCHAR2(13))");
    exec("CREATE OR REPLACE PROCEDURE TOUCH_DEPT(P NUMBER) IS\r\nBEGIN\r\n  NULL;\r\nEND;");
    exec("CREATE OR REPLACE TRIGGER TRG_DEPT_ROW\nBEFORE INSERT OR UPDATE ON DEPT\nFOR EACH ROW\nWHEN (NEW.DNAME IS "
         "NOT NULL)\nBEGIN\n  :NEW.DNAME := "
         "UPPER(:NEW.DNAME);\nEND;");
    exec("CREATE OR REPLACE TRIGGER TRG_DEPT_STMT\nAFTER DELETE ON DEPT\nBEGIN\n  NULL;\nEND;");
    exec("CREATE BITMAP INDEX IX_LOC ON DEPT (LOC)");
    exec("CREATE UNIQUE INDEX IX_DNAME_REV ON DEPT (DNAME) REVERSE");
    exec("CREATE INDEX IX_UPPER ON DEPT (UPPER(DNAME))");
    exec("CREATE PUBLIC SYNONYM DEPT_ALL FOR SHOP.DEPT");

    EXPECT_EQ(BuildObjectCreateScript(app.state, 4, ObjectId::fromTyped("SHOP.TOUCH_DEPT"), {"SHOP.TOUCH_DEPT"})
                  .text.toStdString(),
              "CREATE OR REPLACE PROCEDURE TOUCH_DEPT(P NUMBER) IS\r\nBEGIN\r\n  NULL;\r\nEND;\r\n");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 8, ObjectId::fromTyped("SHOP.TRG_DEPT_ROW"), {"SHOP.TRG_DEPT_ROW"})
                  .text.toStdString(),
              "CREATE OR REPLACE TRIGGER TRG_DEPT_ROW\r\n BEFORE INSERT OR UPDATE\r\n ON DEPT\r\n"
              " REFERENCING NEW AS NEW OLD AS OLD\r\n FOR EACH ROW\r\n WHEN (NEW.DNAME IS NOT NULL)\r\nBEGIN\r\n  "
              ":NEW.DNAME := UPPER(:NEW.DNAME);\r\nEND;");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 8, ObjectId::fromTyped("SHOP.TRG_DEPT_STMT"), {"SHOP.TRG_DEPT_STMT"})
                  .text.toStdString(),
              "CREATE OR REPLACE TRIGGER TRG_DEPT_STMT\r\n AFTER DELETE\r\n ON DEPT\r\n"
              " REFERENCING NEW AS NEW OLD AS OLD\r\nBEGIN\r\n  NULL;\r\nEND;");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId::fromTyped("SHOP.IX_LOC"),
                                      {"SHOP.IX_LOC", "--", "BITMAP", "SHOP.DEPT"}, ObjectId::fromTyped("SHOP.DEPT"))
                  .text.toStdString(),
              "CREATE BITMAP INDEX \"SHOP\".\"IX_LOC\"\r\nON \"SHOP\".\"DEPT\"(\"LOC\" ASC)\r\n/");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId::fromTyped("SHOP.IX_DNAME_REV"),
                                      {"SHOP.IX_DNAME_REV", "UQ", "REVERSE", "SHOP.DEPT"},
                                      ObjectId::fromTyped("SHOP.DEPT"))
                  .text.toStdString(),
              "CREATE UNIQUE INDEX \"SHOP\".\"IX_DNAME_REV\"\r\nON \"SHOP\".\"DEPT\"(\"DNAME\" ASC) REVERSE\r\n/");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId::fromTyped("SHOP.IX_UPPER"),
                                      {"SHOP.IX_UPPER", "--", "", "SHOP.DEPT"}, ObjectId::fromTyped("SHOP.DEPT"))
                  .text.toStdString(),
              "CREATE INDEX \"SHOP\".\"IX_UPPER\"\r\nON \"SHOP\".\"DEPT\"(UPPER(DNAME) ASC)\r\n/");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 10, ObjectId::fromTyped("PUBLIC.DEPT_ALL"), {"PUBLIC.DEPT_ALL"})
                  .text.toStdString(),
              "CREATE PUBLIC SYNONYM \"DEPT_ALL\"\r\n       FOR \"SHOP\".\"DEPT\"\r\n/\r\n");
}

TEST_P(DdlOnEngine, ColumnTypesAsTheEngineReportsThem)
{
    exec("CREATE TABLE T (A NUMBER, C CHAR(3), D BLOB, F RAW(16), G FLOAT, H INTEGER, K "
         "NVARCHAR2(10))");
    EXPECT_TRUE(LoadTableDefinition(app.state, ObjectId::fromTyped("SHOP.T"))); // BLOB and RAW cannot be edited as text
    const std::vector<ColumnDefinition> &columns = CurrentTableDefinition(app.state).Columns;
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_EQ(columns[0].TypeGuide, QStringLiteral("A\u3000\u3000数字列-NUMBER-(38桁)"));
    EXPECT_EQ(columns[0].Scale, 0);
    EXPECT_EQ(BuildCreateTableScript(app.state, ObjectId::fromTyped("SHOP.T")).toStdString(),
              "CREATE TABLE \"SHOP\".\"T\"\r\n"
              "(\"A\" number,\r\n"
              " \"C\" char(3),\r\n"
              " \"D\" blob,\r\n"
              " \"F\" raw(16),\r\n"
              " \"G\" number,\r\n"
              " \"H\" number(38),\r\n"
              " \"K\" varchar2(20))\r\n"
              "/\r\n");
}

} // namespace
