// Types through expressions and Oracle's implicit conversions, each case as
// Oracle documents it: the statement and its rows, result types or error.

#include "EngineFixture.h"

using namespace veld;
using veld::test::EngineFixture;

namespace
{

class ExpressionTypes : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        execAll({"CREATE TABLE t (id NUMBER(5) PRIMARY KEY, phone VARCHAR2(20), d DATE, ts TIMESTAMP, amount "
                 "NUMBER(7,2))",
                 "INSERT INTO t VALUES (1003, '035-1234', DATE '2024-05-01', TIMESTAMP '2024-05-01 10:00:00', 0.25)",
                 "INSERT INTO t VALUES (1004, '35', DATE '2024-05-03', NULL, 10)"});
    }

    // The rows of a query, or its error text as the only line.
    QStringList outcome(const QString &sql)
    {
        try {
            return test::rowsOf(*db, sql);
        } catch (const DbError &e) {
            return {e.text()};
        }
    }

    // Per column of the first row: its heading and the kind of value the
    // client receives (D date, N number, T text, - null).
    QString shape(const QString &sql)
    {
        std::unique_ptr<Dynaset> rs = db->DbCreateDynaset(sql, 0);
        QStringList columns;
        for (int i = 0; i < rs->Fields().Count(); ++i) {
            Field &f = rs->Fields().Item(i);
            const Value v = f.value();
            const char *kind = v.isDate() ? "D" : v.isNumber() ? "N" : v.isText() ? "T" : "-";
            columns << f.Name() + u':' + QLatin1String(kind);
        }
        return columns.join(u'|');
    }
};

TEST_F(ExpressionTypes, ResultsComeBackAsTheirOracleType)
{
    const struct {
        const char *sql;
        const char *expected;
    } cases[] = {
        {"SELECT SYSDATE, USER, ROWNUM FROM DUAL", "SYSDATE:D|USER:T|ROWNUM:N"},
        // DATE ± number is a DATE, whichever side the number is on; DATE - DATE a number.
        {"SELECT 1 + d, d - 1, d - DATE '2024-01-01', ts + 1 FROM t WHERE id = 1003",
         "1+D:D|D-1:D|D-DATE'2024-01-01':N|TS+1:D"},
        {"SELECT CASE WHEN id > 0 THEN d END, NVL(NULL, d), COALESCE(NULL, d), GREATEST(d, d + 1), "
         "DECODE(id, 1003, d), NVL2(phone, d, NULL) FROM t WHERE id = 1003",
         "CASEWHENID>0THENDEND:D|NVL(NULL,D):D|COALESCE(NULL,D):D|GREATEST(D,D+1):D|DECODE(ID,1003,D):D|"
         "NVL2(PHONE,D,NULL):D"},
        {"SELECT LEAD(d) OVER (ORDER BY id) next, MIN(d) OVER () first, (SELECT MAX(d) FROM t) last FROM t "
         "ORDER BY id",
         "NEXT:D|FIRST:D|LAST:D"},
        // A set operation's column is a DATE when a branch gives one.
        {"SELECT NULL x FROM dual UNION ALL SELECT d FROM t", "X:-"},
        {"SELECT d FROM t WHERE id = 1003 UNION ALL SELECT NULL FROM dual", "D:D"},
        {"SELECT d || '', 'x' || amount, id || '' FROM t WHERE id = 1003", "D||'':T|'X'||AMOUNT:T|ID||'':T"},
        // Computed columns of a subquery in FROM keep their type.
        {"SELECT d + 1, dd - d, a FROM (SELECT d + 1 d, d dd, amount * 2 a FROM t WHERE id = 1003)",
         "D+1:D|DD-D:N|A:N"},
        // So do the columns of WITH queries: renamed by a column list, read
        // by a later query, used twice, or fed back by a recursive one.
        {"WITH w AS (SELECT d + 1 d, amount a FROM t WHERE id = 1003) SELECT d + 1, a FROM w", "D+1:D|A:N"},
        {"WITH w (x, y) AS (SELECT d + 1, amount * 2 FROM t WHERE id = 1003) SELECT x - 1, y FROM w", "X-1:D|Y:N"},
        {"WITH w AS (SELECT d FROM t WHERE id = 1003), v AS (SELECT d + 1 e FROM w) SELECT p.d, v.e, q.d - 1 FROM w "
         "p, v, w q",
         "D:D|E:D|Q.D-1:D"},
        {"WITH r (n, e) AS (SELECT 1, d FROM t WHERE id = 1003 UNION ALL SELECT n + 1, e + 1 FROM r WHERE n < 3) "
         "SELECT e FROM r",
         "E:D"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shape(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
    // The NULL branch first: the second row holds the date.
    const QStringList unionRows = outcome(QStringLiteral("SELECT NULL x FROM dual UNION ALL SELECT d FROM t"));
    ASSERT_EQ(unionRows.size(), 3);
    EXPECT_EQ(unionRows[1], QStringLiteral("2024/05/01"));
}

struct ConversionCase {
    const char *sql;
    QStringList expected; // rows, or the error text
};

class Conversions : public ExpressionTypes, public ::testing::WithParamInterface<ConversionCase>
{
};

TEST_P(Conversions, AsOracleConverts)
{
    EXPECT_EQ(outcome(QString::fromUtf8(GetParam().sql)), GetParam().expected) << GetParam().sql;
}

const QString invalidNumber = QStringLiteral("ORA-01722: invalid number");

INSTANTIATE_TEST_SUITE_P(
    Engine, Conversions,
    ::testing::Values(
        // Text meeting a number is read as a number, on either side.
        ConversionCase{"SELECT id FROM t WHERE id = '1003'", {"1003"}},
        ConversionCase{"SELECT id FROM t WHERE '1004' = id", {"1004"}},
        ConversionCase{"SELECT id FROM t WHERE id + 0 = '1003' || ''", {"1003"}},
        ConversionCase{"SELECT COUNT(*) FROM dual WHERE 10 > '9'", {"1"}},
        ConversionCase{"SELECT COUNT(*) FROM t HAVING COUNT(*) = '2'", {"2"}},
        // ... and fails on text that is not a number.
        ConversionCase{"SELECT id FROM t WHERE phone = 35", {invalidNumber}},
        ConversionCase{"SELECT 'abc' + 1 FROM dual", {invalidNumber}},
        ConversionCase{"SELECT 2 * phone FROM t WHERE id = 1003", {invalidNumber}},
        ConversionCase{"SELECT '2' + 1, 10 - '4', phone * 2 FROM t WHERE id = 1004", {"3|6|70"}},
        // IN lists compare each value as = does.
        ConversionCase{"SELECT id FROM t WHERE id IN ('1003', 1004) ORDER BY id", {"1003", "1004"}},
        ConversionCase{"SELECT id FROM t WHERE id NOT IN ('1003')", {"1004"}},
        ConversionCase{"SELECT id FROM t WHERE phone IN (35)", {invalidNumber}},
        ConversionCase{"SELECT id FROM t WHERE TRUNC(d) IN ('24-05-03', NULL)", {"1004"}},
        // ... each pair by its own types: text with text as text, text with a number as numbers.
        ConversionCase{"SELECT id FROM t WHERE TO_CHAR(id) IN ('01003', 1004)", {"1004"}},
        ConversionCase{"SELECT id FROM t WHERE TO_CHAR(id) NOT IN ('01003', 1004)", {"1003"}},
        ConversionCase{"SELECT id FROM t WHERE TO_CHAR(id) NOT IN (1003)", {"1004"}},
        ConversionCase{"SELECT id FROM t WHERE TO_CHAR(id) IN ('1003', 1004.0) ORDER BY id", {"1003", "1004"}},
        ConversionCase{"SELECT COUNT(*) FROM t WHERE TO_CHAR(id) NOT IN ('1', 2, NULL)", {"0"}},
        // A WITH query's DATE column stays a date through arithmetic.
        ConversionCase{"WITH w AS (SELECT d + 1 d FROM t WHERE id = 1003) SELECT d + 1, (SELECT MAX(d) FROM w) FROM w",
                       {"2024/05/03|2024/05/02"}},
        ConversionCase{"WITH r (n, e) AS (SELECT 1, d FROM t WHERE id = 1003 UNION ALL SELECT n + 1, e + 1 FROM r "
                       "WHERE n < 3) SELECT e FROM r ORDER BY e",
                       {"2024/05/01", "2024/05/02", "2024/05/03"}},
        // DECODE compares as its first search value's type and returns its first result's type.
        ConversionCase{"SELECT DECODE(amount, '.25', 'quarter', 'other'), DECODE(id, 1004, 'x', 0.5) FROM t "
                       "WHERE id = 1003",
                       {"quarter|.5"}},
        ConversionCase{"SELECT DECODE(phone, 35, 'n', 'x') FROM t WHERE id = 1003", {invalidNumber}},
        ConversionCase{"SELECT DECODE(id, 1003, 1, 'x') FROM t WHERE id = 1004", {invalidNumber}},
        ConversionCase{"SELECT DECODE(id, 1003, 1, '2') + 1, DECODE(d, '24-05-03', 'y', 'n') FROM t WHERE id = 1004",
                       {"3|y"}},
        // Text compared with a date is read by NLS_DATE_FORMAT.
        ConversionCase{"SELECT id FROM t WHERE TRUNC(d) = '24-05-03'", {"1004"}},
        // Numbers and dates written as text as Oracle writes them.
        ConversionCase{"SELECT 'x' || 0.25, 0.5 || 'x', 'x' || amount, d || '' FROM t WHERE id = 1003",
                       {"x.25|.5x|x.25|24-05-01"}},
        ConversionCase{"SELECT 'n' || -0.5 || NULL FROM dual", {"n-.5"}},
        // || binds as + and - do, from the left; * and / bind tighter.
        ConversionCase{"SELECT 5 - 2 || 'x', 1 + 2 || 3 + 4, 2 * 3 || 4, 2 || 3 * 4, 10 - 2 || '' - 3 FROM dual",
                       {"3x|37|64|212|5"}},
        ConversionCase{"SELECT 0.1 + 0.2 || '', NULL - 1 || 'x', 'a' || (5 - 2) FROM dual", {".3|x|a3"}},
        ConversionCase{"SELECT 'x' || 5 - 2 FROM dual", {invalidNumber}},
        ConversionCase{"SELECT SUM(amount) OVER () - 10 || 'x', (SELECT COUNT(*) FROM t WHERE d > DATE '2024-05-02' - "
                       "INTERVAL '1' DAY) FROM t WHERE id = 1003",
                       {"-9.75x|1"}},
        ConversionCase{"SELECT id FROM t WHERE id = 1000 + 3 || ''", {"1003"}},
        // Set operations check their columns' types and count.
        ConversionCase{"SELECT id FROM t UNION SELECT d FROM t",
                       {"ORA-01790: expression must have same datatype as corresponding expression"}},
        ConversionCase{"SELECT phone FROM t MINUS SELECT 1 FROM dual",
                       {"ORA-01790: expression must have same datatype as corresponding expression"}},
        ConversionCase{"SELECT id, phone FROM t UNION SELECT 1 FROM dual",
                       {"ORA-01789: query block has incorrect number of result columns"}},
        ConversionCase{"SELECT id FROM t WHERE id IN (SELECT d - d + 1003 FROM t UNION SELECT NULL FROM dual)",
                       {"1003"}}));

TEST_F(ExpressionTypes, ValuesConcatenatedInInsertAreStored)
{
    execAll({"INSERT INTO t (id, phone) VALUES (1, 'a' || 'b')", "INSERT INTO t (id, phone) VALUES (2, 'x' || 0.5)",
             "INSERT INTO t (id, phone, amount) VALUES (3, 'q' || 1, '7' + 1)"});
    EXPECT_EQ(outcome(QStringLiteral("SELECT phone, amount FROM t WHERE id < 10 ORDER BY id")),
              (QStringList{QStringLiteral("ab|<null>"), QStringLiteral("x.5|<null>"), QStringLiteral("q1|8")}));
}

} // namespace
