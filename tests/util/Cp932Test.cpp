#include "util/Cp932.h"

#include <gtest/gtest.h>

using namespace veld;

namespace
{

QByteArray enc(const QString &s)
{
    QByteArray out;
    EXPECT_TRUE(cp932::encode(s, out)) << s.toStdString();
    return out;
}

} // namespace

TEST(Cp932, ByteLengthCountsAsciiAndHalfWidthKatakanaOnce)
{
    struct Case {
        QString text;
        qsizetype bytes;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("ｱｲｳ"), 3}, // half-width katakana
        {QStringLiteral("日本語"), 6},
        {QStringLiteral("～"), 2},  // U+FF5E
        {QStringLiteral("a😀b"), 4}, // a surrogate pair is one character
        {QStringLiteral("①ⅰ"), 4},  // NEC and IBM extensions
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cp932::byteLength(c.text), c.bytes) << c.text.toStdString();
        // Wherever the text can be encoded, the measure equals the encoded size.
        QByteArray out;
        if (cp932::encode(c.text, out)) {
            EXPECT_EQ(out.size(), c.bytes) << c.text.toStdString();
        }
    }
}

TEST(Cp932, EncodesMicrosoftMapping)
{
    EXPECT_EQ(enc(QStringLiteral("～")), QByteArray("\x81\x60"));     // FULLWIDTH TILDE
    EXPECT_EQ(enc(QStringLiteral("\u301C")), QByteArray("\x81\x60")); // WAVE DASH, its JIS form
    EXPECT_EQ(enc(QStringLiteral("\u2212")), QByteArray("\x81\x7C"));
    EXPECT_EQ(enc(QStringLiteral("①")), QByteArray("\x87\x40"));  // NEC row 13
    EXPECT_EQ(enc(QStringLiteral("ⅰ")), QByteArray("\xFA\x40"));  // IBM extension preferred over 0xEEEF
    EXPECT_EQ(enc(QStringLiteral("纊")), QByteArray("\xFA\x5C")); // over NEC-selected 0xED40
    EXPECT_EQ(enc(QStringLiteral("∵")), QByteArray("\x81\xE6"));  // JIS row over NEC 0x879A
    EXPECT_EQ(enc(QStringLiteral("\\~")), QByteArray("\\~"));
    EXPECT_EQ(enc(QStringLiteral("ｱ")), QByteArray("\xB1"));
    EXPECT_EQ(enc(QStringLiteral("\uE000")), QByteArray("\xF0\x40")); // user-defined area
}

TEST(Cp932, EveryDoubleByteCodeDecodesAndEncodesBack)
{
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char bytes[2] = {char(lead), char(trail)};
            qsizetype bad = 0;
            QString s = cp932::decode(QByteArrayView(bytes, 2), &bad);
            if (bad >= 0)
                continue;
            ASSERT_EQ(s.size(), 1);
            QByteArray back = enc(s);
            QString again = cp932::decode(back);
            EXPECT_EQ(again, s) << std::hex << lead << trail;
            ++checked;
        }
    }
    EXPECT_GT(checked, 9000);
}

TEST(Cp932, RefusesWhatItCannotHoldAndSaysWhere)
{
    QByteArray out;
    cp932::EncodeFailure failure;
    EXPECT_FALSE(cp932::encode(QStringLiteral("ab\r\ncd😀e"), out, &failure));
    EXPECT_EQ(failure.character, char32_t(0x1F600));
    EXPECT_EQ(failure.line, 2);
    EXPECT_EQ(failure.column, 3);
    EXPECT_TRUE(cp932::encodeFailureMessage(failure).contains(QStringLiteral("U+1F600")));
    EXPECT_EQ(cp932::encodeLossy(QStringLiteral("a😀")), QByteArray("a?"));
}

TEST(Cp932, DecodeMarksBadBytesWithoutSwallowingLines)
{
    qsizetype bad = 0;
    EXPECT_EQ(cp932::decode(QByteArray("ok\x81\x60"), &bad), QStringLiteral("ok～"));
    EXPECT_EQ(bad, -1);
    // A lead byte followed by a line break: the break survives.
    QString s = cp932::decode(QByteArray("a\x82\nb"), &bad);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(s, QStringLiteral("a\uFFFD\nb"));
    cp932::decode(QByteArray("x\x85"), &bad); // lead byte at the end
    EXPECT_EQ(bad, 1);
}
