/*
 * Google Test checks of the sort keys behind the list views: readSortNumber turns cell text into
 * an exact number or nothing, readSortDate turns it into a millisecond key or nothing, and
 * sortedRowOrder returns a column's row indices in sorted order for a ListSortType. The sorted
 * helper feeds string views of a QStringList into sortedRowOrder and maps the returned indices
 * back to texts, so each expectation reads as a reordered list.
 */
#include "controls/ListSortKeys.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace veld;

namespace
{

// Sorts `values` and returns them in their new order.
QStringList sorted(const QStringList &values, ListSortType type, bool descending = false)
{
    // The views point into values, which outlives them for the whole call.
    std::vector<QStringView> cells(values.begin(), values.end());
    QStringList out;
    for (int i : sortedRowOrder(cells, type, descending))
        out << values[i];
    return out;
}

qint64 dateKey(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    // Milliseconds since midnight of 1 January year 1, counted through Julian day numbers; for
    // example 1 January year 1 at 12:00 gives 12 × 3600 × 1000 = 43,200,000.
    return (QDate(y, m, d).toJulianDay() - QDate(1, 1, 1).toJulianDay()) * 86400000 + ((h * 60 + mi) * 60 + s) * 1000 +
           ms;
}

} // namespace

TEST(ListSortKeys, ReadsNumbersWithSeparatorsExactly)
{
    struct Case {
        const char *text;
        const char *value; // normalized, or nullptr when not a number
    } cases[] = {
        {"4,000", "4000"},  {" -1,234.50 ", "-1234.5"},
        {"+7", "7"},        {".5", "0.5"},
        {"1E3", "1000"},    {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
        {"NULL", nullptr},  {"", nullptr},
        {"12abc", nullptr}, {"1.2.3", nullptr},
        {",", nullptr},
    };
    // Results are compared through numtext::format, so -1,234.50 must come out as -1234.5, and a
    // long run of nines must survive digit for digit.
    for (const Case &c : cases) {
        auto v = readSortNumber(QString::fromUtf8(c.text));
        if (!c.value) {
            EXPECT_FALSE(v.has_value()) << c.text;
            continue;
        }
        // ASSERT ends the test before an empty optional would be dereferenced.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(numtext::format(*v), QString::fromLatin1(c.value)) << c.text;
    }
}

TEST(ListSortKeys, ReadsDatesInTheFormsTheListsShow)
{
    struct Case {
        const char *text;
        std::optional<qint64> key;
    } cases[] = {
        {"2010/06/28", dateKey(2010, 6, 28)},
        {"2010/06/28 13:05:09", dateKey(2010, 6, 28, 13, 5, 9)},
        {"2010/6/8 1:05", dateKey(2010, 6, 8, 1, 5)},
        {"2010-06-28T13:05:09.25", dateKey(2010, 6, 28, 13, 5, 9, 250)},
        {"2010.06.28", dateKey(2010, 6, 28)},
        {"2010年6月28日", dateKey(2010, 6, 28)},
        {"10/06/28", dateKey(2010, 6, 28)},
        {"99/12/31", dateKey(1999, 12, 31)},
        {"2010/06/28 午後 1:05:00", dateKey(2010, 6, 28, 13, 5)},
        {"2010/06/28 12:30:00 AM", dateKey(2010, 6, 28, 0, 30)},
        {"13:05:00", dateKey(1899, 12, 30, 13, 5)},
        {"2010/02/30", std::nullopt},
        {"2010/13/01", std::nullopt},
        {"2010/06/28 24:00:00", std::nullopt},
        {"2010/06-28", std::nullopt},
        {"2010/06/28 x", std::nullopt},
        {"2010", std::nullopt},
        {"NULL", std::nullopt},
        {"", std::nullopt},
    };
    // Two-digit years map 10 to 2010 and 99 to 1999, a time alone is dated 1899-12-30, and the
    // marker before 1:05 in the afternoon case moves it to 13:05; impossible days or months, hour
    // 24, mixed separators, trailing text or a bare year give no key.
    for (const Case &c : cases)
        EXPECT_EQ(readSortDate(QString::fromUtf8(c.text)), c.key) << c.text;
}

TEST(ListSortKeys, OrdersTextByCharacterCode)
{
    // Text order is by character code, so uppercase comes before lowercase and 10 before 9.
    EXPECT_EQ(sorted({"b", "A", "a"}, ListSortType::Text), (QStringList{"A", "a", "b"}));
    EXPECT_EQ(sorted({"10", "9", "100"}, ListSortType::Text), (QStringList{"10", "100", "9"}));
    EXPECT_EQ(sorted({"b", "A", "a"}, ListSortType::Text, true), (QStringList{"b", "a", "A"}));
}

TEST(ListSortKeys, OrdersNumbersByValue)
{
    EXPECT_EQ(sorted({"10", "9", "100"}, ListSortType::Number), (QStringList{"9", "10", "100"}));
    EXPECT_EQ(sorted({"1,000", "-2.5", "999.99", "0"}, ListSortType::Number),
              (QStringList{"-2.5", "0", "999.99", "1,000"}));
    // Beyond a double's precision, and differing only past the fourth decimal.
    EXPECT_EQ(
        sorted({"12345678901234567890123", "12345678901234567890122", "1.00002", "1.00001"}, ListSortType::Number),
        (QStringList{"1.00001", "1.00002", "12345678901234567890122", "12345678901234567890123"}));
    EXPECT_EQ(sorted({"10", "9", "100"}, ListSortType::Number, true), (QStringList{"100", "10", "9"}));
}

TEST(ListSortKeys, OrdersDatesByDateAndTime)
{
    EXPECT_EQ(sorted({"2010/06/28", "2009/12/31"}, ListSortType::Date), (QStringList{"2009/12/31", "2010/06/28"}));
    EXPECT_EQ(sorted({"2010/06/28 10:00:00", "2010/06/28", "2010/06/27 23:59:59"}, ListSortType::Date),
              (QStringList{"2010/06/27 23:59:59", "2010/06/28", "2010/06/28 10:00:00"}));
}

TEST(ListSortKeys, PutsTextsThatAreNoValueAfterTheValues)
{
    // Non-values go after all values and are ordered among themselves by text (empty, NULL, abc);
    // descending is the exact reverse, which puts them first.
    EXPECT_EQ(sorted({"NULL", "5", "", "-1", "abc"}, ListSortType::Number),
              (QStringList{"-1", "5", "", "NULL", "abc"}));
    EXPECT_EQ(sorted({"NULL", "5", "", "-1", "abc"}, ListSortType::Number, true),
              (QStringList{"abc", "NULL", "", "5", "-1"}));
    EXPECT_EQ(sorted({"NULL", "2010/01/01", "2009/01/01"}, ListSortType::Date),
              (QStringList{"2009/01/01", "2010/01/01", "NULL"}));
}

TEST(ListSortKeys, KeepsEqualRowsInTheirOrderBothWays)
{
    // 1, 1.0, 01 and 1.00 are equal numbers, so they keep input order 0, 1, 3, 4 in both
    // directions; descending moves only row 2 ahead instead of reversing the equal rows.
    const QStringList values{"1", "1.0", "2", "01", "1.00"};
    const std::vector<QStringView> cells(values.begin(), values.end());
    EXPECT_EQ(sortedRowOrder(cells, ListSortType::Number, false), (std::vector<int>{0, 1, 3, 4, 2}));
    EXPECT_EQ(sortedRowOrder(cells, ListSortType::Number, true), (std::vector<int>{2, 0, 1, 3, 4}));
}
