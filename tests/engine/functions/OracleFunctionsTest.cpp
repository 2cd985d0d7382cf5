/*
 * Tests the Oracle-style ora_ functions that registerOracleFunctions adds to a bare SQLite
 * connection. Each test gets an in-memory database with the functions registered against the
 * fixture's FunctionContext. Expressions are evaluated through plain sqlite3 calls, and
 * EXPECT_CASES runs tables of expression/expected-text pairs through eval(). Because the context
 * is passed by address, tests that set context.nlsDateFormat after SetUp change the default date
 * format the functions use.
 */
#include "engine/functions/OracleFunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>

namespace
{

using veld::engine::FunctionContext;

// One in-memory connection with the functions registered; eval() gives the
// first column of "SELECT <expr>" as text, "<NULL>", or "ERR:<message>".
class Functions : public testing::Test
{
protected:
    void SetUp() override
    {
        // ":memory:" gives each test its own empty database, which is discarded at sqlite3_close.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        QString error;
        // Registration reports its reason for failing through error, and the test stops here if it
        // fails.
        ASSERT_TRUE(veld::engine::registerOracleFunctions(db, &context, &error)) << error.toStdString();
    }
    void TearDown() override { sqlite3_close(db); }

    std::string eval(const std::string &expr) { return run("SELECT " + expr); }
    // Prepares and steps one statement, reading only the first column of the first row. A prepare
    // or step error becomes "ERR:" plus SQLite's message, which is how the ORA- texts raised by
    // the functions reach the expectations. A statement with no row, such as CREATE or INSERT,
    // yields an empty string.
    std::string run(const std::string &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return "ERR:" + std::string(sqlite3_errmsg(db));
        std::string out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_NULL: out = "<NULL>"; break;
            case SQLITE_FLOAT: {
                char buf[64];
                // "%.15g" prints REAL results with 15 significant digits, which is why
                // ora_sqrt(26) reads 5.09901951359278. Integers, text and blobs go through
                // sqlite3_column_text instead.
                snprintf(buf, sizeof buf, "%.15g", sqlite3_column_double(st, 0));
                out = buf;
                break;
            }
            default: out = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            }
        } else if (rc != SQLITE_DONE) {
            out = "ERR:" + std::string(sqlite3_errmsg(db));
        }
        // The statement is finalized on every path after a successful prepare, including step
        // errors.
        sqlite3_finalize(st);
        return out;
    }

    sqlite3 *db = nullptr;
    FunctionContext context;
};

// Each expected string is compared with eval's text, including its "ERR:" and "<NULL>" forms.
struct Case {
    const char *expr;
    const char *expected;
};

// Expands to a range-for whose body is the EXPECT_EQ, so each case passes or fails on its own and
// reports its expression. Braced pairs survive as macro arguments because __VA_ARGS__ rejoins
// them.
#define EXPECT_CASES(...)                                                                                              \
    for (const Case &c : std::initializer_list<Case>{__VA_ARGS__})                                                     \
    EXPECT_EQ(eval(c.expr), c.expected) << c.expr

// Empty text counts as NULL throughout. ora_nvl('', 5) gives 5, ora_nvl(NULL, '') is a true SQL
// NULL, and ora_coalesce skips both NULL and '' to reach 3. ora_nvl2 tests only for NULL, so 0
// picks 'a'.
TEST_F(Functions, NullHandling)
{
    // With a numeric search value, ora_decode converts text input to a number: '010' matches 10,
    // and 'x' raises ORA-01722. With a text search value, a number is compared as text, so 10
    // skips '010' and matches '10', and 'x' simply misses. ora_greatest compares numerically when
    // its first argument is a number, so '10' beats 3. With all-text arguments it compares
    // strings, where '3' beats '10'. Any NULL argument makes ora_least NULL.
    EXPECT_CASES(
        {"ora_nvl(NULL, 'x')", "x"}, {"ora_nvl('', 5)", "5"}, {"ora_nvl('a', 'x')", "a"},
        {"typeof(ora_nvl(NULL, ''))", "null"}, {"typeof(ora_decode(1, 1, ''))", "null"},
        {"ora_nvl2(NULL, 'a', 'b')", "b"}, {"ora_nvl2(0, 'a', 'b')", "a"}, {"ora_coalesce(NULL, '', 3, 4)", "3"},
        {"ora_coalesce(NULL, NULL)", "<NULL>"}, {"ora_nullif(1, 1)", "<NULL>"}, {"ora_nullif('a', 'b')", "a"},
        {"ora_decode(NULL, NULL, 'null matched', 'other')", "null matched"},
        {"ora_decode(2, 1, 'one', 2, 'two', 'other')", "two"}, {"ora_decode(3, 1, 'one', 2, 'two')", "<NULL>"},
        {"ora_decode(3, 1, 'one', 'other')", "other"}, {"ora_decode('10', 10, 'num')", "num"},
        {"ora_decode(10, 'x', 'num')", "<NULL>"}, {"ora_decode('x', 10, 'num')", "ERR:ORA-01722: invalid number"},
        {"ora_decode('010', 10, 'num')", "num"}, {"ora_decode(10, '010', 'txt', '10', 'ten')", "ten"},
        {"ora_length(x'0aff')", "4"}, {"ora_greatest(2, '10', 3)", "10"}, {"ora_greatest(3, 10, 7)", "10"},
        {"ora_greatest('3', '10')", "3"}, {"ora_least(3, NULL, 1)", "<NULL>"}, {"ora_least('b', 'a', 'c')", "a"},
        {"ora_coalesce(1)", "ERR:ORA-00938: not enough arguments for function"});
}

// Positions count characters, not bytes, as the Japanese substring shows. Position 0 acts as 1, a
// fractional 2.9 truncates to 2, and a negative position counts from the end. A start before the
// string, a zero length or a start past the end gives NULL.
TEST_F(Functions, Characters)
{
    // In 'CORPORATE FLOOR', "OR" starts at 2, 5 and 14. Searching forward from 3, the second hit
    // is 14. Position -3 starts at 13 and searches backward, passing 5 and then 2. ora_lengthb
    // counts UTF-8 bytes, 9 for three CJK characters. ora_lpad cuts longer input to the requested
    // width and caps huge widths at 4000. ora_initcap treats digits as part of a word, so "3rd"
    // keeps its lowercase. ora_translate deletes from-characters that have no counterpart, here
    // the apostrophe. Any result that would be empty comes back NULL.
    EXPECT_CASES(
        {"ora_substr('ABCDEFG', 3, 2)", "CD"}, {"ora_substr('ABCDEFG', 0, 2)", "AB"},
        {"ora_substr('ABCDEFG', -3)", "EFG"}, {"ora_substr('ABCDEFG', -3, 2)", "EF"},
        {"ora_substr('ABC', 4)", "<NULL>"}, {"ora_substr('ABC', 1, 0)", "<NULL>"},
        {"ora_substr('ABC', -5, 2)", "<NULL>"}, {"ora_substr('日本語テキスト', 2, 3)", "本語テ"},
        {"ora_substr(12345, 2, 2)", "23"}, {"ora_substr('ABC', 2.9)", "BC"},
        {"ora_instr('CORPORATE FLOOR', 'OR', 3, 2)", "14"}, {"ora_instr('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
        {"ora_instr('CORPORATE FLOOR', 'OR')", "2"}, {"ora_instr('ABC', 'X')", "0"}, {"ora_instr('ABC', 'B', 0)", "0"},
        {"ora_instr('ABC', 'B', 1, 0)", "ERR:ORA-01428: argument '0' is out of range"}, {"ora_length('日本語')", "3"},
        {"ora_lengthb('日本語')", "9"}, {"ora_length('')", "<NULL>"}, {"ora_length(-1.5)", "4"},
        {"ora_upper('abcｱ')", "ABCｱ"}, {"ora_lower('ABC')", "abc"},
        {"ora_initcap('the SOAP-box o''neil 3rd')", "The Soap-Box O'Neil 3rd"}, {"ora_lpad('7', 3, '0')", "007"},
        {"ora_lpad('abcdef', 3)", "abc"}, {"ora_lpad('ab', 7, 'xy')", "xyxyxab"}, {"ora_rpad('ab', 5)", "ab   "},
        {"ora_rpad('ab', 0)", "<NULL>"}, {"length(ora_lpad('a', 1e20, 'x'))", "4000"},
        {"ora_lpad('ab', 5, '')", "<NULL>"}, {"ora_trim('  a b  ')", "a b"},
        {"ora_trim('LEADING', 'x', 'xxaxx')", "axx"}, {"ora_trim('TRAILING', 'x', 'xxaxx')", "xxa"},
        {"ora_trim('BOTH', 'x', 'xxaxx')", "a"}, {"ora_trim('BOTH', 'x', 'xxxx')", "<NULL>"},
        {"ora_trim('BOTH', 'xy', 'xya')", "ERR:ORA-30001: trim set should have only one character"},
        {"ora_ltrim('xyxzabc', 'xy')", "zabc"}, {"ora_rtrim('abc   ')", "abc"},
        {"ora_replace('JACK and JUE', 'J', 'BL')", "BLACK and BLUE"}, {"ora_replace('abcabc', 'b')", "acac"},
        {"ora_replace('abc', NULL, 'x')", "abc"}, {"ora_replace('aa', 'a', '')", "<NULL>"},
        {"ora_translate('SQL*Plus User''s Guide', ' */''', '___')", "SQL_Plus_Users_Guide"},
        {"ora_translate('abc', 'a', NULL)", "<NULL>"}, {"ora_concat('a', NULL)", "a"},
        {"ora_concat(NULL, NULL)", "<NULL>"}, {"ora_concat('x', 1.5, NULL, 'y')", "x1.5y"},
        {"ora_concat('n=', 0.25)", "n=.25"});
}

// ora_round rounds halves away from zero in exact decimal: 2.675 gives 2.68, which rounding the
// binary double would not give. ora_trunc cuts toward zero, and negative places act on tens.
// ora_mod keeps the dividend's sign and returns it unchanged for a zero divisor. ora_remainder
// subtracts the nearest multiple instead: 11/4 = 2.75 rounds to 3, giving 11 - 12 = -1, and 10/4 =
// 2.5 gives quotient 2, remainder 2. ora_to_number trims spaces and reads grouping, hex (XX), a
// trailing minus (MI), angle brackets (PR) and exponents.
TEST_F(Functions, Numbers)
{
    EXPECT_CASES(
        {"ora_abs(-15)", "15"}, {"ora_abs('-2.5')", "2.5"}, {"ora_abs('x')", "ERR:ORA-01722: invalid number"},
        {"ora_ceil(15.1)", "16"}, {"ora_ceil(-15.7)", "-15"}, {"ora_floor(-15.1)", "-16"}, {"ora_floor(15.7)", "15"},
        {"ora_round(2.675, 2)", "2.68"}, {"ora_round(-2.5)", "-3"}, {"ora_round(15.193, -1)", "20"},
        {"ora_round(1234.5678, 1)", "1234.6"}, {"ora_trunc(15.79, 1)", "15.7"}, {"ora_trunc(-15.79)", "-15"},
        {"ora_trunc(15.79, -1)", "10"}, {"ora_mod(11, 4)", "3"}, {"ora_mod(-11, 4)", "-3"}, {"ora_mod(11, 0)", "11"},
        {"ora_mod(11.5, 4)", "3.5"}, {"ora_power(3, 2)", "9"}, {"ora_power(2, -1)", "0.5"},
        {"ora_sqrt(26)", "5.09901951359278"}, {"ora_sqrt(-1)", "ERR:ORA-01428: argument '-1' is out of range"},
        {"ora_sign(-3)", "-1"}, {"ora_sign(0)", "0"}, {"ora_to_number('1,234.50', '9,999.99')", "1234.5"},
        {"ora_to_number(' 42 ')", "42"}, {"ora_to_number('12a')", "ERR:ORA-01722: invalid number"},
        {"ora_to_number('FF', 'XX')", "255"}, {"ora_to_number('12-', '99MI')", "-12"},
        {"ora_to_number('<5>', '9PR')", "-5"}, {"ora_to_number('1e3')", "1000"}, {"ora_bitand(6, 3)", "2"},
        {"ora_bitand(NULL, 3)", "<NULL>"}, {"ora_round(ora_ln(10), 6)", "2.302585"},
        {"ora_ln(0)", "ERR:ORA-01428: argument '0' is out of range"}, {"ora_exp(0)", "1"}, {"ora_log(10, 100)", "2"},
        {"ora_log(1, 100)", "ERR:ORA-01428: argument '1' is out of range"}, {"ora_remainder(11, 4)", "-1"},
        {"ora_remainder(10, 4)", "2"}, {"ora_remainder(1, 0)", "ERR:ORA-01476: divisor is equal to zero"});
}

TEST_F(Functions, NumberToText)
{
    // A formatted number reserves one leading place for the sign, so '9999' on 12 gives five
    // characters, "   12". A value too wide for its digits prints as '#' over that full width,
    // four for '999'. '999.99' drops the leading zero of .5, while '990.99' forces it. FM strips
    // the padding. MI leaves a trailing space for positives, and PR wraps negatives in angle
    // brackets.
    EXPECT_CASES(
        {"ora_to_char(0.5)", ".5"}, {"ora_to_char(-12)", "-12"}, {"ora_to_char(1234.5, '9,999.99')", " 1,234.50"},
        {"ora_to_char(-1234.5, '9,999.99')", "-1,234.50"}, {"ora_to_char(12, '9999')", "   12"},
        {"ora_to_char(12, '0999')", " 0012"}, {"ora_to_char(0, '999')", "   0"},
        {"ora_to_char(0.5, '999.99')", "    .50"}, {"ora_to_char(0.5, '990.99')", "   0.50"},
        {"ora_to_char(12345, '999')", "####"}, {"ora_to_char(1.5, 'FM999.99')", "1.5"},
        {"ora_to_char(0.5, 'FM999.99')", ".5"}, {"ora_to_char(0, 'FM999.99')", "0."},
        {"ora_to_char(-7, 'FM999')", "-7"}, {"ora_to_char(12, '$999')", "  $12"}, {"ora_to_char(-12, 'S999')", " -12"},
        {"ora_to_char(12, '999MI')", " 12 "}, {"ora_to_char(-12, '999MI')", " 12-"},
        {"ora_to_char(-12, '999PR')", " <12>"}, {"ora_to_char(255, 'XX')", " FF"},
        {"ora_to_char(1234.5, '9.99EEEE')", " 1.23E+03"},
        {"ora_to_char(12, '99X9')", "ERR:ORA-01481: invalid number format model"}, {"ora_to_char('abc')", "abc"});
}

// Month and day names follow NLS_DATE_LANGUAGE when it is given, and come out in Japanese without
// it (5月, 水曜日, 午後). 'Month' pads to nine letters, the width of SEPTEMBER, so "May" plus six spaces
// and the format's own space precede 01. The case of the format letters sets the case of the
// names: MONTH gives MAY and dy gives wed. For 2024-05-01, DDD = 31+29+31+30+1 = 122, and WW =
// (122-1)/7+1 = 18. SSSSS counts seconds since midnight.
TEST_F(Functions, DatesAndText)
{
    // The functions use this NLS format when no format is passed, as ora_to_date('2024-03-05')
    // near the end shows, where the missing time reads as midnight.
    context.nlsDateFormat = QStringLiteral("YYYY-MM-DD HH24:MI:SS");
    // Parsing is lenient on separators, single-digit fields and month names: '15 january 2024'
    // fits 'DD-MM-YYYY'. Trailing text, or input shorter than the picture, is an error. RR puts 49
    // in 2049 and 50 in 1950, while a four-digit year passes through. A time-only format yields
    // day 01. April 31 and day 32 raise different errors, because 32 fits no month. 'J' reads and
    // writes the Julian day number, 2451545 for 2000-01-01.
    EXPECT_CASES(
        {"ora_to_char(ora_to_date('2024-03-05 13:07:09', 'YYYY-MM-DD HH24:MI:SS'))", "2024-03-05 13:07:09"},
        {"ora_to_char(ora_to_date('05/03/2024', 'DD/MM/YYYY'), 'FMDD/MM/YYYY')", "5/3/2024"},
        {"ora_to_char(ora_to_date('2024-03-05 13:07', 'YYYY-MM-DD HH24:MI'), 'HH:MI AM', 'NLS_DATE_LANGUAGE=AMERICAN')",
         "01:07 PM"},
        {"ora_to_char(ora_to_date('2024-03-05 00:30', 'YYYY-MM-DD HH24:MI'), 'HH12 am', "
         "'NLS_DATE_LANGUAGE=ENGLISH')",
         "12 am"},
        {"ora_to_char(ora_to_date('2000-01-01', 'YYYY-MM-DD'), 'J')", "2451545"},
        {"ora_to_char(ora_to_date('2451545', 'J'), 'YYYY-MM-DD')", "2000-01-01"},
        {"ora_to_char(ora_to_date('2024-05-01', 'YYYY-MM-DD'), 'Month DD, YYYY', "
         "'NLS_DATE_LANGUAGE=AMERICAN')",
         "May       01, 2024"},
        {"ora_to_char(ora_to_date('2024-05-01', 'YYYY-MM-DD'), 'FMMONTH DAY dy', 'NLS_DATE_LANGUAGE=AMERICAN')",
         "MAY WEDNESDAY wed"},
        {"ora_to_char(ora_to_date('2024-05-01', 'YYYY-MM-DD'), 'MON DY DAY')", "5月 水 水曜日"},
        {"ora_to_char(ora_to_date('2024-05-01 15:00', 'YYYY-MM-DD HH24:MI'), 'AM HH')", "午後 03"},
        {"ora_to_char(ora_to_date('2024-05-01', 'YYYY-MM-DD'), 'D DDD Q WW IW W CC \"年\"')", "4 122 2 18 18 1 21 年"},
        {"ora_to_char(ora_to_date('2024-01-07', 'YYYY-MM-DD'), 'Y,YYY YYY YY Y RR RRRR SSSSS')",
         "2,024 024 24 4 24 2024 00000"},
        {"ora_to_char(ora_to_date('2024-01-07', 'YYYY-MM-DD'), 'YYYY-QQ-ZZ')",
         "ERR:ORA-01821: date format not recognized"},
        {"ora_to_char(ora_to_date('15-JAN-2024', 'DD-MON-YYYY'), 'YYYY-MM-DD')", "2024-01-15"},
        {"ora_to_char(ora_to_date('15 january 2024', 'DD-MM-YYYY'), 'YYYY-MM-DD')", "2024-01-15"},
        {"ora_to_char(ora_to_date('2024年1月15日', 'YYYY\"年\"MM\"月\"DD\"日\"'), 'YYYY-MM-DD')", "2024-01-15"},
        {"ora_to_char(ora_to_date('5-3-2024', 'DD-MM-YYYY'), 'YYYY-MM-DD')", "2024-03-05"},
        {"ora_to_char(ora_to_date('2024/03/05', 'YYYY-MM-DD'), 'YYYY-MM-DD')", "2024-03-05"},
        {"ora_to_char(ora_to_date('49-01-01', 'RR-MM-DD'), 'YYYY')", "2049"},
        {"ora_to_char(ora_to_date('50-01-01', 'RR-MM-DD'), 'YYYY')", "1950"},
        {"ora_to_char(ora_to_date('1999-01-01', 'RR-MM-DD'), 'YYYY')", "1999"},
        {"ora_to_char(ora_to_date('10:30', 'HH24:MI'), 'DD HH24:MI')", "01 10:30"},
        {"ora_to_date('2024-01-01 10:00', 'YYYY-MM-DD')",
         "ERR:ORA-01830: date format picture ends before converting entire input string"},
        {"ora_to_date('2024-01', 'YYYY-MM-DD')", "ERR:ORA-01840: input value not long enough for date format"},
        {"ora_to_date('2024-13-01', 'YYYY-MM-DD')", "ERR:ORA-01843: not a valid month"},
        {"ora_to_date('2024-04-31', 'YYYY-MM-DD')", "ERR:ORA-01839: date not valid for month specified"},
        {"ora_to_date('2024-04-32', 'YYYY-MM-DD')",
         "ERR:ORA-01847: day of month must be between 1 and last day of month"},
        {"ora_to_date('2024-02-29', 'YYYY-MM-DD') IS NOT NULL", "1"},
        {"ora_to_date('13:00', 'HH:MI')", "ERR:ORA-01849: hour must be between 1 and 12"},
        {"ora_to_date('24:00', 'HH24:MI')", "ERR:ORA-01850: hour must be between 0 and 23"},
        {"ora_to_date('10:60', 'HH24:MI')", "ERR:ORA-01851: minutes must be between 0 and 59"},
        {"ora_to_date('10:10:60', 'HH24:MI:SS')", "ERR:ORA-01852: seconds must be between 0 and 59"},
        {"ora_to_date('2024-ab-01', 'YYYY-DD-MM')",
         "ERR:ORA-01858: a non-numeric character was found where a numeric was expected"},
        {"ora_to_date('2024x01', 'YYYY\"-\"MM')", "ERR:ORA-01861: literal does not match format string"},
        {"ora_to_date('2024-01-01 07:00 PM', 'YYYY-MM-DD HH:MI AM') = "
         "ora_to_date('2024-01-01 19:00', 'YYYY-MM-DD HH24:MI')",
         "1"},
        {"ora_to_char(ora_to_date('2024-03-05'))", "2024-03-05 00:00:00"}, {"ora_to_char(NULL, 'YYYY')", "<NULL>"});
}

TEST_F(Functions, DateArithmetic)
{
    // ora_add_months keeps a last day of month as a last day, so 2023-02-28 + 1 is 03-31, and
    // 2024-02-29 + 12 is 2025-02-28. A fractional -2.7 months truncates to -2. ora_months_between
    // returns whole months when both dates fall on the same day or on month ends. Otherwise it
    // adds a fraction over 31 days: from 01-01 to 02-02 is 1 + 1/31 = 1.032258. ora_trunc to IW
    // goes back to Monday 05-13, and to DAY goes back to Sunday 05-12. Rounding to MM goes up from
    // the 16th, and to a day goes up at noon.
    context.nlsDateFormat = QStringLiteral("YYYY-MM-DD HH24:MI:SS");
    // ora_date_diff returns exact decimal days, so one hour prints as 1/24 to 40 significant
    // digits. The OR 1 makes the ora_sysdate case true at any time, so it only checks that both
    // calls evaluate.
    EXPECT_CASES(
        {"ora_to_char(ora_add_months(ora_to_date('2024-01-31'), 1))", "2024-02-29 00:00:00"},
        {"ora_to_char(ora_add_months(ora_to_date('2024-02-29 10:00:00'), 12))", "2025-02-28 10:00:00"},
        {"ora_to_char(ora_add_months(ora_to_date('2023-02-28'), 1))", "2023-03-31 00:00:00"},
        {"ora_to_char(ora_add_months(ora_to_date('2024-03-15'), -2.7))", "2024-01-15 00:00:00"},
        {"ora_months_between(ora_to_date('2024-03-31'), ora_to_date('2024-02-29'))", "1"},
        {"ora_months_between(ora_to_date('2024-03-15'), ora_to_date('2024-01-15'))", "2"},
        {"ora_round(ora_months_between(ora_to_date('1995-02-02'), ora_to_date('1995-01-01')), 6)", "1.032258"},
        {"ora_to_char(ora_last_day(ora_to_date('2024-02-10 08:00:00')))", "2024-02-29 08:00:00"},
        {"ora_to_char(ora_next_day(ora_to_date('2024-05-01'), 'MONDAY'))", "2024-05-06 00:00:00"},
        {"ora_to_char(ora_next_day(ora_to_date('2024-05-06'), '月曜日'))", "2024-05-13 00:00:00"},
        {"ora_next_day(ora_to_date('2024-05-06'), 'FOO')", "ERR:ORA-01846: not a valid day of the week"},
        {"ora_to_char(ora_date_add(ora_to_date('2024-12-31 23:00:00'), 1/24.0))", "2025-01-01 00:00:00"},
        {"ora_to_char(ora_date_add('2024-01-01 00:00:00', -0.5))", "2023-12-31 12:00:00"},
        {"ora_date_diff(ora_to_date('2024-01-02 01:00:00'), ora_to_date('2024-01-02'))",
         "0.0416666666666666666666666666666666666667"},
        {"ora_date_diff(ora_to_date('2024-03-01'), ora_to_date('2024-02-01'))", "29"},
        {"ora_date_diff(ora_to_date('2024-01-01'), ora_to_date('2024-01-01 00:00:01')) * 86400", "-1"},
        {"ora_to_char(ora_trunc(ora_to_date('2024-05-17 13:45:10')))", "2024-05-17 00:00:00"},
        {"ora_to_char(ora_trunc(ora_to_date('2024-05-17 13:45:10'), 'MM'))", "2024-05-01 00:00:00"},
        {"ora_to_char(ora_trunc(ora_to_date('2024-05-17 13:45:10'), 'YYYY'))", "2024-01-01 00:00:00"},
        {"ora_to_char(ora_trunc(ora_to_date('2024-05-17 13:45:10'), 'Q'))", "2024-04-01 00:00:00"},
        {"ora_to_char(ora_trunc(ora_to_date('2024-05-17 13:45:10'), 'HH24'))", "2024-05-17 13:00:00"},
        {"ora_to_char(ora_trunc(ora_to_date('2024-05-17 13:45:10'), 'IW'))", "2024-05-13 00:00:00"},
        {"ora_to_char(ora_trunc(ora_to_date('2024-05-17 13:45:10'), 'DAY'))", "2024-05-12 00:00:00"},
        {"ora_to_char(ora_round(ora_to_date('2024-05-16'), 'MM'))", "2024-06-01 00:00:00"},
        {"ora_to_char(ora_round(ora_to_date('2024-05-15 23:59:59'), 'MM'))", "2024-05-01 00:00:00"},
        {"ora_to_char(ora_round(ora_to_date('2024-07-01'), 'YEAR'))", "2025-01-01 00:00:00"},
        {"ora_to_char(ora_round(ora_to_date('2024-05-17 12:00:00')))", "2024-05-18 00:00:00"},
        {"ora_to_char(ora_round(ora_to_date('2024-05-17 13:29:59'), 'HH'))", "2024-05-17 13:00:00"},
        {"ora_trunc(ora_to_date('2024-05-17'), 'XX')", "ERR:ORA-01898: too many precision specifiers"},
        {"ora_extract('YEAR', ora_to_date('2024-05-17 13:45:10'))", "2024"},
        {"ora_extract('month', ora_to_date('2024-05-17 13:45:10'))", "5"},
        {"ora_extract('DAY', ora_to_date('2024-05-17 13:45:10'))", "17"},
        {"ora_extract('MINUTE', ora_to_date('2024-05-17 13:45:10'))", "45"},
        {"ora_extract('SECOND', ora_to_timestamp('2024-05-17 13:45:10.25', 'YYYY-MM-DD HH24:MI:SS.FF'))", "10.25"},
        {"ora_sysdate() = ora_round_date(ora_sysdate(), 'MI') OR 1", "1"},
        {"ora_date_diff(ora_systimestamp(), ora_sysdate()) < 1", "1"});
    // A stored DATE has no subtype: the date forms and ora_as_date take it.
    const std::string julian = eval("ora_to_date('2024-05-17 13:45:10') + 0");
    // julian is the text of the plain numeric date, pasted back into the SQL as a literal. If it
    // comes back as a REAL, run() prints 15 significant digits, enough to keep the seconds that
    // the third check expects.
    EXPECT_EQ(eval("ora_to_char_date(" + julian + ", 'YYYY/MM/DD')"), "2024/05/17");
    EXPECT_EQ(eval("ora_to_char(ora_trunc_date(" + julian + "))"), "2024-05-17 00:00:00");
    EXPECT_EQ(eval("ora_to_char(ora_as_date(" + julian + "))"), "2024-05-17 13:45:10");
}

// n steps by 7 seconds from 0 until it passes 3 * 86400, crossing the 2024 leap day. The last
// value is 37029 * 7 = 259203, whose time of day is 259203 % 86400 = 3. The query counts the rows
// whose printed SSSSS differs from n % 86400.
TEST_F(Functions, EverySecondOfADayRoundTrips)
{
    // Julian days are inexact in binary: a time must never print as the second before.
    EXPECT_EQ(run("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 7 FROM s WHERE n < 3 * 86400) "
                  "SELECT count(*) FROM s WHERE CAST(ora_to_char(ora_date_add(ora_to_date('2024-02-28', 'YYYY-MM-DD'), "
                  "n / 86400.0), 'SSSSS') AS INTEGER) != n % 86400"),
              "0");
}

TEST_F(Functions, ColumnChecks)
{
    // ora_check_number rounds to the scale and then allows precision - scale integer digits.
    // 999.995 rounds to 1000.00, needing six digits where five are allowed, so it raises
    // ORA-01438. A NULL scale rounds to an integer, so 12.5 becomes 13, and a scale of -2 rounds
    // 12355 to 12400. With scale above precision the value must stay below 10^(3-5) = 0.01, so
    // 0.00123 passes and 0.01 fails. ora_check_length counts characters for CHAR and UTF-8 bytes
    // for BYTE, splits the dotted name into quoted parts, and checks a number by its text, 5 for
    // 12345. ora_char_pad pads with spaces to the limit: '日' takes 3 bytes, plus 2 spaces.
    EXPECT_CASES({"ora_check_number(123.456, 5, 2, 'SAL')", "123.46"},
                 {"ora_check_number(999.995, 5, 2, 'SAL')",
                  "ERR:ORA-01438: value larger than specified precision allowed for this column"},
                 {"ora_check_number(12345, 5, 0, 'N')", "12345"},
                 {"ora_check_number(123456, 5, NULL, 'N')",
                  "ERR:ORA-01438: value larger than specified precision allowed for this column"},
                 {"ora_check_number(12.5, 2, NULL, 'N')", "13"}, {"ora_check_number(-0.0004, 3, 2, 'N')", "0"},
                 {"ora_check_number(12355, 5, -2, 'N')", "12400"}, {"ora_check_number(0.00123, 3, 5, 'N')", "0.00123"},
                 {"ora_check_number(0.01, 3, 5, 'N')",
                  "ERR:ORA-01438: value larger than specified precision allowed for this column"},
                 {"ora_check_number('12.345', NULL, NULL, 'N')", "12.345"},
                 {"ora_check_number('abc', 5, 0, 'N')", "ERR:ORA-01722: invalid number"},
                 {"ora_check_number(NULL, 5, 0, 'N')", "<NULL>"},
                 {"ora_check_length('ABCDEFGHIJKL', 10, 'BYTE', 'SCOTT.EMP.ENAME')",
                  "ERR:ORA-12899: value too large for column \"SCOTT\".\"EMP\".\"ENAME\" (actual: 12, maximum: 10)"},
                 {"ora_check_length('日本語', 3, 'CHAR', 'S.T.C')", "日本語"},
                 {"ora_check_length('日本語', 8, 'BYTE', 'S.T.C')",
                  "ERR:ORA-12899: value too large for column \"S\".\"T\".\"C\" (actual: 9, maximum: 8)"},
                 {"ora_check_length(12345, 4, 'BYTE', 'S.T.C')",
                  "ERR:ORA-12899: value too large for column \"S\".\"T\".\"C\" (actual: 5, maximum: 4)"},
                 {"ora_char_pad('ab', 4, 'CHAR')", "ab  "}, {"ora_char_pad('日', 5, 'BYTE')", "日  "},
                 {"ora_char_pad(NULL, 4, 'CHAR')", "<NULL>"});
}

TEST_F(Functions, RegularExpressionsAndCodes)
{
    // In ora_regexp_replace, a fifth argument replaces only that occurrence, so 'aaa' becomes
    // 'aba'. A start of 2 with no occurrence argument replaces every match from there, giving
    // 'abb'. A return option of 1 makes ora_regexp_instr give the position just after the match:
    // "two" starts at 5 and ends at 7, giving 8. A sixth argument to ora_regexp_substr selects a
    // capture group. Counting from position 3 of 'abc' sees only 'c'. ora_chr and ora_ascii
    // round-trip the multibyte character through the same integer.
    EXPECT_CASES({"ora_regexp_like('abc@example.com', '^[a-z]+@[a-z]+\\.[a-z]{2,}$')", "1"},
                 {"ora_regexp_like('ABC', 'abc')", "0"}, {"ora_regexp_like('ABC', 'abc', 'i')", "1"},
                 {"ora_regexp_like(NULL, 'a')", "<NULL>"},
                 {"ora_regexp_replace('500   Oracle    Parkway', '( ){2,}', ' ')", "500 Oracle Parkway"},
                 {"ora_regexp_replace('aaa', 'a', 'b', 1, 2)", "aba"}, {"ora_regexp_replace('abc', 'b')", "ac"},
                 {"ora_regexp_replace('John Smith', '(\\w+) (\\w+)', '\\2, \\1')", "Smith, John"},
                 {"ora_regexp_replace('aaa', 'a', 'b', 2)", "abb"}, {"ora_regexp_replace('a', 'a', '')", "<NULL>"},
                 {"ora_regexp_substr('one,two,three', '[^,]+', 1, 2)", "two"},
                 {"ora_regexp_substr('one,two', '[^,]+', 1, 3)", "<NULL>"},
                 {"ora_regexp_substr('k=v', '(\\w)=(\\w)', 1, 1, NULL, 2)", "v"},
                 {"ora_regexp_instr('one two', 'two')", "5"}, {"ora_regexp_instr('one two', 'two', 1, 1, 1)", "8"},
                 {"ora_regexp_instr('one', 'x')", "0"}, {"ora_regexp_count('a,b,,c', ',')", "3"},
                 {"ora_regexp_count('abc', 'b', 3)", "0"},
                 {"ora_regexp_like('a', '(a')", "ERR:ORA-12725: unmatched parentheses in regular expression"},
                 {"ora_regexp_substr('abc', 'b', 0)", "ERR:ORA-01428: argument '0' is out of range"},
                 {"ora_chr(65)", "A"}, {"ora_chr(14909826)", "あ"}, {"ora_ascii('A')", "65"},
                 {"ora_ascii('あい')", "14909826"}, {"ora_length(ora_chr(10))", "1"});
    // A pattern from a column varies by row: each row gets its own.
    ASSERT_EQ(run("CREATE TABLE p (s TEXT, re TEXT)"), "");
    ASSERT_EQ(run("INSERT INTO p VALUES ('abc', 'b'), ('abc', 'x'), ('xyz', 'x')"), "");
    // If the first row's pattern 'b' were reused for every row, the result would be 1,1,0.
    EXPECT_EQ(run("SELECT group_concat(ora_regexp_like(s, re), ',') FROM p"), "1,0,1");
}

TEST_F(Functions, ListaggJoinsInInputOrder)
{
    ASSERT_EQ(run("CREATE TABLE t (g INTEGER, v TEXT, o INTEGER)"), "");
    ASSERT_EQ(run("INSERT INTO t VALUES (1,'b',2),(1,'a',1),(1,NULL,3),(1,'c',4),(2,NULL,1)"), "");
    // The subquery orders the values by o as a, b, NULL, c. The aggregate keeps that order and
    // skips the NULL.
    EXPECT_EQ(run("SELECT ora_listagg(v, ', ') FROM (SELECT v FROM t WHERE g = 1 ORDER BY o)"), "a, b, c");
    // Without a delimiter, the values are joined with nothing between them.
    EXPECT_EQ(run("SELECT ora_listagg(v) FROM (SELECT v FROM t WHERE g = 1 ORDER BY o)"), "abc");
    // A group holding only NULLs gives NULL rather than an empty string.
    EXPECT_EQ(run("SELECT ora_listagg(v, ',') FROM t WHERE g = 2"), "<NULL>");
}

} // namespace

// NUMBER arithmetic is decimal and exact to NUMBER's 38 to 40 digits; results
// come back in the storage form (INTEGER, a REAL of at most 15 digits, else
// the exact text).
TEST_F(Functions, ExactNumberArithmetic)
{
    // Whole results come back as INTEGER, as in 0.5 + 0.5, while 2.25 fits a REAL. Values beyond
    // the 64-bit range come back as exact text. ora_divide keeps 20 base-100 digits. For 1/3 that
    // is 40 decimals, but 10/3 keeps only 39 digits, because its leading 3 fills a base-100 digit
    // of its own. The final digit rounds, so 2/3 ends in 7. SQLite's own 0.1 + 0.2 is binary and
    // compares above 0.3, while ora_num_add gives exactly 0.3. ora_num_key orders negatives,
    // integers, long text numbers and tiny values consistently. Dates are plain day numbers here,
    // so adding 1 gives the next day, and subtracting gives 1.25 days.
    EXPECT_CASES(
        {"ora_num_add(0.1, 0.2)", "0.3"}, {"ora_num_add(0.1, 0.2) = 0.3", "1"}, {"ora_num_sub(0.3, 0.1) = 0.2", "1"},
        {"ora_num_mul(19.99, 3) = 59.97", "1"}, {"typeof(ora_num_add(0.5, 0.5))", "integer"},
        {"typeof(ora_num_mul(1.5, 1.5))", "real"}, {"ora_num_add(9223372036854775807, 1)", "9223372036854775808"},
        {"ora_num_sub(-9223372036854775807, 2)", "-9223372036854775809"},
        {"ora_num_add('12345678901234567890', 1)", "12345678901234567891"},
        {"ora_num_add(0.000000000000001, 1000000)", "1000000.000000000000001"},
        {"ora_num_mul('12345678901234567890', '98765432109876543210')", "1219326311370217952237463801111263526900"},
        // 41 digits round to NUMBER's 20 base-100 digits.
        {"ora_num_mul('99999999999999999999', '999999999999999999999')", "99999999999999999998900000000000000000000"},
        {"ora_num_mul(1e-100, 1e-100)", "0"}, {"ora_num_mul('1e100', '1e100')", "ERR:ORA-01426: numeric overflow"},
        {"ora_divide(1, 3)", "0.3333333333333333333333333333333333333333"},
        {"ora_divide(2, 3)", "0.6666666666666666666666666666666666666667"},
        {"ora_divide(10, 3)", "3.33333333333333333333333333333333333333"}, {"ora_divide(7, 4)", "1.75"},
        {"ora_divide(-6, 3)", "-2"}, {"ora_divide(0.3, 0.1)", "3"},
        {"ora_divide(ora_divide(1, 3), 3)", "0.1111111111111111111111111111111111111111"},
        {"ora_divide(1, 0)", "ERR:ORA-01476: divisor is equal to zero"},
        {"ora_divide('1', 0.0)", "ERR:ORA-01476: divisor is equal to zero"}, {"ora_mod(11, 4)", "3"},
        {"ora_mod(-11, 4)", "-3"}, {"ora_mod(5.5, 2)", "1.5"}, {"ora_mod(5, 0)", "5"},
        {"ora_mod('12345678901234567890', 7)", "1"}, {"ora_mod(0.3, 0.1)", "0"},
        {"ora_num_neg('12345678901234567890')", "-12345678901234567890"},
        {"ora_num_neg(-9223372036854775808)", "9223372036854775808"}, {"ora_num_neg(0.5)", "-0.5"},
        {"ora_num_cmp('12345678901234567891', '12345678901234567890')", "1"},
        {"ora_num_cmp(0.5, '0.50000000000000000001')", "-1"}, {"ora_num_cmp(2, '10')", "-1"},
        {"ora_num_cmp(0.1 + 0.2, 0.3)", "1"}, {"ora_num_cmp(ora_num_add(0.1, 0.2), 0.3)", "0"},
        {"ora_num_key('12345678901234567891') > ora_num_key('12345678901234567890')", "1"},
        {"ora_num_key('12345678901234567890') > ora_num_key(9223372036854775807)", "1"},
        {"ora_num_key(0.5) < ora_num_key('0.50000000000000000001')", "1"},
        {"ora_num_key(-0.5) > ora_num_key('-0.50000000000000000001')", "1"},
        {"ora_num_key(-0.5) < ora_num_key(0) AND ora_num_key(0) < ora_num_key(1e-100)", "1"},
        {"ora_num_key(-100) < ora_num_key(-99.5) AND ora_num_key(99.5) < ora_num_key(100)", "1"},
        {"ora_concat('x', ora_divide(1, 4))", "x.25"},
        {"ora_concat('x', ora_divide(1, 3))", "x.3333333333333333333333333333333333333333"},
        {"ora_num_add('abc', 1)", "ERR:ORA-01722: invalid number"}, {"ora_num_add(NULL, 1)", "<NULL>"},
        {"ora_num_mul('', 1)", "<NULL>"},
        {"ora_to_char_date(ora_num_add(ora_to_date('2024-01-31', 'YYYY-MM-DD'), 1), 'YYYY-MM-DD')", "2024-02-01"},
        {"ora_num_sub(ora_to_date('2024-01-02 06', 'YYYY-MM-DD HH24'), ora_to_date('2024-01-01', 'YYYY-MM-DD'))",
         "1.25"});
}
