#include "util/NumberText.h"

#include <gtest/gtest.h>

using namespace veld;

TEST(NumberText, NormalizesExactly)
{
    const char *cases[][2] = {
        {"0", "0"},
        {"-0.000", "0"},
        {"+12", "12"},
        {"1.50", "1.5"},
        {"0.25", "0.25"},
        {"1e3", "1000"},
        {"1.5E-3", "0.0015"},
        {"-007.10", "-7.1"},
        {".5", "0.5"},
        {"9999999999999999999999999999", "9999999999999999999999999999"},
        {"12345678901234567890.123456789012345678", "12345678901234567890.123456789012345678"},
        {"abc", ""},
        {"1.2.3", ""},
        {"", ""},
    };
    for (auto &c : cases)
        EXPECT_EQ(numtext::normalize(QString::fromLatin1(c[0])), QString::fromLatin1(c[1])) << c[0];
}

TEST(NumberText, RoundsHalfAwayFromZero)
{
    struct Case {
        const char *in;
        int scale;
        const char *out;
    } cases[] = {
        {"2.345", 2, "2.35"},  {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"}, {"9.995", 2, "10"},
        {"1234.5", 0, "1235"}, {"1250", -2, "1300"},   {"0.004", 2, "0"},    {"12", 2, "12"},
    };
    for (const Case &c : cases) {
        numtext::Decimal d;
        ASSERT_TRUE(numtext::parse(QString::fromLatin1(c.in), d));
        EXPECT_EQ(numtext::format(numtext::roundToScale(d, c.scale)), QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(NumberText, ComparesBySignMagnitudeAndDigits)
{
    auto cmp = [](const char *a, const char *b) {
        numtext::Decimal x, y;
        numtext::parse(QString::fromLatin1(a), x);
        numtext::parse(QString::fromLatin1(b), y);
        return numtext::compare(x, y);
    };
    EXPECT_EQ(cmp("1", "1.0"), 0);
    EXPECT_LT(cmp("-5", "0"), 0);
    EXPECT_LT(cmp("-5", "-4"), 0);
    EXPECT_GT(cmp("10", "9.99"), 0);
    EXPECT_LT(cmp("0.123", "0.13"), 0);
}
