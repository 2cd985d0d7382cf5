// The driver's own pieces that need no client library: Oracle's NUMBER and
// DATE wire forms, offsets, the table behind AddNew, and the library search.

#include "oracle/OciLibrary.h"
#include "oracle/OciStatements.h"
#include "oracle/OciValues.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veld;
using namespace veld::oracle;

namespace
{

// Builds a byte array with one byte per list entry, so expected wire forms can be written as plain
// numbers. Entries are meant to lie in 0..255.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// One round-trip case. `text` goes into encodeNumber and must produce `wire`, and decoding `wire`
// must give `back`. `back` is the canonical text and can differ from the input: "1.50" comes back
// as "1.5" and "1E3" as "1000".
struct NumberCase {
    const char *text;
    QByteArray wire; // SQLT_VNU: length byte, exponent, mantissa
    const char *back;
};

} // namespace

TEST(OciValues, NumbersInOraclesInternalForm)
{
    // The byte forms Oracle documents for its NUMBER type (and DUMP() shows).
    const NumberCase cases[] = {
        {"0", bytes({1, 0x80}), "0"},
        {"1", bytes({2, 0xC1, 0x02}), "1"},
        {"100", bytes({2, 0xC2, 0x02}), "100"},
        {"10", bytes({2, 0xC1, 0x0B}), "10"},
        {"0.5", bytes({2, 0xC0, 0x33}), "0.5"},
        {"123.45", bytes({4, 0xC2, 0x02, 0x18, 0x2E}), "123.45"},
        {"-1", bytes({3, 0x3E, 0x64, 0x66}), "-1"},
        {"-123.45", bytes({5, 0x3D, 0x64, 0x4E, 0x38, 0x66}), "-123.45"},
        {"0.0001", bytes({2, 0xBF, 0x02}), "0.0001"},
        {"1.50", bytes({3, 0xC1, 0x02, 0x33}), "1.5"},
        {"1E3", bytes({2, 0xC2, 0x0B}), "1000"},
    };
    // Each direction is checked on its own. The decoder reads the expected bytes, not the
    // encoder's output, so a mistake in one direction cannot be masked by the other.
    for (const NumberCase &c : cases) {
        const QByteArray wire = encodeNumber(QString::fromLatin1(c.text));
        // Comparing space-separated hex makes a mismatch readable byte by byte. The streamed input
        // text names the failing case.
        EXPECT_EQ(wire.toHex(' '), c.wire.toHex(' ')) << c.text;
        EXPECT_EQ(decodeNumber(reinterpret_cast<const unsigned char *>(c.wire.constData()), int(c.wire.size())),
                  QString::fromLatin1(c.back))
            << c.text;
    }
}

TEST(OciValues, IntegersTakeTheShortWayBothWays)
{
    // The list covers both signs, values just below and at 10^18, and both qint64 limits, which
    // are the edges of the integer path.
    for (qint64 n :
         {qint64(0), qint64(1), qint64(-1), qint64(100), qint64(-100), qint64(1234567), qint64(-98765432109876),
          qint64(999999999999999999), qint64(-999999999999999999), qint64(1000000000000000000),
          std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        const QByteArray wire = encodeInteger(n);
        // encodeInteger must produce exactly the bytes the general text encoder gives for the same
        // value, so the short path never changes what is sent.
        EXPECT_EQ(wire.toHex(' '), encodeNumber(QString::number(n)).toHex(' ')) << n;
        const auto *b = reinterpret_cast<const unsigned char *>(wire.constData());
        qint64 back = 0;
        // decodeInteger accepts only values of at most 18 digits, sign not counted.
        // 999999999999999999 (18 nines) decodes back, but 1000000000000000000 and both qint64
        // limits have 19 digits. Those must be refused even though they encode.
        if (QString::number(n).remove(u'-').size() <= 18) {
            ASSERT_TRUE(decodeInteger(b, int(wire.size()), &back)) << n;
            EXPECT_EQ(back, n);
        } else {
            EXPECT_FALSE(decodeInteger(b, int(wire.size()), &back)) << n;
        }
    }
    // Values with a fractional part, down to 1E-120, must be refused by decodeInteger rather than
    // truncated to a whole number.
    for (const char *fraction : {"0.5", "-1.25", "123.45", "1E-120"}) {
        const QByteArray wire = encodeNumber(QString::fromLatin1(fraction));
        qint64 back = 0;
        EXPECT_FALSE(decodeInteger(reinterpret_cast<const unsigned char *>(wire.constData()), int(wire.size()), &back))
            << fraction;
    }
}

TEST(OciValues, ThirtyEightDigitsSurviveAndFortyOneAreRounded)
{
    // Inputs of up to 38 significant digits must come back exactly as written: a tiny negative
    // fraction, 28 nines, a large exponent and a long negative mixed value.
    for (const QString &n :
         {QStringLiteral("12345678901234567890123456789012345678"),
          QStringLiteral("-0.00000000000000000000000000000000000012345678901234567890123456789012345678"),
          QStringLiteral("9999999999999999999999999999"), QStringLiteral("1E125"),
          QStringLiteral("-98765432109876543210.123456789012345678")}) {
        const QByteArray wire = encodeNumber(n);
        ASSERT_FALSE(wire.isEmpty()) << n.toStdString();
        EXPECT_EQ(decodeNumber(reinterpret_cast<const unsigned char *>(wire.constData()), int(wire.size())),
                  QString::fromLatin1(n.startsWith(u'1') && n.contains(u'E') ? QByteArray("1" + QByteArray(125, '0'))
                                                                             : n.toLatin1()))
            << n.toStdString();
    }
    // 41 significant digits are rounded to 38. The three digits past the 38th are 999, so the 38th
    // digit rounds from 8 up to 9 and those three places come back as zeros.
    const QByteArray rounded = encodeNumber(QStringLiteral("12345678901234567890123456789012345678999"));
    EXPECT_EQ(decodeNumber(reinterpret_cast<const unsigned char *>(rounded.constData()), int(rounded.size())),
              QStringLiteral("12345678901234567890123456789012345679000"));
    // Rounding 41 nines to 38 digits carries through every place, so the result gains a digit: 1
    // followed by 41 zeros.
    const QByteArray carried = encodeNumber(QStringLiteral("99999999999999999999999999999999999999999"));
    EXPECT_EQ(decodeNumber(reinterpret_cast<const unsigned char *>(carried.constData()), int(carried.size())),
              QStringLiteral("100000000000000000000000000000000000000000"));
    // 1E126 lies past the range that encodes, so the result is empty and the optional flag reports
    // the overflow.
    bool overflow = false;
    EXPECT_TRUE(encodeNumber(QStringLiteral("1E126"), &overflow).isEmpty());
    EXPECT_TRUE(overflow);
    // Text that is not a number also yields an empty result. No overflow flag is passed here,
    // which the encoder must allow.
    EXPECT_TRUE(encodeNumber(QStringLiteral("12a")).isEmpty());
}

TEST(OciValues, DatesInSevenBytes)
{
    // The moment is built in UTC. Decoding the seven bytes must give back a QDateTime equal to it,
    // with the seconds included.
    const QDateTime when(QDate(2024, 1, 31), QTime(13, 45, 59), Qt::UTC);
    const QByteArray wire = encodeDate(when);
    EXPECT_EQ(wire, bytes({120, 124, 1, 31, 14, 46, 60}));
    EXPECT_EQ(decodeDate(reinterpret_cast<const unsigned char *>(wire.constData())), when);
    // 4712 BC, the first day Oracle's DATE holds.
    const QDateTime first(QDate(-4712, 1, 1), QTime(0, 0), Qt::UTC);
    // The earliest date DATE holds must encode to these bytes and decode back, checking both
    // directions at the lower end of the range.
    EXPECT_EQ(encodeDate(first), bytes({53, 88, 1, 1, 1, 1, 1}));
    EXPECT_EQ(decodeDate(reinterpret_cast<const unsigned char *>(bytes({53, 88, 1, 1, 1, 1, 1}).constData())), first);
    // These are the first case's bytes with the month and day bytes changed from 1 and 31 to 2 and
    // 30, a day that does not exist. decodeDate must return no value rather than roll over into
    // March.
    EXPECT_FALSE(decodeDate(reinterpret_cast<const unsigned char *>(bytes({120, 124, 2, 30, 1, 1, 1}).constData())));
}

TEST(OciValues, ParseOffsetsInBytesBecomeCharacters)
{
    const QString sql = QStringLiteral("SELECT '日本' FROM nosuch");
    // Parse offsets arrive in UTF-8 bytes. "SELECT '日本' FROM " is 17 characters but 21 bytes,
    // because each ideograph takes three bytes, so byte offset 21 maps to character 17.
    EXPECT_EQ(characterOffset(sql, int(QStringLiteral("SELECT '日本' FROM ").toUtf8().size())), 17);
    EXPECT_EQ(characterOffset(sql, 0), 0);
    // An offset past the end of the text is clamped to the text's length in characters.
    EXPECT_EQ(characterOffset(sql, 10000), int(sql.size()));
}

TEST(OciStatements, TheOneTableBehindAddNew)
{
    // singleTableOf returns the table text, quotes kept, only for a SELECT over exactly one table.
    // A FROM inside a string literal or a subquery in the select list does not count. A comma
    // list, a JOIN, a subquery in FROM, a UNION or a non-SELECT statement gives an empty string.
    const std::pair<const char *, const char *> cases[] = {
        {"SELECT * FROM \"SHOP\".\"ORDER_LINE\" WHERE 1 = 0", "\"SHOP\".\"ORDER_LINE\""},
        {"select a, b from scott.emp e where x = 'FROM y, z'", "scott.emp"},
        {"SELECT * FROM EMP ORDER BY 1", "EMP"},
        {"SELECT * FROM \"My Table\"", "\"My Table\""},
        {"SELECT * FROM EMP, DEPT", ""},
        {"SELECT * FROM EMP JOIN DEPT USING (DEPTNO)", ""},
        {"SELECT * FROM (SELECT * FROM EMP)", ""},
        {"SELECT (SELECT 1 FROM DUAL) FROM EMP", "EMP"},
        {"SELECT * FROM EMP UNION SELECT * FROM EMP2", ""},
        {"DELETE FROM EMP", ""},
    };
    for (const auto &[sql, table] : cases)
        EXPECT_EQ(singleTableOf(QString::fromUtf8(sql)), QString::fromUtf8(table)) << sql;
    // The table text is used as given, but every column is double-quoted with its case kept
    // ("Ename" stays mixed case). Placeholders are numbered from :1 in column order.
    EXPECT_EQ(insertStatement(QStringLiteral("SCOTT.EMP"), {QStringLiteral("EMPNO"), QStringLiteral("Ename")}),
              QStringLiteral("INSERT INTO SCOTT.EMP (\"EMPNO\", \"Ename\") VALUES (:1, :2)"));
}

TEST(OciLibrary, SearchOrderAndTheMessageWhenMissing)
{
    // Going by the expectations below, the second directory is searched first, then the first,
    // then the third one's lib subfolder, and last the bare file name for the system loader's own
    // search.
    const QStringList c =
        clientLibraryCandidates(QStringLiteral("/opt/ic"), QStringLiteral("/env/ic"), QStringLiteral("/u01/oracle"));
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.first(), QStringLiteral("/env/ic/libclntsh.so"));
    const auto at = [&](const QString &s) { return c.indexOf(s); };
    EXPECT_LT(at(QStringLiteral("/env/ic/libclntsh.so")), at(QStringLiteral("/opt/ic/libclntsh.so")));
    EXPECT_LT(at(QStringLiteral("/opt/ic/libclntsh.so")), at(QStringLiteral("/u01/oracle/lib/libclntsh.so")));
    EXPECT_LT(at(QStringLiteral("/u01/oracle/lib/libclntsh.so")), at(QStringLiteral("libclntsh.so")));
    // Versioned file names in the first directory are among the candidates too.
    EXPECT_GE(at(QStringLiteral("/opt/ic/libclntsh.so.19.1")), 0);
    // With no directories given at all, the bare library name comes first.
    EXPECT_EQ(clientLibraryCandidates({}, {}, {}).first(), QStringLiteral("libclntsh.so"));

    // The message must name the library, Instant Client, each of the three environment variables,
    // every path that was tried, and the word "embedded".
    const QString message = missingClientMessage({QStringLiteral("/opt/ic/libclntsh.so")}, {});
    for (const char *part : {"libclntsh.so", "Instant Client", "VELD_OCI_LIB_DIR", "OCI_LIB_DIR", "LD_LIBRARY_PATH",
                             "/opt/ic/libclntsh.so", "embedded"})
        EXPECT_TRUE(message.contains(QString::fromUtf8(part))) << part;
}
