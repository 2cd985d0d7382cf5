/*
 * Runs queries against the sample database that the engine builds in a fresh folder from a copied
 * script, and checks the results for the SCOTT and SHOP schemas, the accounts, and the dictionary
 * and catalogue statements. The folder and the session factory are made once for the suite and
 * shared by every test. Each test calls open, which makes a new session, keeps it in the fixture
 * and logs on to "embedded" with a user/password pair. Expected rows are the columns joined by
 * "|", with "<null>" for a null, as the expectations show.
 */
#include "EngineFixture.h"

#include "engine/EngineSessionFactory.h"
#include "support/QuickPasswords.h"

#include <QFile>

using namespace veld;

namespace
{

// Multi-line statements are joined with CR LF, so the engine must read CR LF as plain whitespace
// between clauses.
const QString kCrLf = QStringLiteral("\r\n");

// The sample database made on first use of "embedded" in a fresh program folder.
class SampleDatabase : public ::testing::Test
{
protected:
    // Runs once before the suite's first test: the sample script is copied into the folder as
    // veld_sample.sql before the factory is made on that folder.
    static void SetUpTestSuite()
    {
        folder = new test::TestFolder;
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), folder->file(QStringLiteral("veld_sample.sql")));
        // release() leaves the factory owned by the static pointer, and TearDownTestSuite deletes
        // it.
        factory = engine::makeSessionFactory(folder->path(), veld::test::kQuickPasswords).release();
    }
    static void TearDownTestSuite()
    {
        // The factory is deleted before the folder it was made on.
        delete factory;
        delete folder;
    }
    // Each call replaces the fixture's session before logging on, so session is always the one
    // from the latest call, even when that logon throws; AccountsAndLogon relies on this to read
    // the server error of a refused logon.
    std::unique_ptr<Database> open(const QString &userSlashPassword)
    {
        session = factory->CreateSession(QStringLiteral("embedded"));
        return session->DbOpenDatabase(QStringLiteral("embedded"), userSlashPassword, 0);
    }

    // Shared by every test of the suite; AccountsAndLogon opens veld_sample.db inside it.
    static test::TestFolder *folder;
    static SessionFactory *factory;
    std::unique_ptr<Session> session;
};

// Both stay null until SetUpTestSuite runs.
test::TestFolder *SampleDatabase::folder = nullptr;
SessionFactory *SampleDatabase::factory = nullptr;

// Queries over SCOTT's tables and the results every copy of that schema gives.
TEST_F(SampleDatabase, ScottDerivedResults)
{
    auto db = open(QStringLiteral("scott/tiger"));
    // Worked from the data: the outer join (+) keeps department 40, which has no employees, and
    // COUNT(e.empno) counts its null as 0. The yearly total is 29025 * 12 + 2200 = 350500, from
    // the salary and commission sums the next test checks.
    const struct {
        const char *sql;
        QStringList expected;
    } cases[] = {
        {"SELECT d.deptno, COUNT(e.empno) FROM dept d, emp e WHERE d.deptno = e.deptno(+) GROUP BY d.deptno "
         "ORDER BY d.deptno",
         {"10|3", "20|5", "30|6", "40|0"}},
        {"SELECT mgr, COUNT(*) FROM emp WHERE mgr IS NOT NULL GROUP BY mgr ORDER BY 2 DESC, 1",
         {"7698|5", "7839|3", "7566|2", "7782|1", "7788|1", "7902|1"}},
        {"SELECT LEVEL, LISTAGG(ename, ',') WITHIN GROUP (ORDER BY ename) FROM emp START WITH mgr IS NULL "
         "CONNECT BY PRIOR empno = mgr GROUP BY LEVEL ORDER BY LEVEL",
         {"1|KING", "2|BLAKE,CLARK,JONES", "3|ALLEN,FORD,JAMES,MARTIN,MILLER,SCOTT,TURNER,WARD", "4|ADAMS,SMITH"}},
        // Depth first; siblings by name.
        {"SELECT LPAD(' ', LEVEL - 1) || ename FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr "
         "ORDER SIBLINGS BY ename",
         {"KING", " BLAKE", "  ALLEN", "  JAMES", "  MARTIN", "  TURNER", "  WARD", " CLARK", "  MILLER", " JONES",
          "  FORD", "   SMITH", "  SCOTT", "   ADAMS"}},
        {"SELECT s.grade, COUNT(*) FROM emp e, salgrade s WHERE e.sal BETWEEN s.losal AND s.hisal GROUP BY s.grade "
         "ORDER BY 1",
         {"1|3", "2|3", "3|2", "4|5", "5|1"}},
        {"SELECT SUM(sal * 12 + NVL(comm, 0)) FROM emp", {"350500"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(test::rowsOf(*db, QString::fromUtf8(c.sql)), c.expected) << c.sql;
}

TEST_F(SampleDatabase, ScottDataAndDictionary)
{
    auto db = open(QStringLiteral("scott/tiger"));
    // Fourteen employees, four of them with a commission; these sums give the 350500 total above.
    EXPECT_EQ(test::rowsOf(*db, "SELECT COUNT(*), SUM(SAL), COUNT(COMM), SUM(COMM) FROM EMP"),
              QStringList({"14|29025|4|2200"}));
    // Dates come back as YYYY/MM/DD, and the rows follow EMPNO, so 7369 SMITH comes first.
    EXPECT_EQ(test::rowsOf(*db, "SELECT ENAME, HIREDATE FROM EMP WHERE EMPNO IN (7788, 7876, 7369) ORDER BY EMPNO"),
              QStringList({"SMITH|1980/12/17", "SCOTT|1987/04/19", "ADAMS|1987/05/23"}));
    // SCOTT owns only four tables and the two indexes of its primary keys, all of them valid.
    EXPECT_EQ(test::rowsOf(*db, "SELECT OBJECT_TYPE, OBJECT_NAME, STATUS FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' "
                                "ORDER BY OBJECT_TYPE, OBJECT_NAME"),
              QStringList({"INDEX|PK_DEPT|VALID", "INDEX|PK_EMP|VALID", "TABLE|BONUS|VALID", "TABLE|DEPT|VALID",
                           "TABLE|EMP|VALID", "TABLE|SALGRADE|VALID"}));
    // Each primary key's INDEX_NAME equals its constraint name, and the foreign key shows NO
    // ACTION as its delete rule.
    EXPECT_EQ(
        test::rowsOf(*db, "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, R_CONSTRAINT_NAME, DELETE_RULE, "
                          "INDEX_NAME, GENERATED FROM USER_CONSTRAINTS ORDER BY CONSTRAINT_NAME"),
        QStringList({"FK_DEPTNO|R|EMP|PK_DEPT|NO ACTION|<null>|USER NAME",
                     "PK_DEPT|P|DEPT|<null>|<null>|PK_DEPT|USER NAME", "PK_EMP|P|EMP|<null>|<null>|PK_EMP|USER NAME"}));
    // NUMBER columns report length 22 with their precision and scale. VARCHAR2 columns report byte
    // semantics (B) with CHAR_LENGTH equal to the length. Other types report CHAR_LENGTH 0.
    EXPECT_EQ(test::rowsOf(*db,
                           "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
                           "CHAR_LENGTH, CHAR_USED FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' ORDER BY COLUMN_ID"),
              QStringList({"EMPNO|NUMBER|22|4|0|N|0|<null>", "ENAME|VARCHAR2|10|<null>|<null>|Y|10|B",
                           "JOB|VARCHAR2|9|<null>|<null>|Y|9|B", "MGR|NUMBER|22|4|0|Y|0|<null>",
                           "HIREDATE|DATE|7|<null>|<null>|Y|0|<null>", "SAL|NUMBER|22|7|2|Y|0|<null>",
                           "COMM|NUMBER|22|7|2|Y|0|<null>", "DEPTNO|NUMBER|22|2|0|Y|0|<null>"}));
    // Although EMPNO is NOT NULL, SCOTT has no C constraint: its three constraints are the two
    // primary keys and the foreign key listed above.
    EXPECT_EQ(test::rowsOf(*db, "SELECT COUNT(*) FROM ALL_CONSTRAINTS WHERE OWNER = 'SCOTT' AND CONSTRAINT_TYPE = 'C'"),
              QStringList({"0"}));
}

TEST_F(SampleDatabase, AccountsAndLogon)
{
    // User names are accepted in either case: SYSTEM here and system below.
    EXPECT_NO_THROW(open(QStringLiteral("SYSTEM/manager")));
    EXPECT_NO_THROW(open(QStringLiteral("shop/shop")));
    // A wrong password must throw; reaching ADD_FAILURE means the logon went through.
    try {
        open(QStringLiteral("scott/wrong"));
        ADD_FAILURE() << "a wrong password logged on";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        // session is the one this open just created, so its last server error belongs to the
        // refused logon.
        EXPECT_EQ(session->LastServerErr(), 1017);
    }
    auto db = open(QStringLiteral("system/manager"));
    EXPECT_EQ(test::rowsOf(*db, "SELECT USERNAME FROM ALL_USERS ORDER BY USERNAME"),
              QStringList({"SCOTT", "SHOP", "SYS", "SYSTEM"}));
    // Passwords are stored hashed, never in the clear.
    QFile file(folder->file(QStringLiteral("veld_sample.db")));
    // The database file is read raw from the suite's folder, so its bytes can be searched for
    // SCOTT's password.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("tiger"));
}

TEST_F(SampleDatabase, ShopHasEveryObjectKind)
{
    auto db = open(QStringLiteral("shop/shop"));
    // One count per object type. The 10 indexes here are the same 10 rows the index list statement
    // returns in CatalogueListStatements.
    EXPECT_EQ(test::rowsOf(*db,
                           "SELECT OBJECT_TYPE, COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'SHOP' GROUP BY OBJECT_TYPE "
                           "ORDER BY OBJECT_TYPE"),
              QStringList({"FUNCTION|1", "INDEX|10", "PACKAGE|1", "PACKAGE BODY|1", "PROCEDURE|1", "SEQUENCE|2",
                           "SYNONYM|1", "TABLE|4", "TRIGGER|2", "VIEW|2"}));
    // Both synonyms that point at SHOP's objects: a public one on MEMBER and SHOP's own ITEMS on
    // ITEM.
    EXPECT_EQ(test::rowsOf(*db, "SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE "
                                "TABLE_OWNER = 'SHOP' ORDER BY OWNER"),
              QStringList({"PUBLIC|SHOP_MEMBER|SHOP|MEMBER", "SHOP|ITEMS|SHOP|ITEM"}));
    // LIKE 'IX%' leaves out the primary key indexes. The four cover bitmap, reverse-key unique,
    // function-based and plain indexes.
    EXPECT_EQ(
        test::rowsOf(*db, "SELECT INDEX_NAME, INDEX_TYPE, UNIQUENESS FROM USER_INDEXES WHERE INDEX_NAME LIKE 'IX%' "
                          "ORDER BY INDEX_NAME"),
        QStringList({"IX_ITEM_CATEGORY|BITMAP|NONUNIQUE", "IX_MEMBER_KANA|NORMAL/REV|UNIQUE",
                     "IX_ORDER_HEAD_DATE|FUNCTION-BASED NORMAL|NONUNIQUE", "IX_ORDER_LINE_ITEM|NORMAL|NONUNIQUE"}));
    // One statement-level trigger and one row-level trigger, with a combined event shown as INSERT
    // OR UPDATE.
    EXPECT_EQ(test::rowsOf(*db, "SELECT TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, STATUS FROM "
                                "USER_TRIGGERS ORDER BY TRIGGER_NAME"),
              QStringList({"TRG_ORDER_HEAD_AUDIT|AFTER STATEMENT|DELETE|ORDER_HEAD|ENABLED",
                           "TRG_ORDER_LINE_NOTE|BEFORE EACH ROW|INSERT OR UPDATE|ORDER_LINE|ENABLED"}));
    // USER_SOURCE splits the stored text into one row per line, and each row keeps its newline
    // except the last.
    EXPECT_EQ(test::rowsOf(*db, "SELECT LINE, TEXT FROM USER_SOURCE WHERE NAME = 'CANCEL_ORDER' ORDER BY LINE"),
              QStringList({"1|PROCEDURE CANCEL_ORDER (P_ORDER_NO IN NUMBER) AS\n", "2|BEGIN\n",
                           "3|  UPDATE ORDER_HEAD SET STATUS = 'CANCELLED' WHERE ORDER_NO = P_ORDER_NO;\n",
                           "4|END CANCEL_ORDER;"}));
    EXPECT_EQ(test::rowsOf(*db, "SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, CACHE_SIZE, LAST_NUMBER FROM "
                                "USER_SEQUENCES WHERE SEQUENCE_NAME = 'SEQ_ORDER_NO'"),
              QStringList({"1|9999999999999999999999999999|1|N|0|1003"}));
    // The non-ASCII table comment must come back unchanged.
    EXPECT_EQ(test::rowsOf(*db, "SELECT COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'ORDER_LINE'"),
              QStringList({"受注明細"}));
    // ITEMS is a synonym, so this counts ITEM's rows.
    EXPECT_EQ(test::rowsOf(*db, "SELECT COUNT(*) FROM ITEMS"), QStringList({"4"}));
    EXPECT_EQ(test::rowsOf(*db, "SELECT ORDER_NO, TOTAL FROM V_ORDER_TOTAL ORDER BY ORDER_NO"),
              QStringList({"1001|1210", "1002|900"}));
}

// The statements of the table definition loader give the worked example of
// SHOP.ORDER_LINE.
TEST_F(SampleDatabase, TableDefinitionStatementsOnOrderLine)
{
    // SYSTEM (DBA) reads another schema's dictionary rows.
    auto db = open(QStringLiteral("system/manager"));
    // Only this statement ends with a trailing CR LF. A composite key gives one row per column in
    // B.POSITION order, so PK_ORDER_LINE yields ORDER_NO and then LINE_NO, and ordering by C_TYPE
    // puts P before R before U.
    const QString constraints =
        QStringList({"SELECT B.CONSTRAINT_NAME AS CON_NAME,", "       B.COLUMN_NAME AS COL_NAME,",
                     "       A.CONSTRAINT_TYPE AS C_TYPE,", "       A.SEARCH_CONDITION AS C_TEXT,",
                     "       A.DELETE_RULE AS DEL_RULE", "FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B",
                     "WHERE A.CONSTRAINT_NAME = B.CONSTRAINT_NAME", "  AND A.TABLE_NAME = 'ORDER_LINE'",
                     "  AND B.TABLE_NAME = 'ORDER_LINE'", "  AND A.OWNER = 'SHOP'", "  AND B.OWNER = 'SHOP'",
                     "  AND A.CONSTRAINT_TYPE <> 'C'", "ORDER BY C_TYPE, CON_NAME, B.POSITION"})
            .join(kCrLf) +
        kCrLf;
    EXPECT_EQ(
        test::rowsOf(*db, constraints),
        QStringList({"PK_ORDER_LINE|ORDER_NO|P|<null>|<null>", "PK_ORDER_LINE|LINE_NO|P|<null>|<null>",
                     "FK_ORDER_LINE_ITEM|ITEM_CODE|R|<null>|NO ACTION", "FK_ORDER_LINE_ORDER|ORDER_NO|R|<null>|CASCADE",
                     "UQ_ORDER_LINE|ORDER_NO|U|<null>|<null>", "UQ_ORDER_LINE|ITEM_CODE|U|<null>|<null>"}));
    // Follows the foreign key's R_CONSTRAINT_NAME to the referenced key's columns, which gives the
    // parent table and its column.
    const QString referenced =
        QStringList({"SELECT B.TABLE_NAME AS TBL_NM, B.COLUMN_NAME AS COL_NM",
                     "  FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B", " WHERE A.OWNER = 'SHOP'",
                     "   AND A.R_OWNER = B.OWNER", "   AND A.CONSTRAINT_NAME = 'FK_ORDER_LINE_ORDER'",
                     "   AND A.R_CONSTRAINT_NAME = B.CONSTRAINT_NAME", " ORDER BY B.POSITION"})
            .join(kCrLf);
    EXPECT_EQ(test::rowsOf(*db, referenced), QStringList({"ORDER_HEAD|ORDER_NO"}));
    // DEFAULT_LENGTH <> 0 keeps only columns that have a default, and DATA_DEFAULT returns each
    // default's text, such as SYSDATE.
    const QString defaults =
        QStringList({"SELECT COLUMN_NAME, DATA_DEFAULT", "  FROM ALL_TAB_COLUMNS", " WHERE OWNER = 'SHOP'",
                     "   AND TABLE_NAME = 'ORDER_LINE'", "   AND DEFAULT_LENGTH <> 0"})
            .join(kCrLf);
    EXPECT_EQ(test::rowsOf(*db, defaults), QStringList({"QTY|1", "CREATED|SYSDATE"}));
    const QString comments =
        QStringList({"SELECT COLUMN_NAME,", "       COMMENTS", "  FROM ALL_COL_COMMENTS", " WHERE OWNER = 'SHOP'",
                     "   AND TABLE_NAME = 'ORDER_LINE'", "   AND COMMENTS IS NOT NULL"})
            .join(kCrLf);
    // Only columns with a comment are returned, and both comments are non-ASCII.
    EXPECT_EQ(test::rowsOf(*db, comments), QStringList({"ORDER_NO|受注番号", "QTY|数量"}));

    // WHERE 1 = 0 returns no rows but still describes every column, so Eof holds at once and the
    // fields can still be read.
    std::unique_ptr<Dynaset> d =
        db->DbCreateDynaset(QStringLiteral("SELECT * FROM \"SHOP\".\"ORDER_LINE\" WHERE 1 = 0"), 0);
    EXPECT_TRUE(d->Eof());
    QStringList fields;
    for (int i = 0; i < d->Fields().Count(); ++i) {
        Field &f = d->Fields().Item(i);
        // Each field is given as name, internal type code, maximum size, precision, scale and
        // nullability.
        fields << QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(f.Name())
                      .arg(f.OraIDataType())
                      .arg(f.OraMaxSize())
                      .arg(f.OraPrecision())
                      .arg(f.OraScale())
                      .arg(f.OraNullOK() ? "null" : "notnull");
    }
    // Type code 2 is NUMBER, 1 is VARCHAR2 and 12 is DATE. NUMBER fields report size 22 whatever
    // their precision, and the key columns are not null.
    EXPECT_EQ(fields,
              QStringList({"ORDER_NO 2 22 10 0 notnull", "LINE_NO 2 22 4 0 notnull", "ITEM_CODE 1 20 0 0 notnull",
                           "QTY 2 22 7 2 notnull", "NOTE 1 200 0 0 null", "CREATED 12 7 0 0 null"}));
}

// The catalogue list statements of the main screen, exactly as sent.
TEST_F(SampleDatabase, CatalogueListStatements)
{
    auto db = open(QStringLiteral("shop/shop"));
    // The listing formats both times with TO_CHAR, and the loop below reads its rows by column
    // alias.
    const QString tables =
        QStringList({"SELECT OWNER,", "       OBJECT_NAME,",
                     "       TO_CHAR(CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,",
                     "       TO_CHAR(LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,",
                     "       NVL(STATUS, '　')                             AS STATUS", "  FROM ALL_OBJECTS",
                     " WHERE OBJECT_TYPE = 'TABLE'", "   AND OWNER = 'SHOP'", " ORDER BY OWNER, OBJECT_NAME"})
            .join(kCrLf);
    std::unique_ptr<Dynaset> d = db->DbCreateDynaset(tables, 0);
    QStringList names;
    // MoveNext advances through the rows until Eof, and each field is fetched by the alias the
    // statement gives it.
    while (!d->Eof()) {
        names << d->Fields().Item("OBJECT_NAME").value().toText();
        // 'YYYY/MM/DD HH:MI:SS' renders as 10 date characters, a space and 8 time characters, 19
        // in all.
        EXPECT_EQ(d->Fields().Item("CREATED").value().toText().size(), 19);
        EXPECT_EQ(d->Fields().Item("STATUS").value().toText(), QStringLiteral("VALID"));
        d->MoveNext();
    }
    EXPECT_EQ(names, QStringList({"ITEM", "MEMBER", "ORDER_HEAD", "ORDER_LINE"}));
    const QString indexes =
        QStringList({"SELECT A.OWNER AS IDX_OWNER,", "       A.INDEX_NAME AS INDEX_NAME,",
                     "       A.TABLE_OWNER AS TBL_OWNER,", "       A.TABLE_NAME AS TABLE_NAME,",
                     "       A.UNIQUENESS AS UNIQUENESS,", "       A.INDEX_TYPE AS INDEX_TYPE,",
                     "       TO_CHAR(O.CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,",
                     "       TO_CHAR(O.LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,",
                     "       NVL(O.STATUS, '　')                             AS STATUS", "  FROM ALL_INDEXES A,",
                     "       ALL_OBJECTS O", " WHERE A.OWNER = O.OWNER", "   AND A.INDEX_NAME = O.OBJECT_NAME",
                     "   AND A.OWNER = 'SHOP'", " ORDER BY IDX_OWNER, INDEX_NAME"})
            .join(kCrLf);
    // Ten rows, one per SHOP index, matching INDEX|10 in ShopHasEveryObjectKind.
    EXPECT_EQ(test::rowsOf(*db, indexes).size(), 10);
    const QString triggers =
        QStringList({"SELECT T.OWNER,", "       T.TRIGGER_NAME,", "       T.TRIGGER_TYPE,",
                     "       T.TRIGGERING_EVENT,", "       T.TABLE_NAME,",
                     "       TO_CHAR(O.CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,",
                     "       TO_CHAR(O.LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,",
                     "       NVL(O.STATUS, '　')                             AS STATUS", "  FROM ALL_TRIGGERS T,",
                     "       ALL_OBJECTS  O", " WHERE T.OWNER = O.OWNER", "   AND T.TRIGGER_NAME = O.OBJECT_NAME",
                     "   AND T.OWNER = 'SHOP'", " ORDER BY T.OWNER, T.TRIGGER_NAME"})
            .join(kCrLf);
    QStringList triggerRows = test::rowsOf(*db, triggers);
    ASSERT_EQ(triggerRows.size(), 2);
    // Only the fixed leading columns are compared; the creation and DDL times are left out.
    EXPECT_TRUE(
        triggerRows[0].startsWith(QStringLiteral("SHOP|TRG_ORDER_HEAD_AUDIT|AFTER STATEMENT|DELETE|ORDER_HEAD|")));
    const QString constraints = QStringList({"SELECT CONSTRAINT_TYPE,", "       CONSTRAINT_NAME,", "       TABLE_NAME",
                                             "  FROM ALL_CONSTRAINTS", " WHERE OWNER <> 'SYS'",
                                             "   AND OWNER <> 'SYSTEM'", "ORDER BY OWNER, TABLE_NAME"})
                                    .join(kCrLf);
    // The list covers every owner except SYS and SYSTEM.
    EXPECT_GT(test::rowsOf(*db, constraints).size(), 15);
    // REFERENCING_NAMES reads NEW AS NEW OLD AS OLD, and TRIGGER_BODY holds only the block from
    // BEGIN, without the trigger heading.
    EXPECT_EQ(
        test::rowsOf(*db,
                     "SELECT TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, REFERENCING_NAMES, TRIGGER_BODY\r\n"
                     "  FROM ALL_TRIGGERS\r\n WHERE OWNER = 'SHOP'\r\n   AND TRIGGER_NAME = 'TRG_ORDER_HEAD_AUDIT'"),
        QStringList({"AFTER STATEMENT|DELETE|ORDER_HEAD|REFERENCING NEW AS NEW OLD AS OLD|BEGIN\n  NULL;\nEND;"}));
    // ALL_VIEWS.TEXT holds the view's query alone.
    EXPECT_EQ(test::rowsOf(*db, "SELECT TEXT FROM ALL_VIEWS WHERE OWNER = 'SHOP' AND VIEW_NAME = 'V_MEMBER_LIST'"),
              QStringList({"SELECT MEMBER_NO, MEMBER_NAME, EMAIL FROM MEMBER"}));
    // The view appears in USER_CONSTRAINTS with a single row of type O.
    EXPECT_EQ(test::rowsOf(*db, "SELECT CONSTRAINT_TYPE FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'V_MEMBER_LIST'"),
              QStringList({"O"}));
    // A view's fields carry the base columns' attributes.
    std::unique_ptr<Dynaset> v =
        db->DbCreateDynaset(QStringLiteral("SELECT * FROM \"SHOP\".\"V_MEMBER_LIST\" WHERE 1 = 0"), 0);
    // Item(1) is MEMBER_NAME, the second column of the view's query.
    ASSERT_EQ(v->Fields().Count(), 3);
    EXPECT_EQ(v->Fields().Item(1).OraMaxSize(), 60);
    EXPECT_FALSE(v->Fields().Item(1).OraNullOK());
}

} // namespace
