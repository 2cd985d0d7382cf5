// INTERVAL YEAR TO MONTH as Oracle has it: literals, NUMTOYMINTERVAL and
// TO_YMINTERVAL, columns, arithmetic with dates and other intervals, EXTRACT,
// comparison and ordering, and Oracle's text form ("+01-02").

#include "EngineFixture.h"

using namespace veld;
using veld::test::EngineFixture;

namespace
{

// One query and the rows it must return, one string per row with the columns joined by "|" and
// NULL shown as <null>.
struct IntervalQuery {
    const char *sql;
    QStringList expected;
};

// A table of spans, one of them negative, with the dates they move.
class YearMonth : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // SPAN takes the default leading precision and WIDE takes YEAR(4), so row 2's '1000-0'
        // fits only WIDE. Row 2 gives both intervals as text, converted on insert. Row 1's
        // NUMTOYMINTERVAL(30, 'MONTH') is stored as 2 years 6 months and reads back as +0002-06.
        // Row 3 leaves WIDE null, which is where the <null> results below come from.
        execAll({"CREATE TABLE spans (id NUMBER(2), span INTERVAL YEAR TO MONTH, wide INTERVAL YEAR(4) TO MONTH, "
                 "start_day DATE)",
                 "INSERT INTO spans VALUES (1, INTERVAL '1-2' YEAR TO MONTH, NUMTOYMINTERVAL(30, 'MONTH'), "
                 "DATE '2024-01-15')",
                 "INSERT INTO spans VALUES (2, '-0-6', '1000-0', DATE '2024-03-30')",
                 "INSERT INTO spans VALUES (3, INTERVAL '3' YEAR, NULL, DATE '2023-02-28')"});
    }
};

// Each IntervalQuery in the list below runs as its own test, against a fresh copy of the three
// rows.
class YearMonthQuery : public YearMonth, public ::testing::WithParamInterface<IntervalQuery>
{
};

TEST_P(YearMonthQuery, Query)
{
    // The statement is streamed into the failure message, so a mismatch names the query that
    // produced it.
    EXPECT_EQ(rows(QString::fromUtf8(GetParam().sql)), GetParam().expected) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, YearMonthQuery,
    ::testing::Values(
        // Literals print with their leading precision, computed values with YEAR(9).
        IntervalQuery{"SELECT INTERVAL '1-2' YEAR TO MONTH, INTERVAL '3' YEAR, INTERVAL '14' MONTH, "
                      "INTERVAL '-1-2' YEAR TO MONTH, INTERVAL '123-4' YEAR(3) TO MONTH FROM dual",
                      {"+01-02|+03-00|+01-02|-01-02|+123-04"}},
        IntervalQuery{"SELECT NUMTOYMINTERVAL(14, 'MONTH'), NUMTOYMINTERVAL(1.5, 'YEAR'), "
                      "NUMTOYMINTERVAL(-6, 'month') FROM dual",
                      {"+000000001-02|+000000001-06|-000000000-06"}},
        IntervalQuery{"SELECT TO_YMINTERVAL('01-02'), TO_YMINTERVAL(' -5-0 '), TO_YMINTERVAL('P1Y2M') FROM dual",
                      {"+000000001-02|-000000005-00|+000000001-02"}},
        // Columns keep their precision; text converts.
        IntervalQuery{"SELECT id, span, wide FROM spans ORDER BY id",
                      {"1|+01-02|+0002-06", "2|-00-06|+1000-00", "3|+03-00|<null>"}},
        IntervalQuery{"SELECT data_type, data_length, data_precision, data_scale FROM user_tab_columns "
                      "WHERE table_name = 'SPANS' AND column_name IN ('SPAN', 'WIDE') ORDER BY column_id",
                      {"INTERVAL YEAR(2) TO MONTH|5|2|0", "INTERVAL YEAR(4) TO MONTH|5|4|0"}},
        // A date moves by whole months and keeps its day and time.
        IntervalQuery{"SELECT TO_CHAR(start_day + span, 'YYYY-MM-DD'), TO_CHAR(start_day - span, 'YYYY-MM-DD') "
                      "FROM spans ORDER BY id",
                      {"2025-03-15|2022-11-15", "2023-09-30|2024-09-30", "2026-02-28|2020-02-28"}},
        IntervalQuery{"SELECT TO_CHAR(INTERVAL '1' YEAR + DATE '2023-03-01', 'YYYY-MM-DD'), "
                      "TO_CHAR(TIMESTAMP '2024-01-15 10:20:30.5' + INTERVAL '1' MONTH, 'YYYY-MM-DD HH24:MI:SS.FF1'), "
                      "TO_CHAR(DATE '2024-01-31' + INTERVAL '2' MONTH, 'YYYY-MM-DD') FROM dual",
                      {"2024-03-01|2024-02-15 10:20:30.5|2024-03-31"}},
        // Interval arithmetic, EXTRACT with the interval's sign.
        IntervalQuery{"SELECT INTERVAL '1-2' YEAR TO MONTH + INTERVAL '0-11' YEAR TO MONTH, "
                      "INTERVAL '1-2' YEAR TO MONTH - INTERVAL '2' YEAR, span * 2, 2 * span FROM spans WHERE id = 1",
                      {"+000000002-01|-000000000-10|+000000002-04|+000000002-04"}},
        // A sign and a divisor, on literals, columns and expressions; division
        // rounds to the nearest month as multiplication does.
        IntervalQuery{"SELECT -INTERVAL '1-2' YEAR TO MONTH, - -INTERVAL '1-2' YEAR TO MONTH, -span, -(span * 2), "
                      "-span + INTERVAL '1' MONTH FROM spans WHERE id = 1",
                      {"-000000001-02|+000000001-02|-000000001-02|-000000002-04|-000000001-01"}},
        // GREATEST and LEAST compare spans (a text comparison puts -2 years above 1 year).
        IntervalQuery{"SELECT GREATEST(INTERVAL '-2-0' YEAR TO MONTH, INTERVAL '1-0' YEAR TO MONTH), "
                      "LEAST(span, INTERVAL '-1' YEAR), GREATEST(span, NULL) FROM spans WHERE id = 1",
                      {"+01-00|-01-00|<null>"}},
        IntervalQuery{"SELECT INTERVAL '1-2' YEAR TO MONTH / 2, span / 4, -span / 2, span / -2.8, wide / NULL "
                      "FROM spans WHERE id = 1",
                      {"+000000000-07|+000000000-04|-000000000-07|-000000000-05|<null>"}},
        IntervalQuery{"SELECT TO_CHAR(start_day - -span, 'YYYY-MM-DD') FROM spans WHERE -span < INTERVAL '0' YEAR "
                      "ORDER BY id",
                      {"2025-03-15", "2026-02-28"}},
        IntervalQuery{"SELECT -INTERVAL '1 12' DAY TO HOUR, - -INTERVAL '1 12' DAY TO HOUR, "
                      "INTERVAL '1 12' DAY TO HOUR / 2 FROM dual",
                      {"-1.5|1.5|0.75"}},
        IntervalQuery{"SELECT EXTRACT(YEAR FROM span), EXTRACT(MONTH FROM span), EXTRACT(YEAR FROM wide) FROM spans "
                      "ORDER BY id",
                      {"1|2|2", "0|-6|1000", "3|0|<null>"}},
        // Compared and sorted as spans of time, whatever their precision.
        IntervalQuery{"SELECT id FROM spans WHERE span < INTERVAL '1-3' YEAR TO MONTH ORDER BY id", {"1", "2"}},
        IntervalQuery{"SELECT COUNT(*) FROM dual WHERE NUMTOYMINTERVAL(14, 'MONTH') = INTERVAL '1-2' YEAR TO MONTH",
                      {"1"}},
        IntervalQuery{"SELECT id FROM spans ORDER BY span DESC", {"3", "1", "2"}},
        IntervalQuery{"SELECT id, MIN(span) OVER (ORDER BY id ROWS 1 PRECEDING), MAX(span) OVER (ORDER BY id ROWS 1 "
                      "PRECEDING) FROM spans ORDER BY id",
                      {"1|+01-02|+01-02", "2|-00-06|+01-02", "3|-00-06|+03-00"}},
        IntervalQuery{"SELECT MIN(span), MAX(span), MAX(wide) FROM spans", {"-00-06|+03-00|+1000-00"}},
        IntervalQuery{"SELECT CAST(span AS INTERVAL YEAR(3) TO MONTH), CAST('2-3' AS INTERVAL YEAR TO MONTH) "
                      "FROM spans WHERE id = 1",
                      {"+001-02|+02-03"}},
        IntervalQuery{"SELECT 'in ' || span FROM spans WHERE id = 2", {"in -00-06"}}));

// A statement and the exact message text the engine must refuse it with.
struct IntervalError {
    const char *sql;
    const char *error;
};

// The same three-row fixture as the queries, parameterized by IntervalError.
class YearMonthError : public YearMonth, public ::testing::WithParamInterface<IntervalError>
{
};

// Refused as Oracle refuses them, and nothing changes.
TEST_P(YearMonthError, Statement)
{
    // The message is compared whole, so the ORA number and the text must both match.
    EXPECT_EQ(error(QString::fromUtf8(GetParam().sql)), QString::fromUtf8(GetParam().error)) << GetParam().sql;
    // The rows are read back after every refusal. In the UPDATE adding 11 months, row 1 alone
    // would become 2024-12-15, but row 2 would land on 2025-02-30. The whole statement fails, and
    // row 1 must still show 2024-01-15.
    EXPECT_EQ(rows("SELECT id, span, TO_CHAR(start_day, 'YYYY-MM-DD') FROM spans ORDER BY id"),
              QStringList({"1|+01-02|2024-01-15", "2|-00-06|2024-03-30", "3|+03-00|2023-02-28"}));
}

// CAST(wide AS INTERVAL YEAR TO MONTH) passes row 1's 2 years but fails on row 2's 1000 years
// under the default precision. INTERVAL '100' YEAR(3) is a valid literal, yet it is too wide for
// SPAN's column.
INSTANTIATE_TEST_SUITE_P(
    Oracle, YearMonthError,
    ::testing::Values(
        // Unlike ADD_MONTHS, a day the month lacks is an error.
        IntervalError{"SELECT DATE '2024-01-31' + INTERVAL '1' MONTH FROM dual",
                      "ORA-01839: date not valid for month specified"},
        IntervalError{"SELECT DATE '2024-02-29' + INTERVAL '1' YEAR FROM dual",
                      "ORA-01839: date not valid for month specified"},
        IntervalError{"UPDATE spans SET start_day = start_day + INTERVAL '11' MONTH",
                      "ORA-01839: date not valid for month specified"},
        IntervalError{"SELECT INTERVAL '1-12' YEAR TO MONTH FROM dual", "ORA-01843: not a valid month"},
        IntervalError{"SELECT INTERVAL '123' YEAR FROM dual",
                      "ORA-01873: the leading precision of the interval is too small"},
        IntervalError{"SELECT INTERVAL '1' YEAR TO MONTH FROM dual", "ORA-01867: the interval is invalid"},
        IntervalError{"SELECT TO_YMINTERVAL('1 year') FROM dual", "ORA-01867: the interval is invalid"},
        IntervalError{"SELECT NUMTOYMINTERVAL(1, 'DAY') FROM dual", "ORA-01760: illegal argument for function"},
        IntervalError{"SELECT EXTRACT(DAY FROM INTERVAL '1' YEAR) FROM dual",
                      "ORA-30076: invalid extract field for extract source"},
        IntervalError{"INSERT INTO spans (id, span) VALUES (4, INTERVAL '100' YEAR(3))",
                      "ORA-01873: the leading precision of the interval is too small"},
        IntervalError{"UPDATE spans SET span = 5 WHERE id = 1",
                      "ORA-00932: inconsistent datatypes: expected INTERVAL YEAR TO MONTH got NUMBER"},
        IntervalError{"SELECT span / 0 FROM spans", "ORA-01476: divisor is equal to zero"},
        IntervalError{"SELECT 2 / span FROM spans",
                      "ORA-00932: inconsistent datatypes: expected NUMBER got INTERVAL YEAR TO MONTH"},
        IntervalError{"SELECT CAST(wide AS INTERVAL YEAR TO MONTH) FROM spans",
                      "ORA-01873: the leading precision of the interval is too small"},
        IntervalError{"SELECT INTERVAL '1' YEAR FROM dual UNION SELECT NUMTODSINTERVAL(1, 'DAY') FROM dual",
                      "ORA-01790: expression must have same datatype as corresponding expression"}));

} // namespace
