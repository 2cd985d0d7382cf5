/*
 * Checks numtext's decimal text handling: normalize turns text into a canonical decimal string or
 * "" when refused, and parse, roundToScale and format round values, while compare orders them.
 * parsePrefix reads a value and flags values beyond NUMBER's range. Results are checked digit for
 * digit, so no step can go through floating point.
 */
#include "util/NumberText.h"

#include <gtest/gtest.h>

using namespace veld;

TEST(NumberText, NormalizesExactly)
{
    // "" on the right marks refused text. Zero loses its sign ("-0.000" gives "0"), and the 28-
    // and 38-digit values come back unchanged.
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

// Worked numbers: 9.995 at scale 2 rounds up to 10.00 and prints as "10" with trailing zeros
// dropped; a negative scale rounds left of the point, so 1250 at -2 goes half away to 1300.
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

// Equal values with different digit texts compare as 0 ("1" and "1.0"); otherwise the sign comes
// first, then size, then digits, so 0.123 < 0.13.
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

TEST(NumberText, NumbersBeyondNumbersRangeAreReadAtOnce)
{
    // Expanded, these would be strings of a billion digits; the settings reader
    // lets a value of 511 bytes through, so a long exponent text counts too.
    // Beyond NUMBER's range a value overflows (refused); below it, it is zero.
    const QString longExponent = QStringLiteral("1e") + QString(508, u'9');
    struct Case {
        QString text;
        QString normalized; // "" when it overflows: then the text read stays short
        bool outOfRange;
    } cases[] = {
        {QStringLiteral("1e999999999"), QString(), true},
        {QStringLiteral("-1E+999999999"), QString(), true},
        {QStringLiteral("1e-999999999"), QStringLiteral("0"), true},
        {QStringLiteral("0.001e-998"), QStringLiteral("0"), true},
        {QStringLiteral("1e126"), QString(), true},
        {longExponent, QString(), true},
        {QStringLiteral("1e-131"), QStringLiteral("0"), true},
        {QStringLiteral("0e999999999"), QStringLiteral("0"), false},
        {QStringLiteral("1e125"), QStringLiteral("1") + QString(125, u'0'), false},
        {QStringLiteral("1e-130"), QStringLiteral("0.") + QString(129, u'0') + QStringLiteral("1"), false},
    };
    for (const Case &c : cases) {
        // An overflowing value must normalize to under 200 characters, proving its billion digits
        // are never written out.
        if (c.normalized.isEmpty())
            EXPECT_LT(numtext::normalize(c.text).size(), 200) << c.text.left(20).toStdString();
        else
            EXPECT_EQ(numtext::normalize(c.text), c.normalized) << c.text.left(20).toStdString();
        numtext::Decimal d;
        bool outOfRange = false;
        // Every case is consumed whole. outOfRange is set both for overflow and for values too
        // small to keep (1e-131 becomes 0); d.overflow is set only for the first. 0e999999999 is
        // plain zero and in range.
        const qsizetype used = numtext::parsePrefix(c.text, d, &outOfRange);
        EXPECT_EQ(outOfRange, c.outOfRange) << c.text.left(20).toStdString();
        EXPECT_EQ(d.overflow, c.normalized.isEmpty()) << c.text.left(20).toStdString();
        EXPECT_EQ(used, c.text.size()) << c.text.left(20).toStdString();
    }
}
