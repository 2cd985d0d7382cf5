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
#include "engine/script/ScriptReader.h"
#include "support/FakeServices.h"
#include "support/QuickPasswords.h"
#include "support/Requirements.h"
#include "support/TestFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;
using namespace veld::test;

namespace
{

// Every test runs twice, once through the embedded driver and once through the Oracle driver, on a
// fresh database file made in the test folder.
class DdlOnEngine : public ::testing::TestWithParam<DriverPath>
{
protected:
    void SetUp() override
    {
        const QString path = app.folder.path() + "/ddl.db";
        // This creates the SHOP user that every test logs in as.
        engine::createDatabase(path, "SHOP", "secret", veld::test::kQuickPasswords);
        DriverConnection c = driverConnection(GetParam(), app.folder.path(), path);
        // The factory is kept in a member because the session and database it creates are used
        // until TearDown.
        factory = std::move(c.factory);
        app.state.db.session = factory->CreateSession(c.host);
        ASSERT_TRUE(app.state.db.session);
        app.state.db.database = app.state.db.session->DbOpenDatabase(c.host, "shop/secret", 0);
        host = c.host;
    }
    void TearDown() override
    {
        // The connection objects held in app.state are released here, while the factory member
        // still exists.
        app.state.db.releaseAll();
        const QStringList problems = app.prompts.problems();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    void exec(const QString &sql)
    {
        // A failing statement is recorded as a test failure but does not stop the test, so later
        // steps run against whatever objects were made.
        try {
            app.state.db.database->DbExecuteSQL(sql);
        } catch (const DbError &e) {
            ADD_FAILURE() << sql.toStdString() << "\n" << e.text().toStdString();
        }
    }
    // Runs a script's statements, each ended by a "/" line.
    void runScript(const QString &script)
    {
        // The script is split on CRLF and the lines of a statement are joined with LF. Each "/"
        // line runs what has gathered. Text after the last "/", such as the empty piece after a
        // final CRLF, is never run.
        QString statement;
        for (const QString &line : script.split("\r\n")) {
            if (line == "/") {
                exec(statement);
                statement.clear();
            } else {
                statement += (statement.isEmpty() ? QString() : QStringLiteral("\n")) + line;
            }
        }
    }
    TestApp app;
    std::unique_ptr<SessionFactory> factory;
    QString host;
};

// driverPathName gives each instantiation a readable suffix in the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, DdlOnEngine, ::testing::Values(DriverPath::Embedded, DriverPath::Oci),
                         driverPathName);

// The table is made with plain DDL, not scripted rows. It must give the same eighteen lines as the
// catalogue test, and its CHECK constraint does not appear in the script.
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

    // Kind 0 with the typed name in the list goes through the table loader and builder.
    const ObjectScript script =
        BuildObjectCreateScript(app.state, 0, ObjectId{"SHOP", "ORDER_LINE"}, {"SHOP.ORDER_LINE"});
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

    // The script makes the same table again; its inline DEFAULT 1 NOT NULL
    // stores the default with the blank that follows it, which the script
    // leaves out.
    exec("DROP TABLE ORDER_LINE");
    // The script is run again after the drop, and rebuilding from the new table must return
    // exactly the same text.
    runScript(script.text);
    EXPECT_EQ(
        BuildObjectCreateScript(app.state, 0, ObjectId{"SHOP", "ORDER_LINE"}, {"SHOP.ORDER_LINE"}).text.toStdString(),
        expected.toStdString());
}

// One column line as the script lays it out.
QString columnLine(const char *lead, const QString &name, int nameWidth, const QString &type, int typeWidth,
                   const QString &rest = {})
{
    // Widths are passed in because they depend on the table: the longest quoted name plus one and
    // the longest type plus one.
    QString line =
        QLatin1String(lead) + (u'"' + name + u'"').leftJustified(nameWidth) + type.leftJustified(typeWidth) + rest;
    while (line.endsWith(u' '))
        line.chop(1);
    return line;
}

// Every type the result set's code cannot tell apart, identities with their
// options, DEFAULT ON NULL, a key on the column "Qty", ON DELETE
// SET NULL and a key to another owner's table: the script names each as it
// is, and run again it makes a table with the same script.
TEST_P(DdlOnEngine, EveryTypeRoundTripsThroughItsScript)
{
    exec("CREATE USER OTHER IDENTIFIED BY other");
    exec("GRANT CREATE SESSION TO OTHER");
    exec("CREATE TABLE OTHER.PARENT (ID NUMBER PRIMARY KEY)");
    // A key to another owner's table needs REFERENCES from that owner.
    app.state.db.session->DbOpenDatabase(host, "other/other", 0)->DbExecuteSQL("GRANT REFERENCES ON PARENT TO SHOP");
    exec("CREATE TABLE LOCAL_PARENT (CODE VARCHAR2(5) PRIMARY KEY)");
    // Quoting "Every_Type" keeps its mixed case, so the script must quote it again to make the
    // same table.
    exec("CREATE TABLE \"Every_Type\" (\n"
         "  ID NUMBER GENERATED ALWAYS AS IDENTITY (START WITH 100 INCREMENT BY 10 MAXVALUE 100000 CYCLE NOCACHE "
         "ORDER),\n"
         "  \"Qty\" NUMBER(7,2) DEFAULT ON NULL 0,\n"
         "  LOT NUMBER(5) DEFAULT 1 NOT NULL,\n"
         "  VC VARCHAR2(10 CHAR), VB VARCHAR2(10 BYTE), NV NVARCHAR2(10), NC NCHAR(5), CC CHAR(3 CHAR),\n"
         "  FL FLOAT(10), FD FLOAT, RL REAL, BF BINARY_FLOAT, BD BINARY_DOUBLE,\n"
         "  TS TIMESTAMP, TS3 TIMESTAMP(3), TZ TIMESTAMP(9) WITH TIME ZONE, LTZ TIMESTAMP WITH LOCAL TIME ZONE,\n"
         "  YM INTERVAL YEAR(4) TO MONTH, DS INTERVAL DAY TO SECOND,\n"
         "  NCL NCLOB, CL CLOB, UR UROWID, UR2 UROWID(100), RW RAW(16), N NUMBER, I INTEGER,\n"
         "  PARENT_ID NUMBER, CODE VARCHAR2(5),\n"
         "  CONSTRAINT \"pk_Every\" PRIMARY KEY (ID, \"Qty\"),\n"
         "  CONSTRAINT FK_OTHER FOREIGN KEY (PARENT_ID) REFERENCES OTHER.PARENT (ID) ON DELETE SET NULL,\n"
         "  CONSTRAINT FK_LOCAL FOREIGN KEY (CODE) REFERENCES SHOP.LOCAL_PARENT (CODE))");
    exec("CREATE TABLE ON_NULL_ID (ID INTEGER GENERATED BY DEFAULT ON NULL AS IDENTITY, NOTE VARCHAR2(10))");

    // These are the type texts the engine gives back. An identity NUMBER is "number" without
    // precision, FLOAT is float(126), REAL is float(63), bare TIMESTAMP is timestamp(6), INTERVAL
    // DAY TO SECOND is day(2) to second(6), INTEGER is number(38) and bare UROWID is urowid(4000).
    const std::vector<std::pair<QString, QString>> types = {
        {"ID", "number"},
        {"Qty", "number(7, 2)"},
        {"LOT", "number(5)"},
        {"VC", "varchar2(10 char)"},
        {"VB", "varchar2(10)"},
        {"NV", "nvarchar2(10)"},
        {"NC", "nchar(5)"},
        {"CC", "char(3 char)"},
        {"FL", "float(10)"},
        {"FD", "float(126)"},
        {"RL", "float(63)"},
        {"BF", "binary_float"},
        {"BD", "binary_double"},
        {"TS", "timestamp(6)"},
        {"TS3", "timestamp(3)"},
        {"TZ", "timestamp(9) with time zone"},
        {"LTZ", "timestamp(6) with local time zone"},
        {"YM", "interval year(4) to month"},
        {"DS", "interval day(2) to second(6)"},
        {"NCL", "nclob"},
        {"CL", "clob"},
        {"UR", "urowid(4000)"},
        {"UR2", "urowid(100)"},
        {"RW", "raw(16)"},
        {"N", "number"},
        {"I", "number(38)"},
        {"PARENT_ID", "number"},
        {"CODE", "varchar2(5)"},
    };
    // The empty last item makes the join end with a CRLF after "/".
    QStringList every = {"CREATE TABLE \"SHOP\".\"Every_Type\""};
    for (std::size_t i = 0; i < types.size(); ++i) {
        QString rest;
        if (i == 0)
            rest = "GENERATED ALWAYS AS IDENTITY (START WITH 100 INCREMENT BY 10 MAXVALUE 100000 CYCLE NOCACHE ORDER)";
        else if (i == 1)
            rest = "DEFAULT ON NULL 0";
        else if (i == 2)
            rest = "DEFAULT 1 NOT NULL";
        every << columnLine(i == 0 ? "(" : " ", types[i].first, 12, types[i].second, 34, rest) + u',';
    }
    // LOCAL_PARENT was named SHOP.LOCAL_PARENT in the DDL but is written without an owner because
    // it is the table's own owner. The PARENT table of OTHER keeps its owner.
    every << " CONSTRAINT \"pk_Every\" PRIMARY KEY (\"ID\", \"Qty\"),"
          << " CONSTRAINT \"FK_LOCAL\" FOREIGN KEY (\"CODE\") REFERENCES \"LOCAL_PARENT\"(\"CODE\"),"
          << " CONSTRAINT \"FK_OTHER\" FOREIGN KEY (\"PARENT_ID\") REFERENCES \"OTHER\".\"PARENT\"(\"ID\") ON DELETE "
             "SET NULL)"
          << "/"
          << "";
    // "NOTE" quoted is 6, so the name width is 7. varchar2(10) is 12, so the type width is 13. BY
    // DEFAULT ON NULL is written with only START WITH 1 INCREMENT BY 1.
    const QStringList onNull = {
        "CREATE TABLE \"SHOP\".\"ON_NULL_ID\"",
        "(\"ID\"   number(38)   GENERATED BY DEFAULT ON NULL AS IDENTITY (START WITH 1 INCREMENT BY 1),",
        " \"NOTE\" varchar2(10))", "/", ""};

    for (const auto &[table, expected] :
         {std::pair{QStringLiteral("Every_Type"), every}, std::pair{QStringLiteral("ON_NULL_ID"), onNull}}) {
        SCOPED_TRACE(table.toStdString());
        const ObjectId id{"SHOP", table};
        // An empty list is enough for kind 0 here, since the id already names the table.
        const QString script = BuildObjectCreateScript(app.state, 0, id, {}).text;
        EXPECT_EQ(script.toStdString(), expected.join("\r\n").toStdString());
        // QuoteObjectId quotes the mixed-case name so that the drop finds "Every_Type".
        exec("DROP TABLE " + QuoteObjectId(id));
        runScript(script);
        EXPECT_EQ(BuildObjectCreateScript(app.state, 0, id, {}).text.toStdString(), script.toStdString());
    }
}

// The Customer Orders tables (identities BY DEFAULT ON NULL, a TIMESTAMP,
// CHAR semantics) made from their scripts in another schema give the same
// scripts there.
TEST_P(DdlOnEngine, CustomerOrdersTablesRoundTripThroughTheirScripts)
{
    QFile file(test::sharedFixture(QStringLiteral("co/co_create.sql")));
    // The test does not go on without the shared schema fixture.
    VELD_REQUIRE(file.open(QIODevice::ReadOnly),
                 "the CO schema fixture is not available: " << file.fileName().toStdString());
    for (const engine::ScriptUnit &unit : engine::ScriptReader::readAll(QString::fromUtf8(file.readAll()))) {
        // Only SQL and PL/SQL units are run. Other kinds of script unit are skipped.
        if (unit.kind != engine::ScriptUnitKind::Sql && unit.kind != engine::ScriptUnitKind::PlSql)
            continue;
        try {
            app.state.db.database->DbExecuteSQL(unit.text);
        } catch (const DbError &) {
            // What needs JSON support stays out, as in the engine's own test.
        }
    }
    const QStringList tables = {"CUSTOMERS", "STORES", "PRODUCTS", "ORDERS", "SHIPMENTS", "ORDER_ITEMS", "INVENTORY"};
    QStringList scripts;
    for (const QString &table : tables)
        scripts << BuildObjectCreateScript(app.state, 0, ObjectId{"SHOP", table}, {}).text;
    // Index 3 is ORDERS. Only the head of its script is pinned, as an example of the identity,
    // timestamp and CHAR layout.
    EXPECT_TRUE(scripts[3].startsWith("CREATE TABLE \"SHOP\".\"ORDERS\"\r\n"
                                      "(\"ORDER_ID\"     number(38)        GENERATED BY DEFAULT ON NULL AS IDENTITY "
                                      "(START WITH 1 INCREMENT BY 1),\r\n"
                                      " \"ORDER_TMS\"    timestamp(6)      NOT NULL,\r\n"
                                      " \"CUSTOMER_ID\"  number(38)        NOT NULL,\r\n"
                                      " \"ORDER_STATUS\" varchar2(10 char) NOT NULL,\r\n"))
        << scripts[3].toStdString();

    // Switching the current schema to COPY makes the unqualified REFERENCES in the scripts resolve
    // to COPY's tables. The explicit "SHOP". prefixes are rewritten to "COPY". before running.
    exec("CREATE USER COPY IDENTIFIED BY copy");
    exec("ALTER SESSION SET CURRENT_SCHEMA = COPY");
    // The scripts run in list order, so a foreign key resolves only if the table it refers to was
    // made earlier in the list.
    for (const QString &script : scripts)
        runScript(QString(script).replace("\"SHOP\".", "\"COPY\"."));
    for (qsizetype i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].toStdString());
        EXPECT_EQ(BuildObjectCreateScript(app.state, 0, ObjectId{"COPY", tables[i]}, {}).text.toStdString(),
                  QString(scripts[i]).replace("\"SHOP\".", "\"COPY\".").toStdString());
    }
}

// Listed objects with upper-case namesakes are scripted as themselves.
TEST_P(DdlOnEngine, MixedCaseObjectsAreScriptedAsThemselves)
{
    // Each mixed-case object has an upper-case namesake, so a lookup that upper-cased the name
    // would find the wrong object and give a different script.
    exec("CREATE TABLE \"Stock\" (\"Qty\" NUMBER(5), NOTE NUMBER(3))");
    exec("CREATE TABLE STOCK (QTY NUMBER)");
    exec("CREATE INDEX \"ix_Qty\" ON \"Stock\" (\"Qty\" DESC)");
    exec("CREATE INDEX IX_QTY ON STOCK (QTY)");
    exec("CREATE SEQUENCE \"seq_Low\" INCREMENT BY 2");
    exec("CREATE SEQUENCE SEQ_LOW");
    exec("CREATE VIEW \"v_Stock\" AS SELECT \"Qty\" FROM \"Stock\"");
    exec("CREATE VIEW V_STOCK AS SELECT QTY FROM STOCK");
    exec("CREATE SYNONYM \"s_Stock\" FOR \"Stock\"");
    exec("CREATE OR REPLACE TRIGGER \"trg_Stock\" BEFORE INSERT ON \"Stock\" BEGIN NULL; END;");

    EXPECT_EQ(BuildObjectCreateScript(app.state, 0, ObjectId{"SHOP", "Stock"}, {"SHOP.Stock"}).text.toStdString(),
              "CREATE TABLE \"SHOP\".\"Stock\"\r\n(\"Qty\"  number(5),\r\n \"NOTE\" number(3))\r\n/\r\n");
    // The view text comes back as written, quotes included. Only the name on the CREATE line is
    // quoted by the builder.
    EXPECT_EQ(BuildObjectCreateScript(app.state, 1, ObjectId{"SHOP", "v_Stock"}, {"SHOP.v_Stock"}).text.toStdString(),
              "CREATE VIEW \"v_Stock\" AS \r\nSELECT \"Qty\" FROM \"Stock\"\r\n/");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId{"SHOP", "ix_Qty"},
                                      {"SHOP.ix_Qty", "--", "NORMAL", "SHOP.Stock"}, ObjectId{"SHOP", "Stock"})
                  .text.toStdString(),
              "CREATE INDEX \"SHOP\".\"ix_Qty\"\r\nON \"SHOP\".\"Stock\"(\"Qty\" DESC)\r\n/");
    // Only INCREMENT BY 2 was given, and the other lines show the values the engine fills in.
    EXPECT_EQ(BuildObjectCreateScript(app.state, 9, ObjectId{"SHOP", "seq_Low"}, {"SHOP.seq_Low"}).text.toStdString(),
              "CREATE SEQUENCE \"seq_Low\"\r\n       INCREMENT BY 2\r\n       MAXVALUE 9999999999999999999999999999\r\n"
              "       MINVALUE 1\r\n       CACHE 20\r\n/\r\n");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 10, ObjectId{"SHOP", "s_Stock"}, {"SHOP.s_Stock"}).text.toStdString(),
              "CREATE SYNONYM \"s_Stock\"\r\n       FOR \"SHOP\".\"Stock\"\r\n/\r\n");
    // The engine reports REFERENCING NEW AS NEW OLD AS OLD even for a statement trigger, so that
    // line appears here but not in the catalogue test.
    EXPECT_EQ(
        BuildObjectCreateScript(app.state, 8, ObjectId{"SHOP", "trg_Stock"}, {"SHOP.trg_Stock"}).text.toStdString(),
        "CREATE OR REPLACE TRIGGER \"trg_Stock\"\r\n BEFORE INSERT\r\n ON \"Stock\"\r\n"
        " REFERENCING NEW AS NEW OLD AS OLD\r\nBEGIN NULL; END;");
}

// WITH READ ONLY and WITH CHECK OPTION live in the catalogue as constraints of
// the view, not in its text: the script writes them back, and run again it
// makes a view with the same script.
TEST_P(DdlOnEngine, ViewOptionsAreScriptedAndMadeAgain)
{
    exec("CREATE TABLE STOCK (QTY NUMBER(5))");
    exec("CREATE VIEW V_RO AS SELECT QTY FROM STOCK WITH READ ONLY");
    exec("CREATE VIEW V_CK AS SELECT QTY FROM STOCK WHERE QTY > 0 WITH CHECK OPTION CONSTRAINT \"ck_Qty\"");
    // Without a constraint name the engine reports a generated one, and the script writes WITH
    // CHECK OPTION alone.
    exec("CREATE VIEW V_CK2 AS SELECT QTY FROM STOCK WHERE QTY > 0 WITH CHECK OPTION");
    const struct {
        const char *view;
        const char *expected;
    } cases[] = {
        {"V_RO", "CREATE VIEW \"V_RO\" AS \r\nSELECT QTY FROM STOCK\r\nWITH READ ONLY\r\n/"},
        {"V_CK", "CREATE VIEW \"V_CK\" AS \r\nSELECT QTY FROM STOCK WHERE QTY > 0\r\n"
                 "WITH CHECK OPTION CONSTRAINT \"ck_Qty\"\r\n/"},
        {"V_CK2", "CREATE VIEW \"V_CK2\" AS \r\nSELECT QTY FROM STOCK WHERE QTY > 0\r\nWITH CHECK OPTION\r\n/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        // Kind 1 reads the view options from the catalogue, since they are not part of the stored
        // text.
        const QString script =
            BuildObjectCreateScript(app.state, 1, ObjectId{"SHOP", c.view}, {QStringLiteral("SHOP.") + c.view}).text;
        EXPECT_EQ(script.toStdString(), c.expected);
        exec(QStringLiteral("DROP VIEW ") + c.view);
        runScript(script + "\r\n");
        EXPECT_EQ(
            BuildObjectCreateScript(app.state, 1, ObjectId{"SHOP", c.view}, {QStringLiteral("SHOP.") + c.view}).text,
            script);
    }
}

TEST_P(DdlOnEngine, OtherObjectKinds)
{
    exec("CREATE TABLE EMP (EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), DEPTNO NUMBER(2))");
    exec("CREATE VIEW V_EMP AS SELECT EMPNO, ENAME FROM EMP");
    // A column comment on the view adds the comment section after a blank line.
    exec(QStringLiteral("COMMENT ON COLUMN V_EMP.ENAME IS '氏名'"));
    // The index columns come back in definition order with their own directions, and UNIQUE comes
    // from "UQ" in the list.
    exec("CREATE UNIQUE INDEX IX_EMP ON EMP (DEPTNO, ENAME DESC)");
    exec("CREATE SEQUENCE SEQ_EMP INCREMENT BY 5 MAXVALUE 1000 MINVALUE 1 CYCLE NOCACHE");
    exec("CREATE SYNONYM S_EMP FOR EMP");
    // A sequence made with no options shows the defaults the builder writes: INCREMENT BY 1, the
    // 28-digit maximum, MINVALUE 1 and CACHE 20.
    exec("CREATE SEQUENCE SEQ_DEFAULT");

    EXPECT_EQ(BuildObjectCreateScript(app.state, 1, ObjectId{"SHOP", "V_EMP"}, {"SHOP.V_EMP"}).text.toStdString(),
              QStringLiteral("CREATE VIEW \"V_EMP\" AS \r\nSELECT EMPNO, ENAME FROM EMP\r\n/\r\n\r\n"
                             "COMMENT ON COLUMN \"V_EMP\".\"ENAME\" IS '氏名'\r\n/\r\n")
                  .toStdString());
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId{"SHOP", "IX_EMP"},
                                      {"SHOP.IX_EMP", "UQ", "NORMAL", "SHOP.EMP"}, ObjectId::fromTyped("SHOP.EMP"))
                  .text.toStdString(),
              "CREATE UNIQUE INDEX \"SHOP\".\"IX_EMP\"\r\nON \"SHOP\".\"EMP\"(\"DEPTNO\" ASC, \"ENAME\" DESC)\r\n/");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 9, ObjectId{"SHOP", "SEQ_EMP"}, {"SHOP.SEQ_EMP"}).text.toStdString(),
              "CREATE SEQUENCE SEQ_EMP\r\n       INCREMENT BY 5\r\n       MAXVALUE 1000\r\n       MINVALUE 1\r\n"
              "       CYCLE\r\n       NOCACHE\r\n/\r\n");
    EXPECT_EQ(
        BuildObjectCreateScript(app.state, 9, ObjectId{"SHOP", "SEQ_DEFAULT"}, {"SHOP.SEQ_DEFAULT"}).text.toStdString(),
        "CREATE SEQUENCE SEQ_DEFAULT\r\n       INCREMENT BY 1\r\n       MAXVALUE 9999999999999999999999999999\r\n"
        "       MINVALUE 1\r\n       CACHE 20\r\n/\r\n");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 10, ObjectId{"SHOP", "S_EMP"}, {"SHOP.S_EMP"}).text.toStdString(),
              "CREATE SYNONYM \"S_EMP\"\r\n       FOR \"SHOP\".\"EMP\"\r\n/\r\n");
}

TEST_P(DdlOnEngine, StoredCodeTriggersAndSpecialIndexes)
{
    exec("CREATE TABLE DEPT (DEPTNO NUMBER(2) PRIMARY KEY, DNAME VARCHAR2(14), LOC VARCHAR2(13))");
    // The procedure is stored with CRLF line ends, and each is written back as one CRLF.
    exec("CREATE OR REPLACE PROCEDURE TOUCH_DEPT(P NUMBER) IS\r\nBEGIN\r\n  NULL;\r\nEND;");
    exec("CREATE OR REPLACE TRIGGER TRG_DEPT_ROW\nBEFORE INSERT OR UPDATE ON DEPT\nFOR EACH ROW\nWHEN (NEW.DNAME IS "
         "NOT NULL)\nBEGIN\n  :NEW.DNAME := "
         "UPPER(:NEW.DNAME);\nEND;");
    exec("CREATE OR REPLACE TRIGGER TRG_DEPT_STMT\nAFTER DELETE ON DEPT\nBEGIN\n  NULL;\nEND;");
    exec("CREATE BITMAP INDEX IX_LOC ON DEPT (LOC)");
    exec("CREATE UNIQUE INDEX IX_DNAME_REV ON DEPT (DNAME) REVERSE");
    // The expression comes back as the engine stores it, bare UPPER(DNAME), not quoted as in the
    // scripted catalogue test.
    exec("CREATE INDEX IX_UPPER ON DEPT (UPPER(DNAME))");
    // A public synonym is reached through the id owner PUBLIC and targets SHOP's table.
    exec("CREATE PUBLIC SYNONYM DEPT_ALL FOR SHOP.DEPT");

    EXPECT_EQ(
        BuildObjectCreateScript(app.state, 4, ObjectId{"SHOP", "TOUCH_DEPT"}, {"SHOP.TOUCH_DEPT"}).text.toStdString(),
        "CREATE OR REPLACE PROCEDURE TOUCH_DEPT(P NUMBER) IS\r\nBEGIN\r\n  NULL;\r\nEND;\r\n");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 8, ObjectId{"SHOP", "TRG_DEPT_ROW"}, {"SHOP.TRG_DEPT_ROW"})
                  .text.toStdString(),
              "CREATE OR REPLACE TRIGGER TRG_DEPT_ROW\r\n BEFORE INSERT OR UPDATE\r\n ON DEPT\r\n"
              " REFERENCING NEW AS NEW OLD AS OLD\r\n FOR EACH ROW\r\n WHEN (NEW.DNAME IS NOT NULL)\r\nBEGIN\r\n  "
              ":NEW.DNAME := UPPER(:NEW.DNAME);\r\nEND;");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 8, ObjectId{"SHOP", "TRG_DEPT_STMT"}, {"SHOP.TRG_DEPT_STMT"})
                  .text.toStdString(),
              "CREATE OR REPLACE TRIGGER TRG_DEPT_STMT\r\n AFTER DELETE\r\n ON DEPT\r\n"
              " REFERENCING NEW AS NEW OLD AS OLD\r\nBEGIN\r\n  NULL;\r\nEND;");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId{"SHOP", "IX_LOC"},
                                      {"SHOP.IX_LOC", "--", "BITMAP", "SHOP.DEPT"}, ObjectId::fromTyped("SHOP.DEPT"))
                  .text.toStdString(),
              "CREATE BITMAP INDEX \"SHOP\".\"IX_LOC\"\r\nON \"SHOP\".\"DEPT\"(\"LOC\" ASC)\r\n/");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId{"SHOP", "IX_DNAME_REV"},
                                      {"SHOP.IX_DNAME_REV", "UQ", "REVERSE", "SHOP.DEPT"},
                                      ObjectId::fromTyped("SHOP.DEPT"))
                  .text.toStdString(),
              "CREATE UNIQUE INDEX \"SHOP\".\"IX_DNAME_REV\"\r\nON \"SHOP\".\"DEPT\"(\"DNAME\" ASC) REVERSE\r\n/");
    EXPECT_EQ(BuildObjectCreateScript(app.state, 2, ObjectId{"SHOP", "IX_UPPER"},
                                      {"SHOP.IX_UPPER", "--", "", "SHOP.DEPT"}, ObjectId::fromTyped("SHOP.DEPT"))
                  .text.toStdString(),
              "CREATE INDEX \"SHOP\".\"IX_UPPER\"\r\nON \"SHOP\".\"DEPT\"(UPPER(DNAME) ASC)\r\n/");
    EXPECT_EQ(
        BuildObjectCreateScript(app.state, 10, ObjectId{"PUBLIC", "DEPT_ALL"}, {"PUBLIC.DEPT_ALL"}).text.toStdString(),
        "CREATE PUBLIC SYNONYM \"DEPT_ALL\"\r\n       FOR \"SHOP\".\"DEPT\"\r\n/\r\n");
}

TEST_P(DdlOnEngine, ColumnTypesAsTheEngineReportsThem)
{
    exec("CREATE TABLE T (A NUMBER, C CHAR(3), D BLOB, F RAW(16), G FLOAT, H INTEGER, K "
         "NVARCHAR2(10))");
    EXPECT_TRUE(LoadTableDefinition(app.state, ObjectId::fromTyped("SHOP.T"))); // BLOB and RAW cannot be edited as text
    const std::vector<ColumnDefinition> &columns = CurrentTableDefinition(app.state).Columns;
    ASSERT_EQ(columns.size(), 7u);
    // A NUMBER column with no precision is shown in the type guide as 38 digits with Scale 0, yet
    // the script writes it as plain "number".
    EXPECT_EQ(columns[0].TypeGuide, QStringLiteral("A\u3000\u3000数字列-NUMBER-(38桁)"));
    EXPECT_EQ(columns[0].Scale, 0);
    // FLOAT without a precision comes back as float(126) and INTEGER as number(38). The name width
    // is 4 because every quoted name here is 3 long.
    EXPECT_EQ(BuildCreateTableScript(app.state, ObjectId::fromTyped("SHOP.T")).toStdString(),
              "CREATE TABLE \"SHOP\".\"T\"\r\n"
              "(\"A\" number,\r\n"
              " \"C\" char(3),\r\n"
              " \"D\" blob,\r\n"
              " \"F\" raw(16),\r\n"
              " \"G\" float(126),\r\n"
              " \"H\" number(38),\r\n"
              " \"K\" nvarchar2(10))\r\n"
              "/\r\n");
}

} // namespace
