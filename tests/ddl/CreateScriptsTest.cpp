// CREATE scripts of views, stored code, triggers, sequences, synonyms and
// indexes, to the byte, from a scripted catalogue.

#include "ddl/CreateScripts.h"
#include "ddl/ObjectScript.h"
#include "ddl/TableDefinition.h"

#include "CatalogFixture.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;
using namespace veld::test;

namespace
{

// Each test gets its own TestApp with a connected FakeDatabase. TearDown fails the test when the
// prompt recorder reports any problems, so a test that provokes a warning announces it first with
// expectMessage or expectMessageContaining.
class CreateScripts : public ::testing::Test
{
protected:
    TestApp app;
    // Members are initialised in declaration order, so app is fully built before connectFake runs
    // on it; declaring db above app would bind the reference through an unconstructed object.
    FakeDatabase &db = app.connectFake();
    // The builders read this shared definition and the loaders overwrite it, so the tests below
    // set its fields directly before each build and read them back after each load.
    TableDefinition &def() { return CurrentTableDefinition(app.state); }
    void TearDown() override
    {
        const QStringList problems = app.prompts.problems();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
};

// --- views

void scriptViewOptions(FakeDatabase &db, const QString &owner, const QString &view,
                       const std::vector<QStringList> &rows)
{
    // Registers the exact text of the view-options query, with its CRLFs and indentation. A query
    // whose text has not been registered fails with ORA-00942, so any change to the query text in
    // the builder must be matched here byte for byte.
    db.setResult(QStringLiteral("SELECT CONSTRAINT_TYPE,CONSTRAINT_NAME,GENERATED\r\n  FROM ALL_CONSTRAINTS\r\n"
                                " WHERE OWNER = '%1'\r\n   AND TABLE_NAME = '%2'\r\n"
                                "   AND CONSTRAINT_TYPE IN ('O','V')")
                     .arg(owner, view),
                 textRows({"CONSTRAINT_TYPE", "CONSTRAINT_NAME", "GENERATED"}, rows));
}

// fromTyped upper-cases "scott.v_emp" to SCOTT and V_EMP, and those are the values the registered
// query text contains.
TEST_F(CreateScripts, ViewTextIsLoadedByOwnerAndName)
{
    db.setResult("SELECT TEXT\r\n  FROM ALL_VIEWS\r\n WHERE OWNER = 'SCOTT'\r\n   AND VIEW_NAME = 'V_EMP'\r\n",
                 textRows({"TEXT"}, {{"select \"EMPNO\" from emp"}}));
    LoadViewText(app.state, ObjectId::fromTyped("scott.v_emp"));
    EXPECT_EQ(def().ViewText, "select \"EMPNO\" from emp");

    // Nothing is registered for GONE, so the query fails with 942. The warning is shown and
    // ViewText is left empty rather than keeping the earlier V_EMP text.
    app.prompts.expectMessage(PromptIcon::Warning, "942\nORA-00942: table or view does not exist");
    LoadViewText(app.state, ObjectId::fromTyped("scott.gone"));
    EXPECT_EQ(def().ViewText, QString());
}

// The view text is written as stored: its inner "\n" is kept, and only the lines the builder adds
// end in CRLF.
TEST_F(CreateScripts, ViewScripts)
{
    struct Case {
        const char *what;
        QString tableComment;
        std::vector<QString> columnComments;
        QString expected;
    };
    // Without comments the script ends at "/" with no trailing CRLF. Each comment adds a blank
    // line once, then its own statement and a "/\r\n".
    const QString head = "CREATE VIEW \"V_EMP\" AS \r\nselect a,\nb from emp\r\n/";
    // Empty comments are skipped, the table comment comes before the column comments, and every
    // single quote is doubled: "it's B" is written as 'it''s B'. The comments use the bare view
    // name, not the owner-qualified one.
    const std::vector<Case> cases = {
        {"no comments", {}, {"", ""}, head},
        {"column comments only",
         {},
         {"", "it's B"},
         head + "\r\n\r\nCOMMENT ON COLUMN \"V_EMP\".\"B\" IS 'it''s B'\r\n/\r\n"},
        {"both",
         QStringLiteral("社員'ビュー"),
         {QStringLiteral("番号"), ""},
         head + QStringLiteral("\r\n\r\nCOMMENT ON TABLE \"V_EMP\" IS '社員''ビュー'\r\n/\r\n"
                               "COMMENT ON COLUMN \"V_EMP\".\"A\" IS '番号'\r\n/\r\n")},
    };
    // Registered once with no rows, so none of the cases gets a WITH clause.
    scriptViewOptions(db, "SCOTT", "V_EMP", {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        def().ViewText = "select a,\nb from emp";
        def().TableComment = c.tableComment;
        // Both columns are reset for each case so that a comment from one case cannot carry into
        // the next.
        def().Columns.assign(2, {});
        def().Columns[0].Name = "A";
        def().Columns[1].Name = "B";
        def().Columns[0].Comment = c.columnComments[0];
        def().Columns[1].Comment = c.columnComments[1];
        EXPECT_EQ(BuildCreateViewScript(app.state, ObjectId::fromTyped("SCOTT.V_EMP")), c.expected);
    }
    // Text made only of blanks counts as no text, and the builder returns the one-line failure
    // comment that names the object instead of a script.
    def().ViewText = "  ";
    EXPECT_EQ(BuildCreateViewScript(app.state, ObjectId::fromTyped("SCOTT.V_EMP")),
              QStringLiteral("/* SCOTT.V_EMPの CREATE VIEW SQL 文の取得に失敗 */\r\n"));

    // The options the catalogue keeps as the view's constraints follow the text.
    def().TableComment.clear();
    def().Columns.clear();
    def().ViewText = "select a from emp";
    // An 'O' row gives WITH READ ONLY, and its generated name SYS_C0042 is not written. The clause
    // goes between the text and the closing "/".
    scriptViewOptions(db, "SCOTT", "V_EMP", {{"O", "SYS_C0042", "GENERATED NAME"}});
    EXPECT_EQ(BuildCreateViewScript(app.state, ObjectId::fromTyped("SCOTT.V_EMP")),
              "CREATE VIEW \"V_EMP\" AS \r\nselect a from emp\r\nWITH READ ONLY\r\n/");
    // A 'V' row with a user-given name gives WITH CHECK OPTION CONSTRAINT with the name quoted and
    // its case kept. This registration replaces the one before it for the same query text.
    scriptViewOptions(db, "SCOTT", "V_EMP", {{"V", "ck_Emp", "USER NAME"}});
    EXPECT_EQ(BuildCreateViewScript(app.state, ObjectId::fromTyped("SCOTT.V_EMP")),
              "CREATE VIEW \"V_EMP\" AS \r\nselect a from emp\r\nWITH CHECK OPTION CONSTRAINT \"ck_Emp\"\r\n/");
}

// --- stored code

QString sourceSql(const char *type, const char *owner, const char *name)
{
    // ORDER BY LINE makes the rows come back in source-line order, and the builder joins them in
    // that order.
    return QStringLiteral("SELECT TEXT\r\n  FROM ALL_SOURCE\r\n WHERE TYPE = '%1'\r\n   AND OWNER = '%2'\r\n"
                          "   AND NAME = '%3'\r\n ORDER BY LINE")
        .arg(QLatin1String(type), QLatin1String(owner), QLatin1String(name));
}

// Each row is one source line. A trailing CRLF or LF is taken off and a single CRLF is put back,
// and the last row, which has no line end, gets one too. For example, "BEGIN\n" becomes
// "BEGIN\r\n".
TEST_F(CreateScripts, StoredCodeLinesEndWithOneCrLfWhateverTheCatalogueHolds)
{
    db.setResult(
        sourceSql("PROCEDURE", "SCOTT", "RAISE_SAL"),
        textRows({"TEXT"}, {{"PROCEDURE raise_sal(p NUMBER) IS\r\n"}, {"BEGIN\n"}, {"  NULL;\r\n"}, {"END;"}}));
    // The five-letter code "PROCE" picks TYPE = 'PROCEDURE' in the query, and the owner and name
    // are upper-cased from the typed id.
    EXPECT_EQ(BuildStoredCodeScript(app.state, ObjectId::fromTyped("scott.raise_sal"), "PROCE"),
              "CREATE OR REPLACE PROCEDURE raise_sal(p NUMBER) IS\r\nBEGIN\r\n  NULL;\r\nEND;\r\n");

    // "PKGBD" queries TYPE 'PACKAGE BODY'. With no rows, only the CREATE OR REPLACE prefix is
    // returned, with no line end.
    db.setResult(sourceSql("PACKAGE BODY", "SCOTT", "PKG"), textRows({"TEXT"}, {}));
    EXPECT_EQ(BuildStoredCodeScript(app.state, ObjectId::fromTyped("SCOTT.PKG"), "PKGBD"), "CREATE OR REPLACE ");
    // The same name is registered under both types, so "FUNCT" and "PKGHD" can be checked to reach
    // FUNCTION and PACKAGE respectively.
    for (const char *type : {"FUNCTION", "PACKAGE"})
        db.setResult(sourceSql(type, "SCOTT", "F"), textRows({"TEXT"}, {{"X"}}));
    EXPECT_EQ(BuildStoredCodeScript(app.state, ObjectId::fromTyped("SCOTT.F"), "FUNCT"), "CREATE OR REPLACE X\r\n");
    EXPECT_EQ(BuildStoredCodeScript(app.state, ObjectId::fromTyped("SCOTT.F"), "PKGHD"), "CREATE OR REPLACE X\r\n");

    // A failed query returns an empty string, not the bare prefix that the empty result above
    // gives.
    app.prompts.expectMessage(PromptIcon::Warning, "942\nORA-00942: table or view does not exist");
    EXPECT_EQ(BuildStoredCodeScript(app.state, ObjectId::fromTyped("SCOTT.GONE"), "PROCE"), QString());
}

// --- triggers

QString triggerSql(const char *name)
{
    // The owner is fixed to SCOTT, and the trigger name is inserted exactly as given.
    return QStringLiteral("SELECT TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, TABLE_NAME, REFERENCING_NAMES, "
                          "WHEN_CLAUSE, TRIGGER_BODY\r\n"
                          "  FROM ALL_TRIGGERS\r\n WHERE OWNER = 'SCOTT'\r\n   AND TRIGGER_NAME = '%1'\r\n")
        .arg(QLatin1String(name));
}

TEST_F(CreateScripts, RowAndStatementTriggers)
{
    const QStringList fields = {"TRIGGER_TYPE",      "TRIGGERING_EVENT", "TABLE_OWNER", "TABLE_NAME",
                                "REFERENCING_NAMES", "WHEN_CLAUSE",      "TRIGGER_BODY"};
    // "AFTER EACH ROW" is split: AFTER goes before the event, and FOR EACH ROW goes after
    // REFERENCING. The WHEN clause is wrapped in parentheses, and the body's line ends are
    // normalised to CRLF, including the final one.
    db.setResult(triggerSql("TRG_ROW"), textRows(fields, {{"AFTER EACH ROW", "INSERT OR UPDATE", "SCOTT", "EMP",
                                                           "REFERENCING NEW AS NEW OLD AS OLD", "NEW.X IS NULL",
                                                           "BEGIN\n  :NEW.X := 1;\r\nEND;\n"}}));
    EXPECT_EQ(BuildTriggerScript(app.state, ObjectId::fromTyped("scott.trg_row")),
              "CREATE OR REPLACE TRIGGER TRG_ROW\r\n AFTER INSERT OR UPDATE\r\n ON EMP\r\n"
              " REFERENCING NEW AS NEW OLD AS OLD\r\n FOR EACH ROW\r\n WHEN (NEW.X IS NULL)\r\nBEGIN\r\n  :NEW.X := "
              "1;\r\nEND;\r\n");

    // Null REFERENCING and WHEN fields add no lines and there is no FOR EACH ROW. The body is
    // written without a line end added when it has none.
    db.setResult(triggerSql("TRG_STMT"), textRows(fields, {{"BEFORE STATEMENT", "DELETE", "SCOTT", "DEPT", QString(),
                                                            QString(), "BEGIN NULL; END;"}}));
    EXPECT_EQ(BuildTriggerScript(app.state, ObjectId::fromTyped("SCOTT.TRG_STMT")),
              "CREATE OR REPLACE TRIGGER TRG_STMT\r\n BEFORE DELETE\r\n ON DEPT\r\nBEGIN NULL; END;");

    // A listed lower-case trigger on another owner's mixed-case table.
    db.setResult(triggerSql("trg_Low"), textRows(fields, {{"BEFORE STATEMENT", "DELETE", "HR", "Emp", QString(),
                                                           QString(), "BEGIN NULL; END;"}}));
    // A braced ObjectId keeps its case, unlike fromTyped. The lower-case trigger name is therefore
    // quoted. The table owner HR differs from the trigger owner, so it is written as a bare
    // prefix, and the mixed-case table name is quoted.
    EXPECT_EQ(BuildTriggerScript(app.state, ObjectId{"SCOTT", "trg_Low"}),
              "CREATE OR REPLACE TRIGGER \"trg_Low\"\r\n BEFORE DELETE\r\n ON HR.\"Emp\"\r\nBEGIN NULL; END;");

    // An empty result is treated as an error: the ORA-01403 warning is shown and the script is
    // empty.
    db.setResult(triggerSql("GONE"), textRows(fields, {}));
    app.prompts.expectMessage(PromptIcon::Warning, "1403\nORA-01403: no data found");
    EXPECT_EQ(BuildTriggerScript(app.state, ObjectId::fromTyped("SCOTT.GONE")), QString());
}

// --- names written bare by a script

TEST(ScriptNames, OnlyOrdinaryUpperCaseNamesStayBare)
{
    // A name stays bare only when it starts with an upper-case letter and holds only upper-case
    // letters, digits, $, # and _. A reserved word such as ORDER, a leading digit, a blank or
    // full-width letters make ScriptName quote it.
    const std::vector<std::pair<QString, QString>> cases = {
        {"SEQ_EMP", "SEQ_EMP"},
        {"A$#1", "A$#1"},
        {"seq_Emp", "\"seq_Emp\""},
        {"ORDER", "\"ORDER\""},
        {"1A", "\"1A\""},
        {"MY SEQ", "\"MY SEQ\""},
        {QStringLiteral("社員"), QStringLiteral("\"社員\"")},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(ScriptName(name), expected) << name.toStdString();
}

// --- sequences

TEST_F(CreateScripts, Sequences)
{
    const QString sql = "SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, CACHE_SIZE\r\n"
                        "  FROM ALL_SEQUENCES\r\n WHERE SEQUENCE_OWNER = 'SCOTT'\r\n   AND SEQUENCE_NAME = '%1'\r\n";
    // MIN_VALUE is 1 and INCREMENT_BY is -5 in every row. Only the maximum, the cycle flag and the
    // cache size vary between the two sequences.
    auto table = [](const char *max, const char *cycle, const char *cache) {
        FakeTable t;
        for (const char *n : {"MIN_VALUE", "MAX_VALUE", "INCREMENT_BY", "CYCLE_FLAG", "CACHE_SIZE"})
            t.columns.push_back({n});
        // The numbers are passed as decimal strings, so the 28-digit maximum below reaches the
        // script exactly.
        t.rows.push_back({Value::fromNumber("1"), Value::fromNumber(max), Value::fromNumber("-5"),
                          Value::fromText(cycle), Value::fromNumber(cache)});
        return t;
    };
    // The lines come in this order: INCREMENT BY, MAXVALUE, MINVALUE, then CYCLE when the flag is
    // Y, then NOCACHE for a cache of 0 or CACHE n otherwise. Each line is indented seven spaces,
    // and the statement ends with "/\r\n".
    db.setResult(sql.arg("SEQ_A"), table("100", "Y", "0"));
    db.setResult(sql.arg("SEQ_B"), table("9999999999999999999999999999", "N", "20"));
    EXPECT_EQ(BuildSequenceScript(app.state, ObjectId::fromTyped("scott.seq_a")), "CREATE SEQUENCE SEQ_A\r\n"
                                                                                  "       INCREMENT BY -5\r\n"
                                                                                  "       MAXVALUE 100\r\n"
                                                                                  "       MINVALUE 1\r\n"
                                                                                  "       CYCLE\r\n"
                                                                                  "       NOCACHE\r\n"
                                                                                  "/\r\n");
    EXPECT_EQ(BuildSequenceScript(app.state, ObjectId::fromTyped("SCOTT.SEQ_B")),
              "CREATE SEQUENCE SEQ_B\r\n"
              "       INCREMENT BY -5\r\n"
              "       MAXVALUE 9999999999999999999999999999\r\n"
              "       MINVALUE 1\r\n"
              "       CACHE 20\r\n"
              "/\r\n");
}

// --- synonyms

TEST_F(CreateScripts, PublicAndPrivateSynonyms)
{
    // The owner PUBLIC chooses CREATE PUBLIC SYNONYM. Unlike sequence names, the synonym name and
    // its target are always quoted here.
    const QString sql = "SELECT TABLE_OWNER, TABLE_NAME\r\n  FROM ALL_SYNONYMS\r\n WHERE OWNER = '%1'\r\n"
                        "   AND SYNONYM_NAME = '%2'\r\n";
    db.setResult(sql.arg("PUBLIC", "EMP"), textRows({"TABLE_OWNER", "TABLE_NAME"}, {{"SCOTT", "EMP"}}));
    db.setResult(sql.arg("HR", "E"), textRows({"TABLE_OWNER", "TABLE_NAME"}, {{"SCOTT", "EMP"}}));
    EXPECT_EQ(BuildSynonymScript(app.state, ObjectId::fromTyped("PUBLIC.EMP")),
              "CREATE PUBLIC SYNONYM \"EMP\"\r\n       FOR \"SCOTT\".\"EMP\"\r\n/\r\n");
    EXPECT_EQ(BuildSynonymScript(app.state, ObjectId::fromTyped("hr.e")),
              "CREATE SYNONYM \"E\"\r\n       FOR \"SCOTT\".\"EMP\"\r\n/\r\n");
}

// --- indexes

QString indexColumnsSql(const char *owner, const char *index)
{
    // %1 is the owner and %2 the index, even though the index appears first in the text. arg fills
    // them by number, so the call below passes the owner first.
    return QStringLiteral("SELECT B.COLUMN_NAME AS COLUMN_NAME,\r\n"
                          "       B.DESCEND     AS DESCEND\r\n"
                          "  FROM ALL_INDEXES A, ALL_IND_COLUMNS B\r\n"
                          " WHERE A.INDEX_NAME = B.INDEX_NAME\r\n"
                          "   AND A.TABLE_NAME = B.TABLE_NAME\r\n"
                          "   AND A.OWNER      = B.INDEX_OWNER\r\n"
                          "   AND A.INDEX_NAME = '%2'\r\n"
                          "   AND A.OWNER      = '%1'\r\n"
                          " ORDER BY B.COLUMN_POSITION")
        .arg(QLatin1String(owner), QLatin1String(index));
}

// "UQ" adds UNIQUE, except with BITMAP, where the first case shows it being dropped. REVERSE goes
// after the column list. An empty type or NORMAL gives a plain index. Each column carries its own
// DESCEND value.
TEST_F(CreateScripts, IndexKinds)
{
    const QStringList fields = {"COLUMN_NAME", "DESCEND"};
    db.setResult(indexColumnsSql("SCOTT", "IX_BM"), textRows(fields, {{"JOB", "ASC"}}));
    db.setResult(indexColumnsSql("SCOTT", "IX_REV"), textRows(fields, {{"EMPNO", "ASC"}}));
    db.setResult(indexColumnsSql("SCOTT", "IX_DESC"), textRows(fields, {{"DEPTNO", "ASC"}, {"HIREDATE", "DESC"}}));
    db.setResult(indexColumnsSql("SCOTT", "IX_PLAIN"), textRows(fields, {{"ENAME", "ASC"}}));

    struct Case {
        const char *index;
        const char *uniqueness;
        const char *type;
        const char *table;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"SCOTT.IX_BM", "UQ", "BITMAP", "SCOTT.EMP",
         "CREATE BITMAP INDEX \"SCOTT\".\"IX_BM\"\r\nON \"SCOTT\".\"EMP\"(\"JOB\" ASC)\r\n/"},
        {"scott.ix_rev", "UQ", "REVERSE", "scott.emp",
         "CREATE UNIQUE INDEX \"SCOTT\".\"IX_REV\"\r\nON \"SCOTT\".\"EMP\"(\"EMPNO\" ASC) REVERSE\r\n/"},
        {"SCOTT.IX_DESC", "--", "NORMAL", "SCOTT.EMP",
         "CREATE INDEX \"SCOTT\".\"IX_DESC\"\r\nON \"SCOTT\".\"EMP\"(\"DEPTNO\" ASC, \"HIREDATE\" DESC)\r\n/"},
        {"SCOTT.IX_PLAIN", "--", "", "SCOTT.EMP",
         "CREATE INDEX \"SCOTT\".\"IX_PLAIN\"\r\nON \"SCOTT\".\"EMP\"(\"ENAME\" ASC)\r\n/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(BuildCreateIndexScript(app.state, ObjectId::fromTyped(c.index), c.uniqueness, c.type,
                                         ObjectId::fromTyped(c.table)),
                  c.expected);
    }
    // Passing false gives only the column names, bare and joined by ", ", with no ASC or DESC.
    EXPECT_EQ(GetIndexColumns(app.state, ObjectId::fromTyped("SCOTT.IX_DESC"), false), "DEPTNO, HIREDATE");
}

TEST_F(CreateScripts, FunctionBasedIndexIsWrittenWithItsExpression)
{
    // Columns named like SYS_NC00009$ stand for expressions. Each one is replaced by the
    // COLUMN_EXPRESSION with the same COLUMN_POSITION, counted from 1 in the column list.
    db.setResult(
        indexColumnsSql("SCOTT", "IX_FN"),
        textRows({"COLUMN_NAME", "DESCEND"}, {{"SYS_NC00009$", "ASC"}, {"EMPNO", "ASC"}, {"SYS_NC00010$", "DESC"}}));
    FakeTable expressions;
    expressions.columns = {{"COLUMN_POSITION"}, {"COLUMN_EXPRESSION"}};
    // The rows are given out of order (3 before 1), so the matching must use COLUMN_POSITION and
    // not row order. Position 1 gives UPPER("ENAME") and position 3 gives "ENAME" DESC. The
    // expression text is written as stored, without further quoting.
    expressions.rows = {{Value::fromInteger(3), T("\"ENAME\"")}, {Value::fromInteger(1), T("UPPER(\"ENAME\")")}};
    db.setResult("SELECT COLUMN_POSITION, COLUMN_EXPRESSION\r\n  FROM ALL_IND_EXPRESSIONS\r\n"
                 " WHERE INDEX_OWNER = 'SCOTT'\r\n   AND INDEX_NAME = 'IX_FN'",
                 expressions);
    EXPECT_EQ(BuildCreateIndexScript(app.state, ObjectId::fromTyped("SCOTT.IX_FN"), "--", "",
                                     ObjectId::fromTyped("SCOTT.EMP")),
              "CREATE INDEX \"SCOTT\".\"IX_FN\"\r\nON \"SCOTT\".\"EMP\"(UPPER(\"ENAME\") ASC, \"EMPNO\" ASC, \"ENAME\" "
              "DESC)\r\n/");
}

// The column query for GONE fails with 942. The script is still built, around an empty "()" list.
TEST_F(CreateScripts, IndexColumnFailureLeavesTheListEmpty)
{
    app.prompts.expectMessage(PromptIcon::Warning, "942\nORA-00942: table or view does not exist");
    EXPECT_EQ(BuildCreateIndexScript(app.state, ObjectId::fromTyped("SCOTT.GONE"), "--", "NORMAL",
                                     ObjectId::fromTyped("SCOTT.EMP")),
              "CREATE INDEX \"SCOTT\".\"GONE\"\r\nON \"SCOTT\".\"EMP\"()\r\n/");
    // After the warning, the server error state on the connection is back at 0.
    EXPECT_EQ(db.LastServerErr(), 0);
}

// --- the main screen's entry point

TEST_F(CreateScripts, EntryPointChoosesTheBuilderAndTitleByKind)
{
    // Kind 0 loads the table through the registered catalogue rows and returns its CREATE TABLE
    // script with an empty title.
    scriptTable(db, orderLineTable());
    // IsTable is cleared first so that the check below shows the entry point sets it itself.
    def().IsTable = false;
    ObjectScript table = BuildObjectCreateScript(app.state, 0, ObjectId{"SHOP", "ORDER_LINE"}, {"SHOP.ORDER_LINE"});
    EXPECT_TRUE(table.available);
    EXPECT_TRUE(def().IsTable);
    EXPECT_TRUE(table.text.startsWith("CREATE TABLE \"SHOP\".\"ORDER_LINE\"\r\n"));
    EXPECT_EQ(table.title, QString());

    // Kind 3 with these arguments gives no script.
    EXPECT_FALSE(BuildObjectCreateScript(app.state, 3, ObjectId{"", "UQ"}, {"UQ", "PK_EMP", "EMP"}).available);

    // Kind 5 reaches the stored-code builder for FUNCTION and also returns its title.
    db.setResult(sourceSql("FUNCTION", "SCOTT", "F"), textRows({"TEXT"}, {{"FUNCTION F RETURN NUMBER"}}));
    ObjectScript function = BuildObjectCreateScript(app.state, 5, ObjectId{"SCOTT", "F"}, {"SCOTT.F"});
    EXPECT_EQ(function.text, "CREATE OR REPLACE FUNCTION F RETURN NUMBER\r\n");
    EXPECT_EQ(function.title, QStringLiteral("ファンクション作成用SQL"));

    db.setResult(indexColumnsSql("SCOTT", "IX"), textRows({"COLUMN_NAME", "DESCEND"}, {{"A", "ASC"}}));
    // For an index, items 1 to 3 of the list give the uniqueness, the type and the table. Items
    // after that are ignored, and the table id is also passed on its own as the last argument.
    ObjectScript index =
        BuildObjectCreateScript(app.state, 2, ObjectId{"SCOTT", "IX"},
                                {"SCOTT.IX", "UQ", "NORMAL", "SCOTT.T", "x", "y", "z"}, ObjectId::fromTyped("SCOTT.T"));
    EXPECT_EQ(index.text, "CREATE UNIQUE INDEX \"SCOTT\".\"IX\"\r\nON \"SCOTT\".\"T\"(\"A\" ASC)\r\n/");
}

TEST_F(CreateScripts, EntryPointLoadsAViewAsAView)
{
    // The catalogue rows give the view a column A with a comment. Kind 1 loads them along with the
    // view text, so the comment section comes from the loaded definition.
    CatalogTable t;
    t.owner = "SCOTT";
    t.table = "V";
    t.columns = {{"A", OraType::Number, 22, 5}};
    t.comments = {{"A", "列A"}};
    scriptTable(db, t);
    db.setResult("SELECT TEXT\r\n  FROM ALL_VIEWS\r\n WHERE OWNER = 'SCOTT'\r\n   AND VIEW_NAME = 'V'\r\n",
                 textRows({"TEXT"}, {{"select a from t"}}));
    scriptViewOptions(db, "SCOTT", "V", {});
    ObjectScript view = BuildObjectCreateScript(app.state, 1, ObjectId{"SCOTT", "V"}, {"SCOTT.V"});
    // Loading as a view leaves IsTable false.
    EXPECT_FALSE(def().IsTable);
    EXPECT_EQ(view.text, QStringLiteral("CREATE VIEW \"V\" AS \r\nselect a from t\r\n/\r\n\r\n"
                                        "COMMENT ON COLUMN \"V\".\"A\" IS '列A'\r\n/\r\n"));
}

} // namespace
