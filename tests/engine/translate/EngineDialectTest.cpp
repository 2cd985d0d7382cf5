/*
 * Runs Oracle-dialect SQL through the embedded engine and compares what comes back with Oracle's
 * answers. Results are either rows from the fixture's rows() helper, each row's values joined by
 * '|' with NULL shown as <null>, or the full text from error(), which is empty when the statement
 * succeeds. Parameterized suites pair one statement with its expected rows or error. The EmpDept,
 * LegacySyntax and Errors fixtures build their tables in SetUp before each case, after the base
 * fixture's own SetUp. The single tests run their steps in order on one connection, so each
 * expectation rests on the rows the earlier steps left.
 */
#include "EngineFixture.h"
#include "support/ErrorCases.h"
#include "support/QuickPasswords.h"

#include <QFileInfo>

using namespace veld;
using veld::test::EngineFixture;

namespace
{

// One query and its expected rows, in order; shared by the Dialect and LegacySyntax suites.
struct QueryCase {
    const char *sql;
    // An empty list expects the query to return no row at all, as the ROWNUM > 1 case does.
    QStringList expected;
};

// Two tables of departments and employees, and a sequence.
class EmpDept : public EngineFixture
{
protected:
    // Builds the departments, employees and sequence that every Dialect, Refusals and EmpDept case
    // reads.
    void SetUp() override
    {
        // The base SetUp runs first, ahead of any statement this fixture runs.
        EngineFixture::SetUp();
        // Department 40 gets an empty loc, which the first Dialect case reads back as <null>, and
        // no employee, which the MINUS and LEFT JOIN cases rely on. KING has no comm, SMITH a comm
        // of 0 and FORD 300, so the NULLS and LISTAGG orderings have all three kinds to sort. The
        // sequence starts at 5 and steps by 5, so the first NEXTVAL is 5.
        execAll({"CREATE TABLE dept (deptno NUMBER(2) CONSTRAINT pk_dept PRIMARY KEY, dname VARCHAR2(14), loc "
                 "VARCHAR2(13))",
                 "CREATE TABLE emp (empno NUMBER(4) PRIMARY KEY, ename VARCHAR2(10) NOT NULL, hiredate DATE, sal "
                 "NUMBER(7,2), comm NUMBER(7,2), deptno NUMBER(2) REFERENCES dept)",
                 "INSERT INTO dept VALUES (10, 'ACCOUNTING', 'NEW YORK')",
                 "INSERT INTO dept VALUES (20, 'RESEARCH', 'DALLAS')", "INSERT INTO dept VALUES (40, 'OPERATIONS', '')",
                 "INSERT INTO emp VALUES (1, 'KING', DATE '1981-11-17', 5000, NULL, 10)",
                 "INSERT INTO emp VALUES (2, 'SMITH', DATE '1980-12-17', 800, 0, 20)",
                 "INSERT INTO emp VALUES (3, 'FORD', DATE '1981-12-03', 3000, 300, 20)",
                 "CREATE SEQUENCE s START WITH 5 INCREMENT BY 5"});
    }
};

// Runs QueryCase lists against the EmpDept data. It is instantiated twice, as the Engine and
// Oracle suites, so each case name carries its suite's prefix.
class Dialect : public EmpDept, public ::testing::WithParamInterface<QueryCase>
{
};

// The Oracle suite's byte cases count three UTF-8 bytes per Japanese character. SUBSTRB from byte
// 4 for 3 bytes is 本. A 4-byte cut of 日本語 keeps 日 and shows the split character as a space.
// LENGTHB('日本語a') is 3 × 3 + 1 = 10. The second 本 in 日本語日本 starts at byte 13. RATIO_TO_REPORT
// gives SMITH 800 / 3800 ≈ 0.2105 of department 20.
TEST_P(Dialect, Query)
{
    // Compares the whole list, so both the row order and the number of rows must match; the SQL is
    // printed on a mismatch.
    EXPECT_EQ(rows(QString::fromUtf8(GetParam().sql)), GetParam().expected) << GetParam().sql;
}

// Worked numbers: department 20 earns 800 + 3000 = 3800. 8 / 4 / 2 groups as (8 / 4) / 2 = 1,
// while 7 - 4 / 2 = 5. SMITH's hiredate 1980-12-17 plus one day is 12/18, 16 days after 12-01.
// Midnight in a 12-hour format reads 12:00:00. NEXTVAL and CURRVAL in one row both give 5.
// CUBE(deptno, sal) yields 3 + 2 + 3 + 1 = 9 groups. Department 20's sample deviation is 1100 × √2
// ≈ 1555.63 and its population variance 1100² = 1210000. The two-row window gives 5500 + 880 =
// 6380.
INSTANTIATE_TEST_SUITE_P(
    Engine, Dialect,
    ::testing::Values(
        QueryCase{"SELECT loc FROM dept WHERE deptno = 40", {"<null>"}},
        QueryCase{"SELECT COUNT(*) FROM dept WHERE loc IS NULL", {"1"}},
        QueryCase{"SELECT dname || '-' || loc FROM dept ORDER BY deptno",
                  {"ACCOUNTING-NEW YORK", "RESEARCH-DALLAS", "OPERATIONS-"}},
        QueryCase{"SELECT ename, NVL(comm, -1) FROM emp ORDER BY empno", {"KING|-1", "SMITH|0", "FORD|300"}},
        QueryCase{"SELECT e.ename, d.dname FROM emp e, dept d WHERE e.deptno = d.deptno AND d.deptno = 10",
                  {"KING|ACCOUNTING"}},
        QueryCase{"SELECT d.deptno, COUNT(e.empno) FROM dept d LEFT OUTER JOIN emp e ON e.deptno = d.deptno GROUP BY "
                  "d.deptno ORDER BY d.deptno",
                  {"10|1", "20|2", "40|0"}},
        QueryCase{"SELECT deptno FROM dept MINUS SELECT deptno FROM emp", {"40"}},
        QueryCase{"SELECT deptno, SUM(sal) FROM emp GROUP BY deptno HAVING SUM(sal) > 1000 ORDER BY 2 DESC",
                  {"10|5000", "20|3800"}},
        QueryCase{"SELECT ename FROM emp ORDER BY comm DESC NULLS LAST", {"FORD", "SMITH", "KING"}},
        QueryCase{"SELECT CASE WHEN sal > 2000 THEN 'HIGH' ELSE 'LOW' END FROM emp ORDER BY empno",
                  {"HIGH", "LOW", "HIGH"}},
        QueryCase{"SELECT * FROM (SELECT ename FROM emp ORDER BY sal DESC) WHERE ROWNUM <= 2", {"KING", "FORD"}},
        QueryCase{"SELECT ROWNUM, ename FROM emp WHERE deptno = 20 ORDER BY empno", {"1|SMITH", "2|FORD"}},
        QueryCase{"SELECT dummy FROM dual", {"X"}}, QueryCase{"SELECT USER FROM DUAL", {"TESTER"}},
        // Division is never integer division, and chains group from the left.
        QueryCase{"SELECT 1 / 4, 8 / 4 / 2, 8 / (4 / 2), 7 - 4 / 2, 100 / 10 * 2 FROM dual", {"0.25|1|4|5|20"}},
        QueryCase{"SELECT ename FROM emp WHERE sal / 1000 = 5", {"KING"}},
        QueryCase{"SELECT hiredate + 1, hiredate - DATE '1980-12-01' FROM emp WHERE empno = 2", {"1980/12/18|16"}},
        QueryCase{"SELECT TO_CHAR(hiredate, 'YYYY/MM/DD HH:MI:SS') FROM emp WHERE empno = 1", {"1981/11/17 12:00:00"}},
        QueryCase{"SELECT s.NEXTVAL, s.CURRVAL FROM dual", {"5|5"}},
        QueryCase{"SELECT ename FROM tester.emp WHERE empno = 1", {"KING"}},
        QueryCase{"SELECT \"ENAME\" FROM \"TESTER\".\"EMP\" WHERE \"EMPNO\" = 1", {"KING"}},
        QueryCase{"SELECT COUNT(*) FROM emp WHERE ename IN (SELECT ename FROM emp WHERE sal > 1000)", {"2"}},
        QueryCase{"SELECT DISTINCT deptno FROM emp ORDER BY deptno", {"10", "20"}},
        QueryCase{"SELECT ename FROM emp WHERE empno = 2 FOR UPDATE NOWAIT", {"SMITH"}},
        QueryCase{"SELECT ename FROM emp ORDER BY empno OFFSET 1 ROWS FETCH NEXT 1 ROW ONLY", {"SMITH"}},
        QueryCase{"SELECT ename FROM emp ORDER BY empno DESC OFFSET 2 ROWS", {"KING"}},
        QueryCase{"SELECT ename FROM emp ORDER BY sal FETCH FIRST ROW ONLY", {"SMITH"}},
        QueryCase{"SELECT TO_CHAR(hiredate + INTERVAL '1 02:30:00' DAY TO SECOND - INTERVAL '30' MINUTE, 'YYYY-MM-DD "
                  "HH24:MI') FROM emp WHERE empno = 1",
                  {"1981-11-18 02:00"}},
        QueryCase{"SELECT EXTRACT(YEAR FROM hiredate), TRIM(BOTH 'K' FROM ename) FROM emp WHERE empno = 1",
                  {"1981|ING"}},
        QueryCase{"SELECT (TO_DATE('2024-05-01 13:00', 'YYYY-MM-DD HH24:MI') - TO_DATE('2024-05-01 12:00', "
                  "'YYYY-MM-DD HH24:MI')) * 24 FROM dual",
                  {"1"}},
        QueryCase{"SELECT ename FROM emp WHERE hiredate < '81-01-01'", {"SMITH"}},
        QueryCase{"SELECT ename FROM emp e WHERE e.hiredate = '1981-12-03'", {"FORD"}},
        QueryCase{"SELECT ename AS \"Name of\" FROM emp WHERE empno = 1", {"KING"}},
        // LISTAGG: no separator unless given, in the order WITHIN GROUP names.
        QueryCase{"SELECT LISTAGG(ename) WITHIN GROUP (ORDER BY ename) FROM emp", {"FORDKINGSMITH"}},
        QueryCase{"SELECT deptno, LISTAGG(ename, ', ') WITHIN GROUP (ORDER BY comm DESC, ename) FROM emp GROUP BY "
                  "deptno ORDER BY deptno",
                  {"10|KING", "20|FORD, SMITH"}},
        QueryCase{"SELECT LISTAGG(DISTINCT deptno, '-') WITHIN GROUP (ORDER BY deptno DESC) FROM emp", {"20-10"}},
        // NULL sorts after every value, so first when descending.
        QueryCase{"SELECT ename FROM emp ORDER BY comm", {"SMITH", "FORD", "KING"}},
        QueryCase{"SELECT ename, ROW_NUMBER() OVER (ORDER BY comm DESC) FROM emp ORDER BY 2",
                  {"KING|1", "FORD|2", "SMITH|3"}},
        QueryCase{"SELECT deptno, COUNT(*), GROUPING(deptno) FROM emp GROUP BY ROLLUP(deptno) ORDER BY deptno",
                  {"10|1|0", "20|2|0", "<null>|3|1"}},
        QueryCase{"SELECT deptno, GROUPING_ID(deptno, ename) g, COUNT(*) FROM emp GROUP BY GROUPING SETS ((deptno, "
                  "ename), deptno, ()) HAVING COUNT(*) > 1 ORDER BY g, deptno",
                  {"20|1|2", "<null>|3|3"}},
        QueryCase{"SELECT COUNT(*) FROM (SELECT deptno, sal FROM emp GROUP BY CUBE(deptno, sal))", {"9"}},
        // SUM adds decimals as decimals.
        QueryCase{"SELECT SUM(x), SUM(DISTINCT x), SUM(NULL) FROM (SELECT 0.1 x FROM dual UNION ALL SELECT 0.2 FROM "
                  "dual UNION ALL SELECT 0.2 FROM dual)",
                  {"0.5|0.3|<null>"}},
        QueryCase{"SELECT CAST(sal AS VARCHAR2(10)) || 'x', CAST(0.5 AS VARCHAR2(5)), CAST('12.345' AS NUMBER(5,2)), "
                  "CAST('7.6' AS INTEGER), CAST('1981-11-17' AS DATE) - hiredate FROM emp WHERE empno = 1",
                  {"5000x|.5|12.35|8|0"}},
        QueryCase{"SELECT MEDIAN(sal), STDDEV(sal), VARIANCE(sal), STDDEV_SAMP(sal) FROM emp WHERE deptno = 10",
                  {"5000|0|0|<null>"}},
        QueryCase{"SELECT MEDIAN(sal), ROUND(STDDEV(sal), 2), VAR_POP(sal) FROM emp WHERE deptno = 20",
                  {"1900|1555.63|1210000"}},
        QueryCase{"SELECT ename, SUM(sal * 1.1) OVER (ORDER BY empno ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM "
                  "emp ORDER BY empno",
                  {"KING|5500", "SMITH|6380", "FORD|4180"}}));

// Queries Oracle answers in its own way where SQLite would answer otherwise.
INSTANTIATE_TEST_SUITE_P(
    Oracle, Dialect,
    ::testing::Values(
        // ROWNUM numbers the rows that passed: no row is numbered 2 without a row 1.
        QueryCase{"SELECT ename FROM emp WHERE ROWNUM = 1", {"KING"}},
        QueryCase{"SELECT ename FROM emp WHERE ROWNUM > 1", {}},
        QueryCase{"SELECT ename FROM emp WHERE ROWNUM = 2", {}},
        QueryCase{"SELECT ename FROM emp WHERE ROWNUM >= 1 AND ROWNUM < 3 AND deptno = 20", {"SMITH", "FORD"}},
        QueryCase{"SELECT COUNT(*) FROM (SELECT ename FROM emp WHERE ROWNUM > 0)", {"3"}},
        QueryCase{"SELECT ename FROM (SELECT ename FROM emp ORDER BY sal) WHERE ROWNUM <= 2", {"SMITH", "FORD"}},
        // Grouped expressions, and columns of the enclosing query, are single values.
        QueryCase{"SELECT deptno + 1, MAX(sal) FROM emp GROUP BY deptno + 1 ORDER BY 1", {"11|5000", "21|3000"}},
        QueryCase{"SELECT e.deptno, d.dname, COUNT(*) FROM emp e JOIN dept d ON d.deptno = e.deptno GROUP BY "
                  "e.deptno, d.dname ORDER BY 1",
                  {"10|ACCOUNTING|1", "20|RESEARCH|2"}},
        QueryCase{"SELECT d.dname, (SELECT COUNT(*) || d.loc FROM emp e WHERE e.deptno = d.deptno) FROM dept d WHERE "
                  "deptno = 10",
                  {"ACCOUNTING|1NEW YORK"}},
        QueryCase{"SELECT ename, dname FROM emp JOIN dept USING (deptno) WHERE deptno = 10", {"KING|ACCOUNTING"}},
        // A scalar subquery of one row is its value; of none, NULL.
        QueryCase{"SELECT ename, (SELECT dname FROM dept d WHERE d.deptno = e.deptno) FROM emp e ORDER BY empno",
                  {"KING|ACCOUNTING", "SMITH|RESEARCH", "FORD|RESEARCH"}},
        QueryCase{"SELECT ename FROM emp WHERE sal = (SELECT MAX(sal) FROM emp) AND (SELECT deptno FROM dept WHERE "
                  "deptno = 99) IS NULL",
                  {"KING"}},
        QueryCase{"SELECT CAST(123.456 AS NUMBER(5,2)), CAST(-99999 AS NUMBER(5)) FROM dual", {"123.46|-99999"}},
        // An alias names the item only for ORDER BY.
        QueryCase{"SELECT sal * 12 annual FROM emp WHERE sal * 12 > 40000 ORDER BY annual", {"60000"}},
        // Comparisons with ANY, SOME and ALL: over no rows ALL is true and
        // ANY false; a NULL leaves the answer unknown unless another row decides.
        QueryCase{"SELECT ename FROM emp WHERE sal > ALL (SELECT sal FROM emp WHERE deptno = 20)", {"KING"}},
        QueryCase{"SELECT ename FROM emp WHERE sal < ANY (SELECT sal FROM emp WHERE deptno = 20)", {"SMITH"}},
        QueryCase{"SELECT ename FROM emp e WHERE sal >= ALL (SELECT sal FROM emp x WHERE x.deptno = e.deptno) ORDER "
                  "BY empno",
                  {"KING", "FORD"}},
        QueryCase{"SELECT ename FROM emp WHERE deptno = SOME (10, 30)", {"KING"}},
        QueryCase{"SELECT COUNT(*) FROM emp WHERE sal > ALL (SELECT sal FROM emp WHERE deptno = 99)", {"3"}},
        QueryCase{"SELECT COUNT(*) FROM emp WHERE sal > ANY (SELECT sal FROM emp WHERE deptno = 99)", {"0"}},
        QueryCase{"SELECT COUNT(*) FROM emp WHERE sal > ALL (1, NULL) OR NOT (sal > ALL (1, NULL))", {"0"}},
        QueryCase{"SELECT COUNT(*) FROM emp WHERE sal > ANY (1, NULL)", {"3"}},
        QueryCase{"SELECT COUNT(*) FROM emp WHERE sal > ALL (SELECT comm FROM emp) OR NOT (sal > ALL (SELECT comm "
                  "FROM emp))",
                  {"0"}},
        QueryCase{"SELECT COUNT(*) FROM emp WHERE NOT (sal < ALL (SELECT comm FROM emp))", {"3"}},
        QueryCase{"SELECT ename, ROUND(RATIO_TO_REPORT(sal) OVER (PARTITION BY deptno), 4) FROM emp ORDER BY empno",
                  {"KING|1", "SMITH|0.2105", "FORD|0.7895"}},
        QueryCase{"SELECT RATIO_TO_REPORT(comm) OVER () FROM emp WHERE empno = 2", {"<null>"}},
        // Byte lengths and positions count UTF-8, the database character set.
        QueryCase{"SELECT SUBSTRB('日本語abc', 4, 3), SUBSTRB('日本語', 1, 4) || '|', LENGTHB('日本語a'), "
                  "INSTRB('日本語日本', '本', 1, 2), INSTRB('abcabc', 'c', -1) FROM dual",
                  {"本|日 ||10|13|6"}},
        QueryCase{"SELECT TO_CHAR(hiredate + NUMTODSINTERVAL(90, 'MINUTE'), 'YYYY-MM-DD HH24:MI') FROM emp WHERE "
                  "empno = 1",
                  {"1981-11-17 01:30"}},
        QueryCase{"SELECT EXTRACT(DAY FROM INTERVAL '3 04:05:06' DAY TO SECOND), EXTRACT(HOUR FROM INTERVAL '3 "
                  "04:05:06' DAY TO SECOND), EXTRACT(MINUTE FROM NUMTODSINTERVAL(-90, 'MINUTE')), EXTRACT(SECOND "
                  "FROM INTERVAL '1.5' SECOND) FROM dual",
                  {"3|4|-30|1.5"}}));

using RefusalCase = veld::test::ErrorCase;

// Runs RefusalCase statements against the EmpDept data; each must fail.
class Refusals : public EmpDept, public ::testing::WithParamInterface<RefusalCase>
{
};

// Statements Oracle refuses are refused with Oracle's error, never answered.
TEST_P(Refusals, Statement)
{
    // The statement runs inside a lambda through DbExecuteSQL, so ExpectError sees the error it
    // throws and matches it against the case.
    veld::test::ExpectError(GetParam(), [&] { db->DbExecuteSQL(QString::fromUtf8(GetParam().sql)); });
    // No refused statement may leave a view behind; this catches the refused CREATE VIEW sv in
    // particular.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM user_views"), QStringList({"0"}));
}

// Worked reasons: GROUP BY deptno leaves ename with no single value per group. An alias such as
// annual or dn names the item only for ORDER BY, so WHERE and GROUP BY cannot see it. SELECT 1
// lacks the FROM that Oracle requires. Department 20 has two employees, so its subqueries return
// two rows where one is needed. 12345.6 needs five integer digits, but NUMBER(5,2) allows three.
// NEXTVAL is refused in every context listed, including a view. ROWNUM under ORDER BY is refused
// by the engine itself rather than answered in a different order.
INSTANTIATE_TEST_SUITE_P(
    Oracle, Refusals,
    ::testing::Values(
        RefusalCase{"SELECT deptno, ename, COUNT(*) FROM emp GROUP BY deptno", "ORA-00979: not a GROUP BY expression",
                    "ename"},
        RefusalCase{"SELECT d.dname, SUM(e.sal) FROM dept d JOIN emp e ON e.deptno = d.deptno GROUP BY d.deptno",
                    "ORA-00979: not a GROUP BY expression", "d.dname"},
        RefusalCase{"SELECT deptno, MAX(sal) OVER (ORDER BY sal) FROM emp GROUP BY deptno",
                    "ORA-00979: not a GROUP BY expression", "sal) OVER"},
        RefusalCase{"SELECT ename, COUNT(*) FROM emp", "ORA-00937: not a single-group group function", "ename"},
        RefusalCase{"SELECT e.deptno FROM emp e JOIN dept d USING (deptno)",
                    "ORA-25154: column part of USING clause cannot have qualifier", "e.deptno"},
        RefusalCase{"SELECT sal * 12 annual FROM emp WHERE annual > 10000", "ORA-00904: \"ANNUAL\": invalid identifier",
                    "annual"},
        RefusalCase{"SELECT deptno dn, COUNT(*) FROM emp GROUP BY dn", "ORA-00904: \"DN\": invalid identifier", "dn"},
        RefusalCase{"SELECT ename FROM emp AS e", "ORA-00933: SQL command not properly ended", "AS e"},
        RefusalCase{"SELECT FROM emp", "ORA-00936: missing expression", "FROM"},
        RefusalCase{"SELECT ename, FROM emp", "ORA-00936: missing expression", "FROM"},
        RefusalCase{"SELECT 1", "ORA-00923: FROM keyword not found where expected", "$"},
        RefusalCase{"SELECT (SELECT ename FROM emp WHERE deptno = 20) FROM dual",
                    "ORA-01427: single-row subquery returns more than one row", ""},
        RefusalCase{"SELECT ename FROM emp WHERE sal > (SELECT sal FROM emp WHERE deptno = 20)",
                    "ORA-01427: single-row subquery returns more than one row", ""},
        RefusalCase{"UPDATE emp SET comm = (SELECT sal FROM emp WHERE deptno = 20)",
                    "ORA-01427: single-row subquery returns more than one row", ""},
        RefusalCase{"SELECT CAST(12345.6 AS NUMBER(5,2)) FROM dual",
                    "ORA-01438: value larger than specified precision allowed for this column", ""},
        RefusalCase{"SELECT ename FROM emp WHERE empno IN (SELECT s.NEXTVAL FROM dual)",
                    "ORA-02287: sequence number not allowed here", "s.NEXTVAL"},
        RefusalCase{"SELECT DISTINCT s.NEXTVAL FROM emp", "ORA-02287: sequence number not allowed here", "s.NEXTVAL"},
        RefusalCase{"SELECT s.NEXTVAL FROM emp ORDER BY ename", "ORA-02287: sequence number not allowed here",
                    "s.NEXTVAL"},
        RefusalCase{"SELECT deptno, s.CURRVAL FROM emp GROUP BY deptno", "ORA-02287: sequence number not allowed here",
                    "s.CURRVAL"},
        RefusalCase{"SELECT 1 FROM dual UNION ALL SELECT s.NEXTVAL FROM dual",
                    "ORA-02287: sequence number not allowed here", "s.NEXTVAL"},
        RefusalCase{"SELECT ename FROM emp WHERE empno = s.NEXTVAL", "ORA-02287: sequence number not allowed here",
                    "s.NEXTVAL"},
        RefusalCase{"CREATE VIEW sv AS SELECT s.NEXTVAL n FROM dual", "ORA-02287: sequence number not allowed here",
                    "s.NEXTVAL"},
        RefusalCase{"SELECT ename FROM emp WHERE ROWNUM <= 2 ORDER BY sal",
                    "ORA-00900: the embedded engine supports ROWNUM in a WHERE clause only in a query without ORDER "
                    "BY, GROUP BY, DISTINCT or aggregates; limit the rows in an outer query",
                    "ROWNUM"},
        RefusalCase{"SELECT EXTRACT(YEAR FROM INTERVAL '1' DAY) FROM dual",
                    "ORA-30076: invalid extract field for extract source", ""},
        RefusalCase{"SELECT NUMTODSINTERVAL(1, 'WEEK') FROM dual", "ORA-01760: illegal argument for function", ""}));

// A scalar subquery hands its value on as it is: a date stays a date, an
// exact quotient keeps its digits.
TEST_F(EmpDept, ScalarSubqueryValueIsTheColumnValue)
{
    // The plain query gives the text that each correlated subquery below must reproduce.
    const QStringList direct = rows("SELECT hiredate, sal / 3, comm, ename FROM emp ORDER BY empno");
    // Guards the comparison: two empty lists would otherwise match.
    ASSERT_EQ(direct.size(), 3);
    // Each subquery picks the outer row's own employee by empno, so the columns match one for one.
    // This covers a date, the inexact quotient 5000 / 3 with all its digits, KING's NULL comm and
    // a string.
    EXPECT_EQ(rows("SELECT (SELECT hiredate FROM emp i WHERE i.empno = e.empno), (SELECT sal / 3 FROM emp i WHERE "
                   "i.empno = e.empno), (SELECT comm FROM emp i WHERE i.empno = e.empno), (SELECT ename FROM emp i "
                   "WHERE i.empno = e.empno) FROM emp e ORDER BY empno"),
              direct);
}

// Names are exact: unquoted ones are upper case, quoted ones as written.
TEST_F(EngineFixture, NamesMatchColumnsExactly)
{
    // "Name" keeps its mixed case because it is quoted; id is unquoted and is stored as ID.
    execAll({"CREATE TABLE q (\"Name\" VARCHAR2(5), id NUMBER)", "INSERT INTO q VALUES ('a', 1)"});
    // Quoted "ID" and unquoted id reach the same column.
    EXPECT_EQ(rows("SELECT \"Name\", \"ID\", id FROM q WHERE \"Name\" = 'a'"), QStringList({"a|1|1"}));
    // Unquoted name folds to NAME, which does not match the column "Name".
    EXPECT_EQ(error("SELECT name FROM q"), QStringLiteral("ORA-00904: \"NAME\": invalid identifier"));
    // Qualifying the name with the table does not change how it folds.
    EXPECT_EQ(error("SELECT id FROM q WHERE q.name = 'a'"), QStringLiteral("ORA-00904: \"NAME\": invalid identifier"));
    // A quoted lower-case name stays lower case, matches nothing, and is echoed in the message as
    // written.
    EXPECT_EQ(error("SELECT \"id\" FROM q"), QStringLiteral("ORA-00904: \"id\": invalid identifier"));
}

// Oracle's older forms: the (+) outer join and hierarchical queries.
class LegacySyntax : public EngineFixture, public ::testing::WithParamInterface<QueryCase>
{
protected:
    // Builds a small tree for the hierarchical cases and a tag table for the (+) outer joins. Node
    // 3 is inserted before node 2, so sibling order by storage can be told apart from order by
    // name.
    void SetUp() override
    {
        // The base SetUp runs first, ahead of the statements below.
        EngineFixture::SetUp();
        // The tree is root 1, with children 2 ('a') and 3 ('b'), then 4 under 2 and 5 under 3.
        // Only nodes 2 (kind x) and 4 (kind y) have tags. tree_v wraps a CONNECT BY query so that
        // it can be filtered from outside.
        execAll({"CREATE TABLE node (id NUMBER(3) PRIMARY KEY, parent NUMBER(3), name VARCHAR2(10), made DATE)",
                 "INSERT INTO node VALUES (1, NULL, 'root', DATE '2024-01-01')",
                 "INSERT INTO node VALUES (3, 1, 'b', NULL)", "INSERT INTO node VALUES (2, 1, 'a', NULL)",
                 "INSERT INTO node VALUES (4, 2, 'a1', NULL)", "INSERT INTO node VALUES (5, 3, 'b1', NULL)",
                 "CREATE TABLE tag (node_id NUMBER(3), label VARCHAR2(10), kind VARCHAR2(1))",
                 "INSERT INTO tag VALUES (2, 'two', 'x')", "INSERT INTO tag VALUES (4, 'four', 'y')",
                 "CREATE VIEW tree_v AS SELECT LEVEL lvl, name FROM node START WITH parent IS NULL CONNECT BY "
                 "PRIOR id = parent"});
    }
};

// Runs each LegacySyntax case against the tree and tag data.
TEST_P(LegacySyntax, Query)
{
    // As in Dialect, the whole row list must match in order.
    EXPECT_EQ(rows(QString::fromUtf8(GetParam().sql)), GetParam().expected) << GetParam().sql;
}

// Worked rows: with t.kind(+) = 'y', node 2's tag 'two' has kind x and drops to NULL, but node 2
// itself stays. The EXISTS count is 3, for the untagged nodes 1, 3 and 5. With LEVEL <= 2 and
// WHERE LEVEL > 1 only b and a remain, in descending name order. CONNECT BY ROWNUM <= 100 yields
// levels 1 to 100, summing to 5050.
INSTANTIATE_TEST_SUITE_P(
    Engine, LegacySyntax,
    ::testing::Values(
        QueryCase{"SELECT n.id, t.label FROM node n, tag t WHERE n.id = t.node_id(+) ORDER BY n.id",
                  {"1|<null>", "2|two", "3|<null>", "4|four", "5|<null>"}},
        // A condition on the outer-joined table alone stays in the join.
        QueryCase{"SELECT n.id, t.label FROM node n, tag t WHERE t.node_id(+) = n.id AND t.kind(+) = 'y' AND n.id < 5 "
                  "ORDER BY n.id",
                  {"1|<null>", "2|<null>", "3|<null>", "4|four"}},
        QueryCase{"SELECT c.name, p.name FROM node c, node p WHERE c.parent = p.id (+) ORDER BY c.id",
                  {"root|<null>", "a|root", "b|root", "a1|a", "b1|b"}},
        QueryCase{"SELECT COUNT(*) FROM node n WHERE EXISTS (SELECT 1 FROM tag t, node m WHERE m.id = t.node_id(+) AND "
                  "m.id = n.id AND t.label IS NULL)",
                  {"3"}},
        // Depth first, siblings as stored: in the order of the key, which is
        // the table's rowid (id 3 was inserted before id 2).
        QueryCase{"SELECT LEVEL, name, SYS_CONNECT_BY_PATH(name, '/'), CONNECT_BY_ROOT name, CONNECT_BY_ISLEAF, "
                  "PRIOR name FROM node START WITH parent IS NULL CONNECT BY PRIOR id = parent",
                  {"1|root|/root|root|0|<null>", "2|a|/root/a|root|0|root", "3|a1|/root/a/a1|root|1|a",
                   "2|b|/root/b|root|0|root", "3|b1|/root/b/b1|root|1|b"}},
        QueryCase{"SELECT name FROM node n START WITH n.name = 'a' CONNECT BY n.parent = PRIOR n.id", {"a", "a1"}},
        QueryCase{"SELECT name FROM node WHERE LEVEL > 1 START WITH id = 1 CONNECT BY PRIOR id = parent AND LEVEL <= 2 "
                  "ORDER SIBLINGS BY name DESC",
                  {"b", "a"}},
        QueryCase{"SELECT * FROM node WHERE id = 1 START WITH id = 1 CONNECT BY PRIOR id = parent",
                  {"1|<null>|root|2024/01/01"}},
        QueryCase{"SELECT lvl, name FROM tree_v WHERE lvl = 3", {"3|a1", "3|b1"}},
        QueryCase{"SELECT LEVEL, ROWNUM FROM dual CONNECT BY LEVEL <= 3", {"1|1", "2|2", "3|3"}},
        QueryCase{"SELECT SUM(l) FROM (SELECT LEVEL l FROM dual CONNECT BY ROWNUM <= 100)", {"5050"}}));

// Checks the exact messages for (+) and CONNECT BY forms that Oracle refuses, and NOCYCLE on a
// loop.
TEST_F(EngineFixture, LegacySyntaxErrors)
{
    // The two rows of a point at each other (1 up to 2, 2 up to 1), which gives the CONNECT BY
    // loop case its cycle.
    execAll({"CREATE TABLE a (id NUMBER, up NUMBER)", "CREATE TABLE b (id NUMBER)", "INSERT INTO a VALUES (1, 2)",
             "INSERT INTO a VALUES (2, 1)"});
    // Each case pairs a statement with the whole message it must fail with.
    const struct {
        const char *sql;
        const char *error;
    } cases[] = {
        {"SELECT 1 FROM a, b WHERE a.id = b.id(+) OR a.id = 1",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
        {"SELECT 1 FROM a, b WHERE a.id(+) = b.id AND b.id(+) = a.id",
         "ORA-01416: two tables cannot be outer-joined to each other"},
        {"SELECT 1 FROM a JOIN b ON a.id = b.id, a c WHERE c.id = b.id(+)",
         "ORA-25156: old style outer join (+) cannot be used with ANSI joins"},
        {"SELECT a.id(+) FROM a", "ORA-30563: outer join operator (+) is not allowed here"},
        {"SELECT id FROM a START WITH id = 1 CONNECT BY PRIOR id = up", "ORA-01436: CONNECT BY loop in user data"},
        {"SELECT 1 FROM a, b START WITH a.id = 1 CONNECT BY PRIOR a.id = a.up",
         "ORA-00900: the embedded engine does not support a hierarchical query (CONNECT BY) over more than one table "
         "or a subquery"},
    };
    // Equality, not a prefix check: the full message text is part of what is tested.
    for (const auto &c : cases)
        EXPECT_EQ(error(QString::fromUtf8(c.sql)), QString::fromUtf8(c.error)) << c.sql;
    // NOCYCLE stops at the row that would close the loop.
    EXPECT_EQ(rows("SELECT id, LEVEL FROM a START WITH id = 1 CONNECT BY NOCYCLE PRIOR id = up"),
              QStringList({"1|1", "2|2"}));
}

// A statement and the whole message it must fail with, for the Errors suite.
struct ErrorCase {
    const char *sql;
    const char *error;
};

// Runs ErrorCase statements against one parent and one child row, each carrying named constraints.
class Errors : public EngineFixture, public ::testing::WithParamInterface<ErrorCase>
{
protected:
    // Every case starts from the same parent and child row, so the checks after each statement can
    // name the exact rows.
    void SetUp() override
    {
        // The base SetUp runs first, ahead of the statements below.
        EngineFixture::SetUp();
        // parent has a primary key and a unique code. child has a NOT NULL foreign key to parent,
        // a check that amount is not negative, and a name limited to 4 characters rather than
        // bytes. These give the named constraints that the messages quote.
        execAll(
            {"CREATE TABLE parent (id NUMBER(4) CONSTRAINT pk_parent PRIMARY KEY, code VARCHAR2(5) CONSTRAINT "
             "uq_code UNIQUE)",
             "CREATE TABLE child (id NUMBER(4), parent_id NUMBER(4) NOT NULL CONSTRAINT fk_child REFERENCES parent, "
             "amount NUMBER(5,2) CONSTRAINT ck_amount CHECK (amount >= 0), name VARCHAR2(4 CHAR))",
             "INSERT INTO parent VALUES (1, 'A')", "INSERT INTO child VALUES (1, 1, 10, 'x')"});
    }
};

// Checks the exact error, then that the data is exactly as SetUp left it.
TEST_P(Errors, Statement)
{
    // The whole message must match, including the owner and constraint names in it.
    EXPECT_EQ(error(QString::fromUtf8(GetParam().sql)), QString::fromUtf8(GetParam().error)) << GetParam().sql;
    // A failing statement changes nothing.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM parent"), QStringList({"1"}));
    // Shows that a failing statement leaves nothing behind, even when parts ran before it. The
    // BEGIN block's first insert (7, 'G') and the first row of the INSERT ... UNION ALL are both
    // gone.
    EXPECT_EQ(rows("SELECT id, parent_id, amount, name FROM child"), QStringList({"1|1|10|x"}));
}

// Worked sizes: '日本語' is 9 bytes in UTF-8 against code's 5 bytes. 'abcde' is 5 characters against
// name's 4. 1000 needs four integer digits, but NUMBER(5,2) allows three. In the INSERT ...
// SELECT, id + 1 makes the row (2, 'A'), whose code repeats 'A', so UQ_CODE fails before the UNION
// ALL row is reached. DELETE and DROP of parent both meet the child that references it.
INSTANTIATE_TEST_SUITE_P(
    Engine, Errors,
    ::testing::Values(
        ErrorCase{"SELECT 1 / 0 FROM dual", "ORA-01476: divisor is equal to zero"},
        ErrorCase{"INSERT INTO parent VALUES (1, 'B')", "ORA-00001: unique constraint (TESTER.PK_PARENT) violated"},
        ErrorCase{"INSERT INTO parent VALUES (2, 'A')", "ORA-00001: unique constraint (TESTER.UQ_CODE) violated"},
        ErrorCase{"INSERT INTO child (id, amount) VALUES (2, 1)",
                  "ORA-01400: cannot insert NULL into (\"TESTER\".\"CHILD\".\"PARENT_ID\")"},
        ErrorCase{"UPDATE child SET parent_id = NULL",
                  "ORA-01407: cannot update (\"TESTER\".\"CHILD\".\"PARENT_ID\") to NULL"},
        ErrorCase{"INSERT INTO child VALUES (2, 9, 1, 'y')",
                  "ORA-02291: integrity constraint (TESTER.FK_CHILD) violated - parent key not found"},
        ErrorCase{"DELETE FROM parent",
                  "ORA-02292: integrity constraint (TESTER.FK_CHILD) violated - child record found"},
        ErrorCase{"UPDATE child SET amount = -1", "ORA-02290: check constraint (TESTER.CK_AMOUNT) violated"},
        ErrorCase{"UPDATE child SET name = 'abcde'",
                  "ORA-12899: value too large for column \"TESTER\".\"CHILD\".\"NAME\" (actual: 5, maximum: 4)"},
        ErrorCase{"INSERT INTO parent VALUES (3, '日本語')",
                  "ORA-12899: value too large for column \"TESTER\".\"PARENT\".\"CODE\" (actual: 9, maximum: 5)"},
        ErrorCase{"UPDATE child SET amount = 1000",
                  "ORA-01438: value larger than specified precision allowed for this column"},
        ErrorCase{"UPDATE child SET amount = 'abc'", "ORA-01722: invalid number"},
        ErrorCase{"SELECT * FROM nothing", "ORA-00942: table or view does not exist"},
        ErrorCase{"SELECT nothing FROM parent", "ORA-00904: \"NOTHING\": invalid identifier"},
        ErrorCase{"INSERT INTO parent (id, nothing) VALUES (5, 1)", "ORA-00904: \"NOTHING\": invalid identifier"},
        ErrorCase{"CREATE TABLE parent (x NUMBER)", "ORA-00955: name is already used by an existing object"},
        ErrorCase{"INSERT INTO parent VALUES (5)", "ORA-00947: not enough values"},
        ErrorCase{"INSERT INTO parent VALUES (5, 'a', 'b')", "ORA-00913: too many values"},
        ErrorCase{"DROP TABLE parent", "ORA-02449: unique/primary keys in table referenced by foreign keys"},
        ErrorCase{"SELECT s.NEXTVAL FROM dual", "ORA-02289: sequence does not exist"},
        ErrorCase{"BEGIN INSERT INTO parent VALUES (7, 'G'); INSERT INTO parent VALUES (1, 'H'); END;",
                  "ORA-00001: unique constraint (TESTER.PK_PARENT) violated"},
        ErrorCase{"BEGIN DBMS_OUTPUT.PUT_LINE('x'); END;",
                  "ORA-06550: line 1, column 1: the embedded engine does not run PL/SQL; only a block of plain SQL "
                  "statements (with scalar variables) can run"},
        ErrorCase{"DECLARE b BLOB; BEGIN DBMS_LOB.WRITEAPPEND(b, 1, HEXTORAW('00')); END;",
                  "ORA-22275: invalid LOB locator specified"},
        ErrorCase{"DECLARE b BLOB; BEGIN DBMS_LOB.CREATETEMPORARY(b, TRUE); DBMS_LOB.WRITEAPPEND(b, 3, "
                  "HEXTORAW('0011')); END;",
                  "ORA-21560: argument 2 is null, invalid, or out of range"},
        ErrorCase{"INSERT INTO parent SELECT id + 1, code FROM parent UNION ALL SELECT 1, 'Z' FROM dual",
                  "ORA-00001: unique constraint (TESTER.UQ_CODE) violated"},
        ErrorCase{"SELECT * FROM (SELECT id, code FROM parent) PIVOT (COUNT(*) FOR code IN ('A' AS a))",
                  "ORA-00900: the embedded engine does not support PIVOT"},
        ErrorCase{"SELECT JSON_VALUE('{\"a\":1}', '$.a') FROM dual",
                  "ORA-00900: the embedded engine does not support JSON functions (JSON_VALUE)"},
        ErrorCase{"SELECT id FROM parent WHERE code = 'A' OR ROWNUM <= 1",
                  "ORA-00900: the embedded engine supports ROWNUM in a WHERE clause only as a condition joined to "
                  "the others by AND"}));

// Checks that each value is converted to its column's type when stored, and that a column left out
// takes its default.
TEST_F(EngineFixture, ValuesAreStoredAsTheColumnDeclares)
{
    // In the first row, 1.235 rounds to scale 2 as 1.24, 2.5 rounds to the integer 3, 'ab' is
    // padded to CHAR(4), and v takes its default 'none'. In the second row, the text '12.5'
    // becomes a number, and the explicitly given '' reads back as <null> instead of taking the
    // default.
    execAll({"CREATE TABLE t (n NUMBER(7,2), i INTEGER, c CHAR(4), d DATE, v VARCHAR2(10) DEFAULT 'none')",
             "INSERT INTO t (n, i, c, d) VALUES (1.235, 2.5, 'ab', TO_DATE('2024-03-05 10:11:12', 'YYYY-MM-DD "
             "HH24:MI:SS'))",
             "INSERT INTO t (n, v) VALUES ('12.5', '')"});
    // 'ab' matches the padded 'ab  ' in a CHAR comparison.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t WHERE c = 'ab'"), QStringList({"1"}));
    // Sorting by n puts 1.24 before 12.5; the CHAR value keeps its two trailing blanks.
    EXPECT_EQ(rows("SELECT n, i, c, d, v FROM t ORDER BY n"),
              QStringList({"1.24|3|ab  |2024/03/05 10:11:12|none", "12.5|<null>|<null>|<null>|<null>"}));
}

// How a value given as a literal reaches a NUMBER column: rounded to the
// scale, refused beyond the precision, kept exactly beyond 15 digits.
struct NumberCase {
    // Declared column type, inserted into the CREATE TABLE text.
    const char *type;
    // The literal exactly as it is written into the INSERT.
    const char *value;
    const char *stored; // the value read back, or the error
};

// One fresh table per NumberCase.
class NumberStorage : public EngineFixture, public ::testing::WithParamInterface<NumberCase>
{
};

// Stores one literal in a one-column table, then reads it back or checks the error.
TEST_P(NumberStorage, InsertAndReadBack)
{
    const NumberCase &c = GetParam();
    // Only the column type changes from case to case.
    exec(QStringLiteral("CREATE TABLE t (n %1)").arg(QString::fromUtf8(c.type)));
    // error() returns an empty string when the insert succeeds.
    const QString failure = error(QStringLiteral("INSERT INTO t VALUES (%1)").arg(QString::fromUtf8(c.value)));
    const QString stored = QString::fromUtf8(c.stored);
    // An expected value starting with ORA- marks a case that must fail; nothing is read back.
    if (stored.startsWith(QLatin1String("ORA-"))) {
        EXPECT_EQ(failure, stored) << c.type << " " << c.value;
        return;
    }
    // ASSERT stops the case here, so a failed insert is not also reported as a missing row.
    ASSERT_EQ(failure, QString()) << c.type << " " << c.value;
    // The read-back text must equal the expected literal exactly, trailing zeros and all.
    EXPECT_EQ(rows("SELECT n FROM t"), QStringList({stored})) << c.type << " " << c.value;
    // The stored value is found again by the literal it was written with.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t WHERE n = %1").arg(stored)), QStringList({"1"}))
        << c.type << " " << c.value;
}

// Worked limits: NUMBER(4,2) keeps two integer digits, so 99.995 rounds to 100.00 and is refused,
// like 100. 1.005 rounds up to 1.01, and 2.5 and -2.5 round away from zero. NUMBER(5,-2) rounds to
// hundreds, so 12345 becomes 12300. The 19- to 38-digit values must come back digit for digit.
// 1.5E3 reads back as 1500.
INSTANTIATE_TEST_SUITE_P(
    Engine, NumberStorage,
    ::testing::Values(
        NumberCase{"NUMBER(4,2)", "99.99", "99.99"}, NumberCase{"NUMBER(4,2)", "-99.99", "-99.99"},
        NumberCase{"NUMBER(4,2)", "0.5", "0.5"}, NumberCase{"NUMBER(4,2)", "12.345", "12.35"},
        NumberCase{"NUMBER(4,2)", "1.005", "1.01"},
        NumberCase{"NUMBER(4,2)", "99.995", "ORA-01438: value larger than specified precision allowed for this column"},
        NumberCase{"NUMBER(4,2)", "100", "ORA-01438: value larger than specified precision allowed for this column"},
        NumberCase{"NUMBER(3)", "999", "999"}, NumberCase{"NUMBER(3)", "-999", "-999"},
        NumberCase{"NUMBER(3)", "2.5", "3"}, NumberCase{"NUMBER(3)", "-2.5", "-3"},
        NumberCase{"NUMBER(3)", "1000", "ORA-01438: value larger than specified precision allowed for this column"},
        NumberCase{"NUMBER(5,-2)", "12345", "12300"},
        NumberCase{"NUMBER(38)", "12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
        NumberCase{"NUMBER(19)", "1234567890123456789", "1234567890123456789"},
        NumberCase{"NUMBER(25,5)", "12345678901234567890.12345", "12345678901234567890.12345"},
        NumberCase{"NUMBER", "0.1234567890123456789", "0.1234567890123456789"},
        NumberCase{"NUMBER", "-98765432109876543210", "-98765432109876543210"}, NumberCase{"NUMBER", "1.5E3", "1500"}));

// Checks that a negative scale is kept in the dictionary and in the dynaset, and is distinct from
// a NUMBER without precision or scale.
TEST_F(EngineFixture, NegativeScalesAreKeptApartFromNoScale)
{
    // NUMBER(*,0) has no precision but a scale of 0; plain NUMBER has neither.
    exec("CREATE TABLE t (a NUMBER(5,-1), b NUMBER(5,-2), c NUMBER, d NUMBER(*,0))");
    // The dictionary reports a negative scale as given, and reports no precision for * or for
    // plain NUMBER.
    EXPECT_EQ(rows("SELECT column_name, data_precision, data_scale FROM user_tab_columns ORDER BY column_id"),
              QStringList({"A|5|-1", "B|5|-2", "C|<null>|<null>", "D|<null>|0"}));
    // a rounds 12345 to tens as 12350, and b rounds it to hundreds as 12300. c keeps all its
    // decimals, and d rounds 2.5 to 3.
    exec("INSERT INTO t VALUES (12345, 12345, 12345.678, 2.5)");
    EXPECT_EQ(rows("SELECT a, b, c, d FROM t"), QStringList({"12350|12300|12345.678|3"}));
    // The dynaset's fields must carry the same negative scales that the dictionary reports.
    auto d = db->DbCreateDynaset(QStringLiteral("SELECT a, b FROM t"), 0);
    EXPECT_EQ(d->Fields().Item(0).OraScale(), -1);
    EXPECT_EQ(d->Fields().Item(1).OraScale(), -2);
}

// A query whose first row fails reports the error and leaves nothing open.
TEST_F(EngineFixture, FailingFirstRowReleasesTheQuery)
{
    // The first row fails while the dynaset is being made, so the call throws instead of returning
    // a dynaset.
    EXPECT_THROW(db->DbCreateDynaset(QStringLiteral("SELECT CAST('abc' AS NUMBER) FROM dual"), 0), DbError);
    // The full message stays readable from the connection after the throw.
    EXPECT_EQ(db->LastServerErrText(), QStringLiteral("ORA-01722: invalid number"));
    // This DDL runs after the failure and has to succeed on the same connection.
    exec("CREATE TABLE after_failure (a NUMBER)");
}

// Checks CURRVAL before any NEXTVAL, the dictionary's view of a cached sequence, MAXVALUE, and
// values beyond 64 bits.
TEST_F(EngineFixture, SequencesKeepExactLimitsAndCurrval)
{
    // A sequence with no options: it starts at 1 and caches 20.
    exec("CREATE SEQUENCE seq");
    // CURRVAL has no value until this session has taken a NEXTVAL.
    EXPECT_EQ(error("SELECT seq.CURRVAL FROM dual"),
              QStringLiteral("ORA-08002: sequence SEQ.CURRVAL is not yet defined in this session"));
    EXPECT_EQ(rows("SELECT seq.NEXTVAL FROM dual"), QStringList({"1"}));
    EXPECT_EQ(rows("SELECT seq.NEXTVAL FROM dual"), QStringList({"2"}));
    // With a cache of 20, the first NEXTVAL reserves 1 to 20, so LAST_NUMBER is 21, the first
    // value beyond the batch. MAX_VALUE is 28 nines.
    EXPECT_EQ(rows("SELECT MAX_VALUE, CACHE_SIZE, LAST_NUMBER FROM USER_SEQUENCES"),
              QStringList({"9999999999999999999999999999|20|21"}));
    // MAXVALUE 2 leaves room for exactly two values.
    exec("CREATE SEQUENCE lim MAXVALUE 2 NOCACHE");
    // Takes value 1; the rows are not needed.
    rows("SELECT lim.NEXTVAL FROM dual");
    // Takes value 2, the last one allowed.
    rows("SELECT lim.NEXTVAL FROM dual");
    // A third NEXTVAL would be 3, beyond MAXVALUE.
    EXPECT_EQ(error("SELECT lim.NEXTVAL FROM dual"),
              QStringLiteral("ORA-08004: sequence LIM.NEXTVAL exceeds MAXVALUE and cannot be instantiated"));
    // Values beyond 64 bits stay exact, across cached batches.
    exec("CREATE SEQUENCE big START WITH 9223372036854775806 INCREMENT BY 1 CACHE 2");
    // Collects four NEXTVAL results in order.
    QStringList values;
    // With CACHE 2 the batches are 806–807 and 808–809. The second batch starts just past
    // 9223372036854775807, the largest signed 64-bit value.
    for (int n = 0; n < 4; ++n)
        values << rows("SELECT big.NEXTVAL FROM dual");
    // Every value, including those past the 64-bit limit, must come back exact.
    EXPECT_EQ(values, QStringList({"9223372036854775806", "9223372036854775807", "9223372036854775808",
                                   "9223372036854775809"}));
    // NUMBER(30) has room for the fifth value.
    exec("CREATE TABLE t (id NUMBER(30))");
    // Stores the fifth value, 9223372036854775810, in the table.
    exec("INSERT INTO t VALUES (big.NEXTVAL)");
    // The stored value must match the literal exactly, both as a filter and as the value read
    // back.
    EXPECT_EQ(rows("SELECT id FROM t WHERE id = 9223372036854775810"), QStringList({"9223372036854775810"}));
}

// Checks that a chain of ALTER TABLE and RENAME steps keeps the existing rows and updates the
// dictionary.
TEST_F(EngineFixture, AlterTableKeepsRowsAndDictionary)
{
    // The steps run in order. They add c and d with defaults, widen b and give it a default, add a
    // primary key, rename b to bb, drop c, and rename t to t2.
    execAll({"CREATE TABLE t (a NUMBER(4) NOT NULL, b VARCHAR2(10))", "INSERT INTO t VALUES (1, 'one')",
             "INSERT INTO t VALUES (2, 'two')",
             "ALTER TABLE t ADD (c DATE DEFAULT SYSDATE, d NUMBER DEFAULT 7 NOT NULL)",
             "ALTER TABLE t MODIFY (b VARCHAR2(20) DEFAULT 'x')", "ALTER TABLE t ADD CONSTRAINT pk_t PRIMARY KEY (a)",
             "ALTER TABLE t RENAME COLUMN b TO bb", "ALTER TABLE t DROP COLUMN c", "RENAME t TO t2"});
    // Both existing rows take d's default 7; c is gone, and b's values now read as bb.
    EXPECT_EQ(rows("SELECT a, bb, d FROM t2 ORDER BY a"), QStringList({"1|one|7", "2|two|7"}));
    // NUMBER columns report a DATA_LENGTH of 22, and BB reports its widened length of 20.
    // DATA_DEFAULT keeps each default's text as written: 'x' with its quotes, and 7 with the blank
    // that preceded NOT NULL.
    EXPECT_EQ(rows("SELECT COLUMN_NAME, COLUMN_ID, DATA_LENGTH, NULLABLE, DATA_DEFAULT FROM USER_TAB_COLUMNS WHERE "
                   "TABLE_NAME = 'T2' ORDER BY COLUMN_ID"),
              QStringList({"A|1|22|N|<null>", "BB|2|20|Y|'x'", "D|3|22|N|7 "}));
    // Each NOT NULL appears as a check constraint with a generated name; the primary key keeps its
    // given name.
    EXPECT_EQ(
        rows("SELECT CONSTRAINT_TYPE, SEARCH_CONDITION, GENERATED FROM USER_CONSTRAINTS ORDER BY CONSTRAINT_TYPE, "
             "SEARCH_CONDITION"),
        QStringList(
            {"C|\"A\" IS NOT NULL|GENERATED NAME", "C|\"D\" IS NOT NULL|GENERATED NAME", "P|<null>|USER NAME"}));
    // Row a = 1 fails a > 1, so the new constraint cannot be validated.
    EXPECT_EQ(error("ALTER TABLE t2 ADD CONSTRAINT ck CHECK (a > 1)"),
              QStringLiteral("ORA-02293: cannot validate (TESTER.CK) - check constraint violated"));
    exec("ALTER TABLE t2 DROP PRIMARY KEY");
    // Dropping the primary key also drops its index.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_INDEXES"), QStringList({"0"}));
    // Empties t2; the COUNT(*) below must then be 0.
    exec("TRUNCATE TABLE t2");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t2"), QStringList({"0"}));
    exec("DROP TABLE t2");
    // Dropping the table leaves no object of this user behind, not even an index.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS"), QStringList({"0"}));
}

// Checks identity columns, both their values and their dictionary entries.
TEST_F(EngineFixture, IdentityColumns)
{
    // Only name is given, so id comes from the identity.
    execAll({"CREATE TABLE t (id NUMBER GENERATED ALWAYS AS IDENTITY, name VARCHAR2(10))",
             "INSERT INTO t (name) VALUES ('a')", "INSERT INTO t (name) VALUES ('b')"});
    // The identity numbers rows 1 and 2 in insert order.
    EXPECT_EQ(rows("SELECT id, name FROM t ORDER BY id"), QStringList({"1|a", "2|b"}));
    // An explicit value for a GENERATED ALWAYS column is refused.
    EXPECT_EQ(error("INSERT INTO t (id, name) VALUES (5, 'c')"),
              QStringLiteral("ORA-32795: cannot insert into a generated always identity column"));
    // The dictionary marks the column as an identity and as NOT NULL.
    EXPECT_EQ(rows("SELECT IDENTITY_COLUMN, NULLABLE FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'ID'"),
              QStringList({"YES|N"}));
}

// Checks that an anonymous block of plain SQL runs its statements together.
TEST_F(EngineFixture, AnonymousBlockRunsAsOneUnit)
{
    // The block's own COMMIT comes after both inserts.
    execAll({"CREATE TABLE t (a NUMBER PRIMARY KEY)",
             "BEGIN\n  INSERT INTO t VALUES (1);\n  INSERT INTO t VALUES (2);\n  "
             "COMMIT;\nEND;"});
    // Both rows of the block are present.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t"), QStringList({"2"}));
}

// Checks adding rows through a dynaset, what a failed Update leaves, and moving through the rows.
TEST_F(EngineFixture, DynasetAddNewUpdateAndCounts)
{
    exec("CREATE TABLE t (id NUMBER(5) PRIMARY KEY, name VARCHAR2(10), born DATE)");
    // An empty dynaset over the table still carries its columns, and AddNew needs them.
    auto d = db->DbCreateDynaset(QStringLiteral("SELECT * FROM t WHERE 1 = 0"), 0);
    // Each row sets all three fields between AddNew and Update; Update writes the row.
    for (int i = 1; i <= 3; ++i) {
        d->AddNew();
        d->Fields().Item("ID").setValue(Value::fromInteger(i));
        // The field is named in lower case here and as "NAME" below; both reach the same column.
        d->Fields().Item("name").setValue(Value::fromText(QStringLiteral("n%1").arg(i)));
        // Stores the UTC times 2000-01-01 to 2000-01-03 at 08:00.
        d->Fields().Item("BORN").setValue(Value::fromDate(QDateTime(QDate(2000, 1, i), QTime(8, 0), Qt::UTC)));
        d->Update();
    }
    // Starts a fourth row, whose ID is set to one that already exists.
    d->AddNew();
    d->Fields().Item("ID").setValue(Value::fromInteger(1));
    // The duplicate ID 1 makes Update throw.
    EXPECT_THROW(d->Update(), DbError);
    // Error number 1 is ORA-00001, the unique-constraint violation.
    EXPECT_EQ(db->LastServerErr(), 1);
    // Another set of columns after the failed row: the others stay NULL.
    d->AddNew();
    // The next row sets NAME before ID and leaves BORN untouched.
    d->Fields().Item("NAME").setValue(Value::fromText(QStringLiteral("n0")));
    d->Fields().Item("ID").setValue(Value::fromInteger(0));
    d->Update();
    // BORN stays NULL, which NVL shows as '-'.
    EXPECT_EQ(rows("SELECT id || '/' || name || '/' || NVL(TO_CHAR(born), '-') FROM t WHERE id = 0"),
              QStringList{"0/n0/-"});
    // Removes row 0, so three rows remain for the checks below.
    exec("DELETE FROM t WHERE id = 0");
    // A second dynaset reads the rows back in id order.
    auto all = db->DbCreateDynaset(QStringLiteral("SELECT id, name, born FROM t ORDER BY id"), 0);
    // RecordCount counts the three rows the inserts kept.
    EXPECT_EQ(all->RecordCount(), 3);
    // MoveLast reaches id 3.
    all->MoveLast();
    EXPECT_EQ(all->Fields().Item(0).value().toText(), QStringLiteral("3"));
    // MoveFirst returns to id 1.
    all->MoveFirst();
    // The first row's date reads back with the same 08:00 clock time it was stored with.
    EXPECT_EQ(all->Fields().Item(2).value().toText(), QStringLiteral("2000/01/01 08:00:00"));
    // OraMaxSize reports the declared size of VARCHAR2(10).
    EXPECT_EQ(all->Fields().Item(1).OraMaxSize(), 10);
}

// Checks what failing to find a database or failing to log in reports.
TEST_F(EngineFixture, ConnectErrors)
{
    // A factory over the fixture's folder.
    auto factory = engine::makeSessionFactory(folder.path(), veld::test::kQuickPasswords);
    // This name yields no session; the factory returns nullptr instead of throwing.
    EXPECT_EQ(factory->CreateSession(QStringLiteral("ORCL")), nullptr);
    const QString missing = folder.file(QStringLiteral("missing.db"));
    // Opening a file that does not exist throws, with error 12154.
    EXPECT_THROW(session->DbOpenDatabase(QStringLiteral("embedded:") + missing, QStringLiteral("a/b"), 0), DbError);
    EXPECT_EQ(session->LastServerErr(), 12154);
    // The failed open must not create the file.
    EXPECT_FALSE(QFileInfo::exists(missing));
    // An unknown user is refused with error 1017, which is read from session afterwards.
    EXPECT_THROW(connect(QStringLiteral("nobody"), QStringLiteral("x")), DbError);
    EXPECT_EQ(session->LastServerErr(), 1017);
}

// Checks that a second connection sees both rows and DDL from the first.
TEST_F(EngineFixture, TwoConnectionsSeeEachOthersWork)
{
    exec("CREATE TABLE t (a NUMBER)");
    // The user name is given in upper case here and in lower case elsewhere; both connect.
    auto other = connect(QStringLiteral("TESTER"), QStringLiteral("secret"));
    // The row is inserted through the second connection.
    other->DbExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
    // The DDL on the first connection adds a column after the row exists.
    exec("ALTER TABLE t ADD (b NUMBER DEFAULT 2)");
    // The second connection sees the new column, filled with its default 2 for the existing row.
    EXPECT_EQ(test::rowsOf(*other, "SELECT a, b FROM t"), QStringList({"1|2"}));
}

// Checks creating a user, objects in its schema, a public synonym, and dropping the user.
TEST_F(EngineFixture, UsersAndGrants)
{
    // The table is created in app's schema by tester, and the public synonym points to it.
    execAll({"CREATE USER app IDENTIFIED BY Pw1 DEFAULT TABLESPACE users QUOTA UNLIMITED ON users",
             "GRANT CONNECT, RESOURCE TO app", "CREATE TABLE app.t (a NUMBER)",
             "CREATE PUBLIC SYNONYM t_pub FOR app.t"});
    // A second user named app is refused.
    EXPECT_EQ(error("CREATE USER app IDENTIFIED BY x"),
              QStringLiteral("ORA-01920: user name 'APP' conflicts with another user or role name"));
    // Connects as app with the password it was created with.
    auto app = connect(QStringLiteral("app"), QStringLiteral("Pw1"));
    // app's USER_TABLES lists the table that tester created in app's schema.
    EXPECT_EQ(test::rowsOf(*app, "SELECT TABLE_NAME FROM USER_TABLES"), QStringList({"T"}));
    // tester reaches app.t through the public synonym.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t_pub"), QStringList({"0"}));
    // app owns a table, so dropping it needs CASCADE.
    EXPECT_EQ(error("DROP USER app"), QStringLiteral("ORA-01922: CASCADE must be specified to drop 'APP'"));
    // Closes app's connection before the user is dropped.
    app.reset();
    exec("DROP USER app CASCADE");
    // CASCADE removes every object app owned.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'APP'"), QStringList({"0"}));
}

// Checks the stored view text, view columns in the dictionary, and views surviving a change to
// their table.
TEST_F(EngineFixture, ViewsKeepTheirTextAndColumns)
{
    // v is defined with a star; c is added to t only after both views exist.
    execAll({"CREATE TABLE t (a NUMBER(3) NOT NULL, b VARCHAR2(5))", "INSERT INTO t VALUES (1, 'x')",
             "CREATE VIEW v AS select * from t",
             "CREATE OR REPLACE VIEW w (x, y) AS SELECT a, b || '!' FROM t WHERE a > 0",
             "ALTER TABLE t ADD (c NUMBER)"});
    // V's star is stored expanded to the quoted columns that existed at creation, with the rest of
    // the text as written. W's text is kept exactly as written.
    EXPECT_EQ(rows("SELECT VIEW_NAME, TEXT FROM USER_VIEWS ORDER BY VIEW_NAME"),
              QStringList({"V|select \"A\",\"B\" from t", "W|SELECT a, b || '!' FROM t WHERE a > 0"}));
    // Because the star was expanded, v still shows two columns after c was added.
    EXPECT_EQ(rows("SELECT * FROM v"), QStringList({"1|x"}));
    // W's column list renames a and the expression to x and y.
    EXPECT_EQ(rows("SELECT x, y FROM w"), QStringList({"1|x!"}));
    // View columns get the types of their sources. X inherits a's NOT NULL; Y is an expression and
    // is nullable.
    EXPECT_EQ(
        rows("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME IN ('V', "
             "'W') ORDER BY TABLE_NAME, COLUMN_ID"),
        QStringList({"V|A|NUMBER|N", "V|B|VARCHAR2|Y", "W|X|NUMBER|N", "W|Y|VARCHAR2|Y"}));
    // COMPILE on a view runs without error.
    exec("ALTER VIEW v COMPILE");
    exec("DROP VIEW v");
    // After DROP VIEW the name is unknown.
    EXPECT_EQ(error("SELECT * FROM v"), QStringLiteral("ORA-00942: table or view does not exist"));
}

// A view over one table takes INSERT, UPDATE and DELETE on that table, within its rows.
TEST_F(EngineFixture, DataManipulationThroughViews)
{
    // v10 renames id and name to key and who, derives annual from sal, and shows only department
    // 10. v2 sits on top of v10. ro is read only, g is grouped, and c10 has a check option.
    execAll({"CREATE TABLE t (id NUMBER(3) PRIMARY KEY, name VARCHAR2(5), sal NUMBER(5), dept NUMBER(2))",
             "INSERT INTO t VALUES (1, 'a', 100, 10)", "INSERT INTO t VALUES (2, 'b', 200, 20)",
             "CREATE VIEW v10 AS SELECT e.id key, e.name AS who, sal * 12 annual, dept FROM t e WHERE e.dept = 10",
             "CREATE VIEW v2 (k, w) AS SELECT key, who FROM v10", "CREATE VIEW ro AS SELECT * FROM t WITH READ ONLY",
             "CREATE VIEW g AS SELECT dept, COUNT(*) n FROM t GROUP BY dept",
             "CREATE VIEW c10 AS SELECT id, name, dept FROM t x WHERE x.dept = 10 WITH CHECK OPTION"});
    // Each step pairs a statement with its expected message, which is empty when the step must
    // succeed.
    const struct {
        const char *sql;
        const char *error;
    } steps[] = {
        {"INSERT INTO v10 (key, who, dept) VALUES (3, 'c', 10)", ""},
        {"INSERT INTO \"V10\" (KEY, WHO, DEPT) VALUES (4, 'd', 10)", ""},
        {"UPDATE v10 SET who = 'aa' WHERE key = 1", ""},
        {"UPDATE v10 SET who = 'bb' WHERE key = 2", ""}, // not a row of the view: nothing changes
        {"UPDATE v10 x SET x.who = UPPER(x.who) WHERE x.annual > 1000", ""},
        {"UPDATE v2 SET w = 'dd' WHERE k = 4", ""},
        {"DELETE FROM v10 WHERE who = 'c'", ""},
        {"DELETE FROM v2 WHERE k = 2", ""},
        {"UPDATE v10 SET annual = 5", "ORA-01733: virtual column not allowed here"},
        {"INSERT INTO v10 VALUES (5, 'e', 1, 10)", "ORA-01733: virtual column not allowed here"},
        {"DELETE FROM ro", "ORA-42399: cannot perform a DML operation on a read-only view"},
        {"DELETE FROM g", "ORA-01732: data manipulation operation not legal on this view"},
        {"UPDATE v10 SET nothing = 1", "ORA-00904: \"NOTHING\": invalid identifier"},
        // WITH CHECK OPTION: rows stay visible through the view.
        {"INSERT INTO c10 VALUES (7, 'g', 20)", "ORA-01402: view WITH CHECK OPTION where-clause violation"},
        {"INSERT INTO c10 (id, name) VALUES (7, 'g')", "ORA-01402: view WITH CHECK OPTION where-clause violation"},
        {"UPDATE c10 SET dept = 30 WHERE id = 1", "ORA-01402: view WITH CHECK OPTION where-clause violation"},
        {"UPDATE c10 SET name = 'A' WHERE id = 1", ""},
    };
    // Each step runs on the rows the earlier steps left.
    for (const auto &step : steps)
        EXPECT_EQ(error(QString::fromUtf8(step.sql)), QString::fromUtf8(step.error)) << step.sql;
    // Trace: rows 3 and 4 arrive with dept 10 and no sal. Row 1 becomes 'aa' and then 'AA',
    // because its annual 1200 exceeds 1000; the NULL annual of rows 3 and 4 does not. Row 4
    // becomes 'dd' through v2. Row 3 is deleted. Row 2 is not in v10, so neither the update nor
    // the delete through v2 touches it. c10 last sets row 1 to 'A'.
    EXPECT_EQ(rows("SELECT id, name, sal, dept FROM t ORDER BY id"),
              QStringList({"1|A|100|10", "2|b|200|20", "4|dd|<null>|10"}));
}

// A view joining tables takes UPDATE and DELETE on its key-preserved table:
// the one whose rows each appear once, the others joined on their keys.
TEST_F(EngineFixture, DataManipulationThroughJoinViews)
{
    // In ed and ej, e is the key-preserved table, because d is joined on its primary key id. nn
    // joins on names, so neither table's rows are known to appear once.
    execAll({"CREATE TABLE d (id NUMBER(2) PRIMARY KEY, name VARCHAR2(10))",
             "CREATE TABLE e (id NUMBER(3) PRIMARY KEY, name VARCHAR2(10), sal NUMBER(5), d_id NUMBER(2))",
             "INSERT INTO d VALUES (10, 'ten')", "INSERT INTO d VALUES (20, 'twenty')",
             "INSERT INTO e VALUES (1, 'a', 100, 10)", "INSERT INTO e VALUES (2, 'b', 200, 20)",
             "INSERT INTO e VALUES (3, 'c', 300, 20)",
             "CREATE VIEW ed AS SELECT e.id, e.name, e.sal, d.name dname FROM e, d WHERE e.d_id = d.id",
             "CREATE VIEW ej AS SELECT e.id, e.sal * 2 twice, d.name dname FROM e JOIN d ON d.id = e.d_id",
             "CREATE VIEW nn AS SELECT d.name, e.sal FROM d, e WHERE d.name = e.name"});
    // Each step pairs a statement with its expected message, which is empty when the step must
    // succeed.
    const struct {
        const char *sql;
        const char *error;
    } steps[] = {
        {"UPDATE ed SET sal = sal + 1 WHERE dname = 'twenty'", ""},
        {"UPDATE ed v SET v.name = 'B' WHERE v.id = 2", ""},
        {"UPDATE ed SET dname = 'x'", "ORA-01779: cannot modify a column which maps to a non key-preserved table"},
        {"UPDATE ed SET sal = 0, dname = 'x'", "ORA-01776: cannot modify more than one base table through a join view"},
        {"UPDATE ej SET twice = 1", "ORA-01733: virtual column not allowed here"},
        {"DELETE FROM nn", "ORA-01752: cannot delete from view without exactly one key-preserved table"},
        {"DELETE FROM ej WHERE dname = 'ten'", ""},
    };
    // The steps run in order on shared data.
    for (const auto &step : steps)
        EXPECT_EQ(error(QString::fromUtf8(step.sql)), QString::fromUtf8(step.error)) << step.sql;
    // Rows 2 and 3 are in department 20 and gain 1 in sal; row 2 is renamed B. Deleting through ej
    // where dname is 'ten' removes e's row 1.
    EXPECT_EQ(rows("SELECT id, name, sal, d_id FROM e ORDER BY id"), QStringList({"2|B|201|20", "3|c|301|20"}));
    // d is never changed: no step may write through to the table that is not key-preserved.
    EXPECT_EQ(rows("SELECT id, name FROM d ORDER BY id"), QStringList({"10|ten", "20|twenty"}));
}

// A foreign key within one table is checked when the statement ends, as Oracle
// checks it: a row may name itself, and rows may come or go in any order.
TEST_F(EngineFixture, SelfReferencesAreCheckedPerStatement)
{
    // fk_boss makes boss refer to an id in the same table.
    exec("CREATE TABLE e (id NUMBER(4) CONSTRAINT pk_e PRIMARY KEY, boss NUMBER(4) CONSTRAINT fk_boss REFERENCES e)");
    // Row 3 names 2, which arrives later in the same statement; this passes only because the check
    // runs at the statement's end. Deleting 2 and 3 together passes for the same reason, while
    // deleting 2 alone leaves 3 without its boss. After the rename the constraint still holds on
    // chief, and row 6's 77 is refused.
    const struct {
        const char *sql;
        const char *error;
    } steps[] = {
        {"INSERT INTO e VALUES (1, 1)", ""},
        {"INSERT INTO e SELECT 3, 2 FROM dual UNION ALL SELECT 2, 1 FROM dual", ""},
        {"INSERT INTO e VALUES (9, 8)",
         "ORA-02291: integrity constraint (TESTER.FK_BOSS) violated - parent key not found"},
        {"UPDATE e SET boss = 7 WHERE id = 3",
         "ORA-02291: integrity constraint (TESTER.FK_BOSS) violated - parent key not found"},
        {"DELETE FROM e WHERE id = 2",
         "ORA-02292: integrity constraint (TESTER.FK_BOSS) violated - child record found"},
        {"UPDATE e SET id = 5 WHERE id = 2",
         "ORA-02292: integrity constraint (TESTER.FK_BOSS) violated - child record found"},
        {"DELETE FROM e WHERE id > 1", ""},
        {"ALTER TABLE e DISABLE CONSTRAINT fk_boss", ""},
        {"INSERT INTO e VALUES (4, 99)", ""},
        {"ALTER TABLE e ENABLE CONSTRAINT fk_boss",
         "ORA-02298: cannot validate (TESTER.FK_BOSS) - parent keys not found"},
        {"UPDATE e SET boss = 1 WHERE id = 4", ""},
        {"ALTER TABLE e ENABLE CONSTRAINT fk_boss", ""},
        {"ALTER TABLE e RENAME COLUMN boss TO chief", ""},
        {"INSERT INTO e VALUES (6, 77)",
         "ORA-02291: integrity constraint (TESTER.FK_BOSS) violated - parent key not found"},
        {"DELETE FROM e", ""},
    };
    // Each step runs on the rows the earlier steps left.
    for (const auto &step : steps)
        EXPECT_EQ(error(QString::fromUtf8(step.sql)), QString::fromUtf8(step.error)) << step.sql;
    // The last DELETE removes rows that refer to themselves or to each other, all in one
    // statement.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM e"), QStringList({"0"}));
}

// Checks MERGE's updated and inserted counts, the refused forms, and DELETE WHERE.
TEST_F(EngineFixture, MergeUpdatesAndInsertsAsOneStatement)
{
    // src matches tgt on id 2 only; id 3 is new.
    execAll({"CREATE TABLE tgt (id NUMBER PRIMARY KEY, v VARCHAR2(4), n NUMBER)",
             "CREATE TABLE src (id NUMBER, v "
             "VARCHAR2(4))",
             "INSERT INTO tgt VALUES (1, 'a', 0)", "INSERT INTO tgt VALUES (2, 'b', 0)",
             "INSERT INTO src VALUES (2, 'B')", "INSERT INTO src VALUES (3, 'C')"});
    // Returns 2: id 2 is updated and id 3 inserted.
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("MERGE INTO tgt t USING src s ON (t.id = s.id) WHEN MATCHED THEN "
                                              "UPDATE SET t.v = s.v, n = t.n + 1 WHEN NOT MATCHED THEN INSERT (id, "
                                              "v, n) VALUES (s.id, s.v, 100)")),
              2);
    // Row 1 has no source row and is untouched; row 3 takes n = 100 from the INSERT branch.
    EXPECT_EQ(rows("SELECT id, v, n FROM tgt ORDER BY id"), QStringList({"1|a|0", "2|B|1", "3|C|100"}));
    // The second MERGE's insert for id 9 is 7 characters against v's 4, so the update of row 1 to
    // 'z' is undone with it. The third MERGE matches ids 2 and 3, but only id 3 has s.v = 'C'. Its
    // n goes from 100 to 101, and DELETE WHERE n > 100 then removes it.
    const struct {
        const char *sql;
        const char *error;
    } steps[] = {
        {"MERGE INTO tgt t USING src s ON (t.id = s.id) WHEN MATCHED THEN UPDATE SET t.id = 5",
         "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"T\".\"ID\""},
        // A failing part undoes the parts before it.
        {"MERGE INTO tgt t USING (SELECT 1 id FROM dual UNION ALL SELECT 9 FROM dual) s ON (t.id = s.id) WHEN "
         "MATCHED THEN UPDATE SET v = 'z' WHEN NOT MATCHED THEN INSERT (id, v) VALUES (s.id, 'toolong')",
         "ORA-12899: value too large for column \"TESTER\".\"TGT\".\"V\" (actual: 7, maximum: 4)"},
        {"MERGE INTO tgt t USING src s ON (t.id = s.id) WHEN MATCHED THEN UPDATE SET n = n + 1 WHERE s.v = 'C' "
         "DELETE WHERE n > 100",
         ""},
    };
    // Each step runs on the rows the earlier steps left.
    for (const auto &step : steps)
        EXPECT_EQ(error(QString::fromUtf8(step.sql)), QString::fromUtf8(step.error)) << step.sql;
    // After the three MERGEs only rows 1 and 2 remain, unchanged from before.
    EXPECT_EQ(rows("SELECT id, v, n FROM tgt ORDER BY id"), QStringList({"1|a|0", "2|B|1"}));
}

// DML forms beyond the plain ones: DEFAULT as a value, column lists set from
// one query, and inserts into several tables from one query.
TEST_F(EngineFixture, DefaultsTupleSetsAndMultiTableInserts)
{
    // Trace: row 1 takes the default 'dflt', and then 'one' and 10 from the tuple SET. Row 2 has v
    // set back to its default and n set to 5. Its id becomes MAX(id) + 10 over ids below 3, so 2 +
    // 10 = 12.
    execAll({"CREATE TABLE a (id NUMBER, v VARCHAR2(9) DEFAULT 'dflt', n NUMBER)",
             "CREATE TABLE b (id NUMBER, v "
             "VARCHAR2(9))",
             "INSERT INTO a VALUES (1, DEFAULT, 0)", "INSERT INTO a (id, v) VALUES (2, 'two')",
             "UPDATE a SET v = DEFAULT WHERE id = 2", "UPDATE a SET (v, n) = (SELECT 'one', 10 FROM dual) WHERE id = 1",
             "UPDATE a t SET n = 5, (id) = (SELECT MAX(id) + 10 FROM a WHERE id < t.id + 1) WHERE id = 2"});
    // Rows 1 and 12 show the results of the statements above.
    EXPECT_EQ(rows("SELECT id, v, n FROM a ORDER BY id"), QStringList({"1|one|10", "12|dflt|5"}));
    // LEVEL gives n = 1, 2 and 3. n < 3 sends 1 and 2 into a, and n > 1 sends 2 and 3 into b, so n
    // = 2 goes into both: 4 rows in all.
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("INSERT ALL WHEN n < 3 THEN INTO a (id, v) VALUES (n, 'small') WHEN n "
                                              "> 1 THEN INTO b VALUES (n, 'big') SELECT LEVEL n FROM dual CONNECT BY "
                                              "LEVEL <= 3")),
              4);
    // INSERT FIRST takes only the first branch that matches: 100 and 200 go into a, and 300 goes
    // into b. That is 3 rows.
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("INSERT FIRST WHEN n < 3 THEN INTO a (id) VALUES (n * 100) ELSE INTO b "
                                              "(id) VALUES (n * 100) SELECT LEVEL n FROM dual CONNECT BY LEVEL <= 3")),
              3);
    // a's new rows take v's default 'dflt'; b has no default, so 300 has a NULL v.
    EXPECT_EQ(rows("SELECT 'a', id, v FROM a UNION ALL SELECT 'b', id, v FROM b ORDER BY 1, 2"),
              QStringList({"a|1|one", "a|1|small", "a|2|small", "a|12|dflt", "a|100|dflt", "a|200|dflt", "b|2|big",
                           "b|3|big", "b|300|<null>"}));
    // One value cannot fill the two columns v and n.
    EXPECT_EQ(error("UPDATE a SET (v, n) = (SELECT 'x' FROM dual)"), QStringLiteral("ORA-00947: not enough values"));
    // One failing INTO undoes the others.
    EXPECT_EQ(error("INSERT ALL INTO a (id) VALUES (7) INTO b (v) VALUES ('too long for b') SELECT 1 FROM dual"),
              QStringLiteral("ORA-12899: value too large for column \"TESTER\".\"B\".\"V\" (actual: 14, maximum: "
                             "9)"));
    // The failing INTO for b also undoes a's row 7.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM a WHERE id = 7"), QStringList({"0"}));
}

// Checks that procedures and triggers are stored and shown in the dictionary but never run.
TEST_F(EngineFixture, StoredCodeIsKeptNotRun)
{
    // The procedure's text ends with a line holding only '/'.
    execAll({"CREATE TABLE t (a NUMBER)",
             "CREATE OR REPLACE PROCEDURE p (x IN NUMBER) AS\nBEGIN\n  INSERT INTO t VALUES (x);\nEND p;\n/",
             "CREATE OR REPLACE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW WHEN (NEW.a > 0)\nBEGIN\n  NULL;\nEND;",
             "ALTER TRIGGER trg DISABLE"});
    // USER_SOURCE keeps one row per line, each with its newline. The text starts at PROCEDURE,
    // without CREATE OR REPLACE, and the last line has neither the '/' nor a newline.
    EXPECT_EQ(
        rows("SELECT LINE, TEXT FROM USER_SOURCE WHERE NAME = 'P' ORDER BY LINE"),
        QStringList({"1|PROCEDURE p (x IN NUMBER) AS\n", "2|BEGIN\n", "3|  INSERT INTO t VALUES (x);\n", "4|END p;"}));
    // The ALTER has disabled the trigger. Its WHEN clause is stored without the parentheses, and
    // its description ends with the newline after FOR EACH ROW.
    EXPECT_EQ(rows("SELECT STATUS, WHEN_CLAUSE, DESCRIPTION FROM USER_TRIGGERS"),
              QStringList({"DISABLED|NEW.a > 0|trg BEFORE INSERT ON t FOR EACH ROW\n"}));
    // Calling the stored procedure is refused with ORA-06550, in a block and through CALL alike.
    EXPECT_TRUE(error("BEGIN p(1); END;").startsWith(QStringLiteral("ORA-06550")));
    EXPECT_TRUE(error("CALL p(1)").startsWith(QStringLiteral("ORA-06550")));
    // Inserting into t still works with the stored trigger present.
    exec("INSERT INTO t VALUES (1)");
    exec("DROP PROCEDURE p");
    // Dropping the procedure removes its lines from USER_SOURCE.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SOURCE WHERE NAME = 'P'"), QStringList({"0"}));
}

// Checks ON DELETE rules, TRUNCATE against referenced keys, what CREATE TABLE AS SELECT copies,
// and CASCADE CONSTRAINTS.
TEST_F(EngineFixture, ForeignKeyRulesAndCopies)
{
    // Deleting p's row 1 cascades to c1 and sets c2's pid to NULL; the copy is made after that
    // delete.
    execAll({"CREATE TABLE p (id NUMBER PRIMARY KEY, name VARCHAR2(10) NOT NULL)",
             "CREATE TABLE c1 (id NUMBER, pid NUMBER REFERENCES p ON DELETE CASCADE)",
             "CREATE TABLE c2 (id NUMBER, pid NUMBER CONSTRAINT fk_c2 REFERENCES p (id) ON DELETE SET NULL)",
             "INSERT INTO p VALUES (1, 'one')", "INSERT INTO p VALUES (2, 'two')", "INSERT INTO c1 VALUES (10, 1)",
             "INSERT INTO c2 VALUES (20, 1)", "DELETE FROM p WHERE id = 1",
             "CREATE TABLE copy AS SELECT id, name FROM p"});
    // c1's only row referred to p's row 1 and was deleted with it.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM c1"), QStringList({"0"}));
    // c2's row stays, with its pid set to NULL.
    EXPECT_EQ(rows("SELECT id, pid FROM c2"), QStringList({"20|<null>"}));
    // The dictionary shows each foreign key's delete rule.
    EXPECT_EQ(rows("SELECT DELETE_RULE FROM USER_CONSTRAINTS WHERE CONSTRAINT_TYPE = 'R' ORDER BY DELETE_RULE"),
              QStringList({"CASCADE", "SET NULL"}));
    // TRUNCATE is refused while enabled foreign keys point at p.
    EXPECT_EQ(error("TRUNCATE TABLE p"),
              QStringLiteral("ORA-02266: unique/primary keys in table referenced by enabled foreign keys"));
    // Only row 2 was left in p when the copy was made.
    EXPECT_EQ(rows("SELECT id, name FROM copy"), QStringList({"2|two"}));
    // The copy keeps each column's type, length and NOT NULL; ID is NOT NULL because it came from
    // p's primary key.
    EXPECT_EQ(
        rows("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'COPY' "
             "ORDER BY COLUMN_ID"),
        QStringList({"ID|NUMBER|22|N", "NAME|VARCHAR2|10|N"}));
    // Dropping p with CASCADE CONSTRAINTS also drops c1's and c2's foreign keys.
    exec("DROP TABLE p CASCADE CONSTRAINTS");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE CONSTRAINT_TYPE = 'R'"), QStringList({"0"}));
    // With no foreign key left, a pid of 99 is accepted.
    exec("INSERT INTO c1 VALUES (11, 99)");
}

// Malformed statements fail with an Oracle error and leave the database usable.
TEST_F(EngineFixture, MalformedStatementsFailCleanly)
{
    // Gives the statements below a real table to name.
    exec("CREATE TABLE t (a NUMBER)");
    // The list holds cut-off statements, two statements in one string, and names of the underlying
    // store's own tables and functions. Every one of them must be answered with an ORA- error.
    const char *const statements[] = {"SELECT",
                                      "SELECT FROM",
                                      "SELECT * FROM",
                                      "SELECT (1 FROM dual",
                                      "SELECT 1) FROM dual",
                                      "INSERT",
                                      "INSERT INTO",
                                      "INSERT INTO t",
                                      "INSERT INTO t VALUES",
                                      "INSERT INTO t VALUES (",
                                      "UPDATE t SET",
                                      "UPDATE t SET a",
                                      "UPDATE t SET a =",
                                      "DELETE",
                                      "DELETE FROM",
                                      "CREATE",
                                      "CREATE TABLE",
                                      "CREATE TABLE x (",
                                      "CREATE TABLE x (a)",
                                      "CREATE TABLE x (a NUMBER(",
                                      "CREATE TABLE x (a FOO)",
                                      "CREATE INDEX i ON",
                                      "CREATE INDEX i ON t ()",
                                      "CREATE SEQUENCE",
                                      "CREATE VIEW v AS",
                                      "CREATE SYNONYM s",
                                      "ALTER TABLE",
                                      "ALTER TABLE t ADD",
                                      "ALTER TABLE t MODIFY",
                                      "ALTER TABLE t DROP",
                                      "DROP",
                                      "DROP TABLE",
                                      "COMMENT ON TABLE t IS",
                                      "GRANT",
                                      "REVOKE",
                                      "'unterminated",
                                      "SELECT 'x FROM dual",
                                      "BEGIN",
                                      "BEGIN INSERT INTO t VALUES (1)",
                                      "DECLARE x NUMBER; BEGIN",
                                      "SELECT a FROM t WHERE",
                                      "SELECT a || FROM t",
                                      "SELECT ROWNUM FROM",
                                      "CREATE USER",
                                      "ALTER SESSION SET",
                                      "CREATE TRIGGER trg",
                                      "CREATE OR REPLACE TRIGGER trg BEFORE INSERT ON",
                                      "SELECT * FROM t WHERE a = (SELECT",
                                      "INSERT INTO t SELECT",
                                      "SELECT 1 FROM dual; DROP TABLE t",
                                      "DELETE FROM t; DROP TABLE t",
                                      "SELECT * FROM pragma_table_info('t')",
                                      "SELECT * FROM veld_users"};
    // Each statement runs on the same connection, one after another.
    for (const char *sql : statements) {
        QString text = error(QString::fromUtf8(sql));
        // Only the prefix is checked; the SQL and the text it gave are printed on a mismatch.
        EXPECT_TRUE(text.startsWith(QLatin1String("ORA-"))) << sql << " gave: " << text.toStdString();
    }
    // After all the failures, t still exists and takes rows, so no DROP TABLE t ran.
    exec("INSERT INTO t VALUES (1)");
    EXPECT_EQ(rows("SELECT a FROM t"), QStringList({"1"}));
    // DbCreateDynaset throws when given a DELETE.
    EXPECT_THROW(db->DbCreateDynaset(QStringLiteral("DELETE FROM t"), 0), DbError);
    // The row is still there, so the DELETE handed to DbCreateDynaset did not run.
    EXPECT_EQ(rows("SELECT a FROM t"), QStringList({"1"}));
}

// DDL forms that real scripts use, with clauses an embedded file has no use for.
TEST_F(EngineFixture, DdlFormsAreAccepted)
{
    // The storage and tablespace clauses are accepted. The constraint and index changes, the
    // sequence, the synonyms, the password and the session setting all run in this one batch.
    execAll({"CREATE TABLE t (id NUMBER(5) NOT NULL, name VARCHAR2(20 CHAR), CONSTRAINT t_pk PRIMARY KEY (id) USING "
             "INDEX TABLESPACE users) TABLESPACE users PCTFREE 10 INITRANS 2 STORAGE (INITIAL 64K NEXT 1M) NOLOGGING",
             "CREATE INDEX t_name_ix ON t (UPPER(name)) TABLESPACE users COMPRESS 1",
             "CREATE SEQUENCE s INCREMENT BY -2 MAXVALUE 100 MINVALUE -100 CYCLE CACHE 5 ORDER",
             "ALTER SEQUENCE s INCREMENT BY -1 NOCACHE", "CREATE PUBLIC SYNONYM pub_t FOR t",
             "CREATE OR REPLACE SYNONYM syn FOR t", "ALTER USER tester IDENTIFIED BY changed",
             "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS'", "ALTER TABLE t DISABLE CONSTRAINT t_pk",
             "ALTER TABLE t ENABLE CONSTRAINT t_pk", "ALTER INDEX t_name_ix RENAME TO t_upper_ix",
             "DROP PUBLIC SYNONYM pub_t", "DROP SYNONYM syn"});
    // NOLOGGING shows as LOGGING NO, and the tablespace as USERS.
    EXPECT_EQ(rows("SELECT LOGGING, TABLESPACE_NAME FROM USER_TABLES"), QStringList({"NO|USERS"}));
    // VARCHAR2(20 CHAR) reports 20 characters, a DATA_LENGTH of 80 (4 bytes for each of the 20),
    // and C for character semantics.
    EXPECT_EQ(rows("SELECT DATA_LENGTH, CHAR_LENGTH, CHAR_USED FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'NAME'"),
              QStringList({"80|20|C"}));
    // The primary key's index takes the constraint's name. The UPPER(name) index is function-based
    // and shows under its new name.
    EXPECT_EQ(rows("SELECT INDEX_NAME, INDEX_TYPE FROM USER_INDEXES ORDER BY INDEX_NAME"),
              QStringList({"T_PK|NORMAL", "T_UPPER_IX|FUNCTION-BASED NORMAL"}));
    // The index expression is kept as written.
    EXPECT_EQ(rows("SELECT COLUMN_EXPRESSION FROM USER_IND_EXPRESSIONS"), QStringList({"UPPER(name)"}));
    // The ALTER leaves the increment at -1 with no cache. CYCLE and ORDER are still on. A
    // descending sequence starts at its MAXVALUE, so LAST_NUMBER is 100.
    EXPECT_EQ(rows("SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER FROM "
                   "USER_SEQUENCES"),
              QStringList({"-100|100|-1|Y|Y|0|100"}));
    // Both synonyms were dropped at the end of the batch.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ALL_SYNONYMS WHERE SYNONYM_NAME IN ('PUB_T', 'SYN')"), QStringList({"0"}));
    exec("INSERT INTO t VALUES (1, 'a')");
    // Re-enabling t_pk enforces uniqueness again.
    EXPECT_EQ(error("INSERT INTO t VALUES (1, 'b')"),
              QStringLiteral("ORA-00001: unique constraint (TESTER.T_PK) violated"));
    // The index behind the primary key cannot be dropped on its own.
    EXPECT_EQ(error("DROP INDEX t_pk"),
              QStringLiteral("ORA-02429: cannot drop index used for enforcement of unique/primary key"));
    // The ALTER USER has made the new password the one that connects.
    EXPECT_NO_THROW(connect(QStringLiteral("tester"), QStringLiteral("changed")));
}

} // namespace
