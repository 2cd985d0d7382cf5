/*
 * Converts numbers and dates between Qt values and the client's byte forms, and maps UTF-8 byte
 * offsets to character offsets. A number is a length byte, an exponent byte and base-100 digit
 * bytes, mapped differently for negatives. encodeNumber rounds decimal text to 20 pairs,
 * encodeInteger encodes a qint64 directly, and decodeInteger and decodeNumber read the same layout
 * back. Dates are seven bytes.
 */
#include "oracle/OciValues.h"

#include "util/NumberText.h"

#include <limits>

namespace veld::oracle
{
namespace
{

// Halves, rounding toward negative infinity: -3 gives -2, -4 gives -2 and 3 gives 1.
int floorDiv2(int n)
{
    return n >= 0 ? n / 2 : -((-n + 1) / 2);
}

} // namespace

QByteArray encodeNumber(const QString &decimalText, bool *overflow)
{
    if (overflow)
        *overflow = false;
    numtext::Decimal d;
    if (!numtext::parse(QStringView(decimalText).trimmed(), d))
        return {};
    if (d.isZero())
        return QByteArray("\x01\x80", 2);
    // Base-100 digits: the leading pair holds the powers 2e + 1 and 2e.
    int magnitude = d.magnitude();
    QString digits = d.digits;
    int e = floorDiv2(magnitude);
    // An even magnitude gets a leading '0', so the first pair covers powers 2e + 1 and 2e. An odd
    // digit count is padded at the end, so every pair is whole.
    if (magnitude == 2 * e)
        digits.prepend(u'0');
    if (digits.size() % 2)
        digits.append(u'0');
    QList<int> pairs;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        pairs << (digits[i].unicode() - '0') * 10 + (digits[i + 1].unicode() - '0');
    // Beyond 20 pairs the value is rounded half up on the 21st pair. A carry out of the first
    // pair, as with twenty 99 pairs, gives 1 followed by zeros and raises e by one.
    if (pairs.size() > 20) {
        const bool up = pairs[20] >= 50;
        pairs.resize(20);
        for (int i = 19; up && i >= 0; --i) {
            if (++pairs[i] < 100)
                break;
            pairs[i] = 0;
            if (i == 0) {
                pairs.prepend(1);
                pairs.resize(20);
                ++e;
            }
        }
    }
    while (!pairs.isEmpty() && pairs.last() == 0)
        pairs.removeLast();
    if (e > 62) {
        if (overflow)
            *overflow = true;
        return {};
    }
    if (e < -65 || pairs.isEmpty())
        return QByteArray("\x01\x80", 2);
    QByteArray out;
    out.append(char(0));
    // Positives store 0xC1 + e and each pair plus one. Negatives store 0x3E - e, then 101 minus
    // each pair, then a 102 byte when there are fewer than 20 pairs; decodeNumber stops at that
    // byte.
    if (!d.negative) {
        out.append(char(0xC1 + e));
        for (int p : pairs)
            out.append(char(p + 1));
    } else {
        out.append(char(0x3E - e));
        for (int p : pairs)
            out.append(char(101 - p));
        if (pairs.size() < 20)
            out.append(char(102));
    }
    out[0] = char(out.size() - 1);
    return out;
}

QByteArray encodeInteger(qint64 value)
{
    if (value == 0)
        return QByteArray("\x01\x80", 2);
    // Negating the smallest qint64 does not fit in qint64, so that one value goes through the text
    // path.
    if (value == std::numeric_limits<qint64>::min())
        return encodeNumber(QString::number(value));
    const bool negative = value < 0;
    quint64 v = quint64(negative ? -value : value);
    // Base-100 digits, least significant first.
    int pairs[10];
    int n = 0;
    while (v) {
        pairs[n++] = int(v % 100);
        v /= 100;
    }
    int last = 0; // trailing zero pairs are left out
    // v was nonzero, so some pair is nonzero and this scan stops. For 1200 it skips pair 0 and
    // writes only 13.
    while (pairs[last] == 0)
        ++last;
    const int e = n - 1;
    QByteArray out;
    out.append(char(0));
    out.append(char(negative ? 0x3E - e : 0xC1 + e));
    for (int i = n - 1; i >= last; --i)
        out.append(char(negative ? 101 - pairs[i] : pairs[i] + 1));
    if (negative)
        out.append(char(102));
    out[0] = char(out.size() - 1);
    return out;
}

bool decodeInteger(const unsigned char *bytes, int size, qint64 *value)
{
    if (size < 2 || bytes[0] < 1 || bytes[0] > size - 1)
        return false;
    const int length = bytes[0];
    const unsigned char *b = bytes + 1;
    if (length == 1 && b[0] == 0x80) {
        *value = 0;
        return true;
    }
    // A one-byte form other than zero is refused, and so is the pattern that decodeNumber shows as
    // "~".
    if (length == 1 || (length == 2 && b[0] == 0xFF && b[1] == 101))
        return false;
    const bool negative = !(b[0] & 0x80);
    const int e = negative ? 0x3E - b[0] : b[0] - 0xC1;
    int digits = length - 1;
    if (negative && b[length - 1] == 102)
        --digits;
    // Every base-100 digit must stand left of the point, within 18 decimal digits.
    if (e < 0 || digits > e + 1 || e > 8)
        return false;
    qint64 v = 0;
    for (int i = 1; i <= e + 1; ++i) {
        const int pair = i <= digits ? (negative ? 101 - b[i] : b[i] - 1) : 0;
        if (pair < 0 || pair > 99)
            return false;
        v = v * 100 + pair;
    }
    *value = negative ? -v : v;
    return true;
}

QString decodeNumber(const unsigned char *bytes, int size)
{
    if (size < 2 || bytes[0] < 1 || bytes[0] > size - 1)
        return {};
    const int length = bytes[0];
    const unsigned char *b = bytes + 1;
    if (length == 1 && b[0] == 0x80)
        return QStringLiteral("0");
    if (length == 1 && b[0] == 0x00)
        return QStringLiteral("-~");
    if (length == 2 && b[0] == 0xFF && b[1] == 101)
        return QStringLiteral("~");
    const bool negative = !(b[0] & 0x80);
    const int e = negative ? 0x3E - b[0] : b[0] - 0xC1;
    QString digits;
    for (int i = 1; i < length; ++i) {
        int pair = negative ? 101 - b[i] : b[i] - 1;
        if (negative && b[i] == 102)
            break;
        if (pair < 0 || pair > 99)
            return {};
        digits += QChar(u'0' + pair / 10);
        digits += QChar(u'0' + pair % 10);
    }
    // The digits stand for powers 2e + 1 downwards.
    const int intDigits = 2 * (e + 1);
    QString intPart, fraction;
    if (intDigits <= 0) {
        fraction = QString(-intDigits, u'0') + digits;
    } else if (intDigits >= digits.size()) {
        intPart = digits + QString(intDigits - digits.size(), u'0');
    } else {
        intPart = digits.left(intDigits);
        fraction = digits.mid(intDigits);
    }
    while (intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    QString out = negative ? QStringLiteral("-") : QString();
    out += intPart;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    return out;
}

QByteArray encodeDate(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Qt counts 1 BC as year -1, as Oracle does.
    const int year = date.year();
    // The century truncates toward zero, so year -50 gives century 0 and rest -50, stored as 100
    // and 50. Year 345 is stored as 103 and 145, and the time fields are stored plus one.
    const int century = year >= 0 ? year / 100 : -((-year) / 100);
    const int rest = year - century * 100;
    QByteArray out(7, 0);
    out[0] = char(century + 100);
    out[1] = char(rest + 100);
    out[2] = char(date.month());
    out[3] = char(date.day());
    out[4] = char(time.hour() + 1);
    out[5] = char(time.minute() + 1);
    out[6] = char(time.second() + 1);
    return out;
}

std::optional<QDateTime> decodeDate(const unsigned char *b)
{
    // Reads seven bytes from b. An impossible date or time gives nullopt; otherwise the result is
    // a UTC QDateTime.
    const int year = (int(b[0]) - 100) * 100 + (int(b[1]) - 100);
    const QDate date(year, b[2], b[3]);
    const QTime time(b[4] - 1, b[5] - 1, b[6] - 1);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// Maps a byte offset in text's UTF-8 form to a QString index, clamped to 0 and text.size(). In
// "あa", byte offset 3 gives 1.
int characterOffset(const QString &text, int byteOffset)
{
    const QByteArray utf8 = text.toUtf8();
    if (byteOffset <= 0)
        return 0;
    if (byteOffset >= utf8.size())
        return int(text.size());
    return int(QString::fromUtf8(utf8.left(byteOffset)).size());
}

} // namespace veld::oracle
