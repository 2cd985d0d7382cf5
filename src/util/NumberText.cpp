/*
 * Parses, formats, rounds and compares decimal numbers held as a digit string plus the power of
 * ten of the last digit, so no value passes through binary floating point. trimDigits() brings
 * each Decimal built by parsePrefix() or roundToScale() to the form that format() and compare()
 * assume. In that form there are no leading or trailing zeros, and zero has no digits.
 */
#include "util/NumberText.h"

namespace veld::numtext
{
namespace
{

// Leading zeros do not change the value, since the exponent belongs to the last digit. Each
// trailing zero removed raises the exponent by one: "12300" at exponent -2 becomes "123" at
// exponent 0.
void trimDigits(Decimal &d)
{
    qsizetype lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == u'0')
        ++lead;
    d.digits.remove(0, lead);
    qsizetype trail = 0;
    while (trail < d.digits.size() && d.digits[d.digits.size() - 1 - trail] == u'0')
        ++trail;
    d.digits.chop(trail);
    d.exponent += int(trail);
    if (d.digits.isEmpty()) {
        d.negative = false;
        d.exponent = 0;
    }
}

// NUMBER's range: magnitudes from 1E-130 to below 1E126.
constexpr int kMinMagnitude = -130;
constexpr int kMaxMagnitude = 125;

} // namespace

qsizetype parsePrefix(QStringView text, Decimal &out, bool *outOfRange)
{
    out = Decimal{};
    if (outOfRange)
        *outOfRange = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    QString digits;
    int fractionDigits = 0;
    bool anyDigit = false;
    // QChar::isDigit also accepts non-ASCII digits, so only ASCII 0 to 9 are taken.
    while (i < n && text[i].isDigit() && text[i].unicode() < 0x80) {
        digits.append(text[i++]);
        anyDigit = true;
    }
    // The point is consumed only when a digit stands before or after it. "5." reads as 5 with
    // length 2, while "." alone is no number.
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && text[j].isDigit() && text[j].unicode() < 0x80) {
            digits.append(text[j++]);
            ++fractionDigits;
            anyDigit = true;
        }
        if (anyDigit)
            i = j;
    }
    if (!anyDigit)
        return 0;
    long long exp = 0;
    // An exponent is taken only when digits follow, so in "1e" or "1e+" only the "1" is consumed.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            expNegative = text[j] == u'-';
            ++j;
        }
        qsizetype start = j;
        long long e = 0;
        while (j < n && text[j].isDigit() && text[j].unicode() < 0x80) {
            if (e < 100000000)
                e = e * 10 + (text[j].unicode() - u'0');
            ++j;
        }
        if (j > start) {
            exp = expNegative ? -e : e;
            i = j;
        }
    }
    // The exponent text is read up to 1e8 at most, so this cannot overflow.
    const long long exponent = exp - fractionDigits;
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    out.negative = negative;
    out.digits = digits;
    out.exponent = first < digits.size() ? int(exponent) : 0;
    trimDigits(out);
    // A value below 1E-130 becomes zero, but the returned length still covers all of its text.
    if (!out.isZero() && out.magnitude() < kMinMagnitude) {
        out = Decimal{};
        if (outOfRange)
            *outOfRange = true;
    } else if (!out.isZero() && out.magnitude() > kMaxMagnitude) {
        if (outOfRange)
            *outOfRange = true;
        out.overflow = true;
        // The digits are kept and the magnitude is pinned at 126, one past the limit: "1e200"
        // becomes digits "1" at exponent 126.
        out.exponent = kMaxMagnitude + 1 - int(out.digits.size()) + 1;
    }
    return i;
}

bool parse(QStringView text, Decimal &out)
{
    QStringView t = text.trimmed();
    // Whitespace around the number is allowed; any other leftover character makes parsing fail.
    return !t.isEmpty() && parsePrefix(t, out) == t.size();
}

QString format(const Decimal &d, bool oracleStyle)
{
    if (d.isZero())
        return QStringLiteral("0");
    QString s;
    if (d.negative)
        s.append(u'-');
    if (d.exponent >= 0) {
        s.append(d.digits);
        s.append(QString(d.exponent, u'0'));
    } else {
        // Digits before the point number size + exponent. "125" at -1 gives "12.5", and "5" at -3
        // gives -2, so two zeros follow the point: "0.005".
        qsizetype intLen = d.digits.size() + d.exponent;
        if (intLen > 0) {
            s.append(QStringView(d.digits).left(intLen));
            s.append(u'.');
            s.append(QStringView(d.digits).mid(intLen));
        } else {
            if (!oracleStyle)
                s.append(u'0');
            s.append(u'.');
            s.append(QString(-intLen, u'0'));
            s.append(d.digits);
        }
    }
    return s;
}

QString normalize(QStringView text)
{
    Decimal d;
    if (!parse(text, d))
        return {};
    return format(d);
}

Decimal roundToScale(const Decimal &d, int scale)
{
    // A number with at most `scale` digits after the point is returned unchanged.
    if (d.isZero() || d.exponent >= -scale)
        return d;
    // Digits to keep: those whose power of ten is >= -scale.
    qsizetype keep = d.digits.size() - (-scale - d.exponent);
    Decimal r;
    r.negative = d.negative;
    r.exponent = -scale;
    // Example 1.25 ("125" at -2) with scale 1: keep is 2 and digits "12". The dropped '5' rounds
    // up to "13" at -1, which is 1.3. A negative keep puts every digit more than one place past
    // the scale, giving zero.
    if (keep < 0) {
        return Decimal{};
    }
    QString digits = d.digits.left(keep);
    // Rounding acts on the magnitude with the sign copied, so halves go away from zero. With keep
    // 0, 0.05 at scale 1 rounds "" up to "1" at -1, which is 0.1.
    bool roundUp = d.digits[keep] >= u'5';
    if (roundUp) {
        int k = int(digits.size()) - 1;
        // A carry runs through nines: 0.995 at scale 2 gives "99", which becomes "100" at -2,
        // trimmed to "1" at 0.
        while (k >= 0 && digits[k] == u'9') {
            digits[k] = u'0';
            --k;
        }
        if (k < 0)
            digits.prepend(u'1');
        else
            digits[k] = QChar(digits[k].unicode() + 1);
    }
    r.digits = digits;
    trimDigits(r);
    return r;
}

int compare(const Decimal &a, const Decimal &b)
{
    // Signs decide first. Equal signs compare magnitudes, then digits with missing ones read as
    // '0', and the order is reversed for negatives.
    int signA = a.isZero() ? 0 : (a.negative ? -1 : 1);
    int signB = b.isZero() ? 0 : (b.negative ? -1 : 1);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    if (signA == 0)
        return 0;
    int mag = 0;
    if (a.magnitude() != b.magnitude()) {
        mag = a.magnitude() < b.magnitude() ? -1 : 1;
    } else {
        qsizetype n = qMax(a.digits.size(), b.digits.size());
        for (qsizetype i = 0; i < n && mag == 0; ++i) {
            QChar ca = i < a.digits.size() ? a.digits[i] : u'0';
            QChar cb = i < b.digits.size() ? b.digits[i] : u'0';
            if (ca != cb)
                mag = ca < cb ? -1 : 1;
        }
    }
    return signA > 0 ? mag : -mag;
}

} // namespace veld::numtext
