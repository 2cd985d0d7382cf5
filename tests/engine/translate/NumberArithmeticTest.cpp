// NUMBER arithmetic as Oracle's decimal NUMBER gives it: exact to 38 to 40
// digits, whatever the magnitude, and BINARY_DOUBLE kept binary.

#include "EngineFixture.h"

using namespace veld;
using veld::test::EngineFixture;

namespace
{

struct NumberQuery {
    const char *sql;
    QStringList expected;
};

class NumberArithmetic : public EngineFixture, public ::testing::WithParamInterface<NumberQuery>
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Magnitudes from 10^-20 to 10^25, beyond what a double or 64 bits hold.
        execAll({"CREATE TABLE n (id NUMBER(3), v NUMBER, d BINARY_DOUBLE)",
                 "INSERT INTO n VALUES (1, 12345678901234567890123, 0.1)",
                 "INSERT INTO n VALUES (2, 0.00000000000000000001, 0.2)", "INSERT INTO n VALUES (3, -5, NULL)",
                 "INSERT INTO n VALUES (4, 12345678901234567890122, NULL)", "INSERT INTO n VALUES (5, 0.5, NULL)",
                 "INSERT INTO n VALUES (6, 9223372036854775807, NULL)",
                 "INSERT INTO n VALUES (7, -12345678901234567890.5, NULL)", "CREATE TABLE tenths (x NUMBER(3,1))"});
        for (int i = 0; i < 10; ++i)
            exec("INSERT INTO tenths VALUES (0.1)");
    }
};

TEST_P(NumberArithmetic, Query)
{
    EXPECT_EQ(rows(QString::fromUtf8(GetParam().sql)), GetParam().expected) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, NumberArithmetic,
    ::testing::Values(
        NumberQuery{"SELECT 0.1 + 0.2 FROM DUAL", {"0.3"}},
        NumberQuery{"SELECT COUNT(*) FROM DUAL WHERE 0.1 + 0.2 = 0.3", {"1"}},
        NumberQuery{"SELECT 12345678901234567890 + 1 FROM DUAL", {"12345678901234567891"}},
        NumberQuery{"SELECT 9223372036854775807 + 1 - 1 FROM DUAL", {"9223372036854775807"}},
        NumberQuery{"SELECT 1 / 3 FROM DUAL", {"0.3333333333333333333333333333333333333333"}},
        NumberQuery{"SELECT 10 / 3 * 3 FROM DUAL", {"9.99999999999999999999999999999999999999"}},
        // Division groups with * from the left, under the signs.
        NumberQuery{"SELECT 10 * 3 / 4, -10 / 4 * 2, 2 - -3 * 2 / 4, -(1 + 2) / 4, 2 * -v / 4 FROM n WHERE id = 3",
                    {"7.5|-5|3.5|-0.75|2.5"}},
        NumberQuery{"WITH w AS (SELECT 10 x FROM DUAL) SELECT x * 1 / 3 FROM w",
                    {"3.33333333333333333333333333333333333333"}},
        NumberQuery{"SELECT 1 / 3 * 3, (SELECT COUNT(*) FROM DUAL WHERE 1 / 3 * 3 = 1) FROM DUAL",
                    {"0.9999999999999999999999999999999999999999|0"}},
        // Columns of a subquery in FROM keep their type: exact arithmetic and order.
        NumberQuery{"SELECT x + 1, v + 1 FROM (SELECT v x, n.* FROM n) WHERE id = 1",
                    {"12345678901234567890124|12345678901234567890124"}},
        NumberQuery{"SELECT id FROM (SELECT id, v * 1 x FROM n) ORDER BY x", {"7", "3", "2", "5", "6", "4", "1"}},
        NumberQuery{"SELECT 12345678901234567890 * 98765432109876543210 FROM DUAL",
                    {"1219326311370217952237463801111263526900"}},
        NumberQuery{"SELECT -(12345678901234567890123 - 1) FROM DUAL", {"-12345678901234567890122"}},
        NumberQuery{"SELECT MOD(12345678901234567890123, 10) FROM DUAL", {"3"}},
        NumberQuery{"SELECT SUM(x), AVG(x), SUM(x) - 1 FROM tenths", {"1|0.1|0"}},
        NumberQuery{"SELECT AVG(v) FROM n WHERE id IN (3, 5, 6)", {"3074457345618258600.83333333333333333333"}},
        NumberQuery{"SELECT SUM(v) FROM n WHERE id IN (2, 5)", {"0.50000000000000000001"}},
        // Beyond NUMBER's digits the sum rounds as Oracle's does.
        NumberQuery{"SELECT SUM(v) FROM n WHERE id IN (1, 2)", {"12345678901234567890123"}},
        NumberQuery{"SELECT SUM(x) OVER (ORDER BY x ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) FROM tenths",
                    {"0.1", "0.2", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3"}},
        // Values of more than 15 digits are stored, read back and found exactly.
        NumberQuery{"SELECT v FROM n WHERE id = 1", {"12345678901234567890123"}},
        NumberQuery{"SELECT id FROM n WHERE v = 12345678901234567890122", {"4"}},
        NumberQuery{"SELECT id FROM n WHERE v = 12345678901234567890123 - 1", {"4"}},
        NumberQuery{"SELECT v + 1 FROM n WHERE id = 1", {"12345678901234567890124"}},
        NumberQuery{"SELECT id FROM n WHERE v > 9223372036854775807 ORDER BY id", {"1", "4"}},
        NumberQuery{"SELECT id FROM n WHERE v < 0 ORDER BY id", {"3", "7"}},
        NumberQuery{"SELECT id FROM n ORDER BY v", {"7", "3", "2", "5", "6", "4", "1"}},
        NumberQuery{"SELECT id FROM n ORDER BY v DESC", {"1", "4", "6", "5", "2", "3", "7"}},
        // The extremes of values in every storage form (SQLite would put every
        // value of more than 15 digits after all others), also over a window.
        NumberQuery{"SELECT MIN(v), MAX(v) FROM n", {"-12345678901234567890.5|12345678901234567890123"}},
        NumberQuery{"SELECT MIN(v), MAX(v) FROM n WHERE id IN (3, 6, 7)",
                    {"-12345678901234567890.5|9223372036854775807"}},
        NumberQuery{"SELECT MIN(v) OVER (ORDER BY id ROWS 1 PRECEDING), MAX(v) OVER (ORDER BY id ROWS 1 PRECEDING) "
                    "FROM n WHERE id >= 3 ORDER BY id",
                    {"-5|-5", "-5|12345678901234567890122", "0.5|12345678901234567890122", "0.5|9223372036854775807",
                     "-12345678901234567890.5|9223372036854775807"}},
        // Ranges and lists compare exactly.
        NumberQuery{"SELECT id FROM n WHERE v BETWEEN -12345678901234567891 AND 0 ORDER BY id", {"3", "7"}},
        NumberQuery{"SELECT id FROM n WHERE v NOT BETWEEN 0 AND 12345678901234567890122 ORDER BY id", {"1", "3", "7"}},
        NumberQuery{"SELECT id FROM n WHERE v < ANY (-12345678901234567890, -6) ORDER BY id", {"7"}},
        NumberQuery{"SELECT id FROM n WHERE v > ALL (0, 9223372036854775807) ORDER BY id", {"1", "4"}},
        NumberQuery{"SELECT id FROM n WHERE v IN (12345678901234567890122, -5, 0.5) ORDER BY id", {"3", "4", "5"}},
        // An alias of the select list sorts as its expression does.
        NumberQuery{"SELECT id, v * 1 w FROM n WHERE id IN (1, 3, 6, 7) ORDER BY w",
                    {"7|-12345678901234567890.5", "3|-5", "6|9223372036854775807", "1|12345678901234567890123"}},
        NumberQuery{"SELECT id, -v AS \"Neg\" FROM n WHERE id IN (1, 3, 7) ORDER BY \"Neg\" DESC",
                    {"7|12345678901234567890.5", "3|5", "1|-12345678901234567890123"}},
        // BINARY_DOUBLE keeps binary arithmetic.
        NumberQuery{"SELECT COUNT(*) FROM n WHERE d + 0.2 = 0.3", {"0"}}));

} // namespace
