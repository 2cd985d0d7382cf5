/*
 * Tests SpinRange, built from an upper bound, a lower bound and a start position, and shown as
 * text with comma thousands separators. The cases expect a start outside the range to be clamped
 * into it, bounds given in either order to work, steps past either end to wrap to the other end,
 * and the static formatNumber and readText to write and read separated numbers.
 */
#include "controls/SpinRange.h"

#include <gtest/gtest.h>

#include <climits>

using namespace veld;

TEST(SpinRange, StartsInsideTheRange)
{
    struct Case {
        int upper, lower, position;
        const char *text;
    } cases[] = {
        {4000, 1, 0, "1"}, {4000, 1, 5000, "4,000"}, {127, 0, 0, "0"}, {0, 0, 0, "0"}, {1, 10, 0, "1"}, {1, 10, 7, "7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpinRange(c.upper, c.lower, c.position).text(), QString::fromLatin1(c.text)) << c.upper << c.position;
}

TEST(SpinRange, StepsByOneAndWraps)
{
    SpinRange spin(4000, 1, 0);
    // Stepping down from the lower bound 1 wraps to the upper bound 4000, and the next step up
    // wraps back to 1.
    spin.stepDown();
    EXPECT_EQ(spin.text(), QString("4,000"));
    spin.stepUp();
    EXPECT_EQ(spin.position(), 1);
    spin.stepUp();
    EXPECT_EQ(spin.position(), 2);

    // Bounds given in reverse: "up" still moves toward the upper bound.
    SpinRange reversed(1, 10, 10);
    reversed.stepUp();
    EXPECT_EQ(reversed.position(), 9);
    // From the upper bound 1, a further step up wraps to the lower bound 10.
    reversed.setPosition(1);
    reversed.stepUp();
    EXPECT_EQ(reversed.position(), 10);

    // A range of the single value 0 keeps the position at 0 whichever way it steps.
    SpinRange single(0, 0, 0);
    single.stepUp();
    single.stepDown();
    EXPECT_EQ(single.position(), 0);
}

TEST(SpinRange, WritesAndReadsThousandsSeparators)
{
    EXPECT_EQ(SpinRange::formatNumber(0), QString("0"));
    EXPECT_EQ(SpinRange::formatNumber(999), QString("999"));
    EXPECT_EQ(SpinRange::formatNumber(1000), QString("1,000"));
    EXPECT_EQ(SpinRange::formatNumber(-1234567), QString("-1,234,567"));
    EXPECT_EQ(SpinRange::formatNumber(INT_MIN), QString("-2,147,483,648"));
    EXPECT_EQ(SpinRange::readText(" 4,000 "), 4000);
    EXPECT_EQ(SpinRange::readText("-12"), -12);
    EXPECT_EQ(SpinRange::readText("12a"), std::nullopt);
    EXPECT_EQ(SpinRange::readText(""), std::nullopt);
    // 99999999999 is above INT_MAX (2,147,483,647), so reading gives no value rather than a
    // wrapped number.
    EXPECT_EQ(SpinRange::readText("99999999999"), std::nullopt);
}
