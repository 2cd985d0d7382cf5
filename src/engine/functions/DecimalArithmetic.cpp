/*
 * Exact decimal addition, subtraction, multiplication, division and remainder on Decimal values,
 * each a sign, a digit string and an exponent, worth digits × 10^exponent. Each operation turns
 * the digits into std::string magnitudes and works on them digit by digit as on paper, aligning
 * exponents first for sums and remainders. make then normalizes the raw result: it drops leading
 * zeros, moves trailing zeros into the exponent, turns values far below the range into zero and
 * marks values far above it as overflow. toNumberPrecision last rounds to the twenty base-100
 * digits a NUMBER keeps and applies the exact range.
 */
#include "engine/functions/DecimalArithmetic.h"

#include <algorithm>
#include <string>
#include <vector>

namespace veld::engine::decimal
{
namespace
{

// NUMBER's range, as numtext reads it.
constexpr int kMaxMagnitude = 125;
constexpr int kMinMagnitude = -130;
// Decimal digits a quotient is computed to before rounding: more than the 40
// a NUMBER can keep, so that the first dropped digit is known.
constexpr int kQuotientDigits = 42;

// Magnitudes as digit strings ('0'..'9', most significant first).
using Digits = std::string;

Digits digitsOf(const Decimal &d)
{
    return d.digits.toStdString();
}

int floorDiv2(int n)
{
    // Rounds toward minus infinity for negatives as well: -3 gives -2, not the -1 of C++ division,
    // so powers of ten pair into base-100 digits the same way on both sides of zero.
    return n >= 0 ? n / 2 : -((-n + 1) / 2);
}

void stripLeadingZeros(Digits &s)
{
    const auto first = s.find_first_not_of('0');
    s.erase(0, first == Digits::npos ? s.size() : first);
}

// Takes copies because leading zeros are stripped first; strings of equal length then compare in
// digit order.
int compareMagnitude(Digits a, Digits b)
{
    stripLeadingZeros(a);
    stripLeadingZeros(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

Digits addMagnitudes(const Digits &a, const Digits &b)
{
    Digits out;
    out.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    // The loop runs past the longer operand while a carry remains, so 999 + 1 yields 1000.
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int sum = carry;
        if (i < a.size())
            sum += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            sum += b[b.size() - 1 - i] - '0';
        out.push_back(char('0' + sum % 10));
        carry = sum / 10;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// a - b for a >= b.
Digits subtractMagnitudes(const Digits &a, const Digits &b)
{
    Digits out(a.size(), '0');
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int diff = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = diff < 0 ? 1 : 0;
        // On a borrow the digit is raised by 10: 3 - 7 becomes 6, with 1 borrowed from the next
        // place.
        out[a.size() - 1 - i] = char('0' + diff + borrow * 10);
    }
    stripLeadingZeros(out);
    return out;
}

// The digits of `numerator` divided by `divisor`: the quotient and what remains.
void divideMagnitudes(const Digits &numerator, const Digits &divisor, Digits &quotient, Digits &remainder)
{
    quotient.clear();
    remainder.clear();
    for (char c : numerator) {
        remainder.push_back(c);
        stripLeadingZeros(remainder);
        char q = '0';
        // Each quotient digit is found by repeated subtraction, at most nine times, because the
        // remainder stays below ten times the divisor.
        while (compareMagnitude(remainder, divisor) >= 0) {
            remainder = subtractMagnitudes(remainder, divisor);
            ++q;
        }
        quotient.push_back(q);
    }
    stripLeadingZeros(quotient);
}

Decimal make(bool negative, const Digits &digits, long long exponent)
{
    Decimal d;
    Digits s = digits;
    stripLeadingZeros(s);
    if (s.empty())
        return d;
    size_t trailing = 0;
    // Trailing zeros move into the exponent: "1200" with exponent -2 becomes "12" with exponent 0.
    // The magnitude is then the power of ten of the first digit.
    while (trailing < s.size() && s[s.size() - 1 - trailing] == '0')
        ++trailing;
    s.resize(s.size() - trailing);
    exponent += static_cast<long long>(trailing);
    const long long magnitude = exponent + static_cast<long long>(s.size()) - 1;
    // Values more than two places outside the range are settled here; those within two are left
    // for toNumberPrecision to judge after rounding.
    if (magnitude < kMinMagnitude - 2)
        return d;
    d.negative = negative;
    d.digits = QString::fromLatin1(s.data(), qsizetype(s.size()));
    if (magnitude > kMaxMagnitude + 2) {
        // Far beyond the range: keep a value just past it, so callers see the overflow.
        d.digits = QStringLiteral("1");
        d.exponent = kMaxMagnitude + 1;
        d.overflow = true;
        return d;
    }
    d.exponent = int(exponent);
    return d;
}

// Both magnitudes as integers over the smaller exponent of the two.
int align(const Decimal &a, const Decimal &b, Digits &x, Digits &y)
{
    // 1.5 (15, exponent -1) and 20 (2, exponent 1) become 15 and 200 over exponent -1.
    const int exponent = std::min(a.exponent, b.exponent);
    x = digitsOf(a) + Digits(size_t(a.exponent - exponent), '0');
    y = digitsOf(b) + Digits(size_t(b.exponent - exponent), '0');
    return exponent;
}

Decimal exactSum(const Decimal &a, const Decimal &b)
{
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    Digits x, y;
    const int exponent = align(a, b, x, y);
    if (a.negative == b.negative)
        return make(a.negative, addMagnitudes(x, y), exponent);
    const int c = compareMagnitude(x, y);
    // Equal magnitudes of opposite sign give an unsigned zero.
    if (c == 0)
        return Decimal{};
    return c > 0 ? make(a.negative, subtractMagnitudes(x, y), exponent)
                 : make(b.negative, subtractMagnitudes(y, x), exponent);
}

} // namespace

Decimal toNumberPrecision(const Decimal &d)
{
    if (d.isZero() || d.overflow)
        return d;
    // The lowest power of ten the 20 base-100 digits reach.
    const int lowest = 2 * floorDiv2(d.magnitude()) - 38;
    // For magnitude 5 the base-100 digit holding it covers 10^4 and 10^5, so lowest is 4 - 38 =
    // -34 and the value is rounded to 34 decimal places. Rounding can carry into a new digit, so
    // the range is checked afterwards.
    Decimal r = numtext::roundToScale(d, -lowest);
    if (!r.isZero() && r.magnitude() > kMaxMagnitude)
        r.overflow = true;
    else if (!r.isZero() && r.magnitude() < kMinMagnitude)
        r = Decimal{};
    return r;
}

Decimal add(const Decimal &a, const Decimal &b)
{
    return toNumberPrecision(exactSum(a, b));
}

Decimal subtract(const Decimal &a, const Decimal &b)
{
    Decimal negated = b;
    // Negating zero leaves it unsigned.
    negated.negative = !b.negative && !b.isZero();
    return add(a, negated);
}

Decimal multiply(const Decimal &a, const Decimal &b)
{
    if (a.isZero() || b.isZero())
        return Decimal{};
    const Digits x = digitsOf(a), y = digitsOf(b);
    // Slot 0 is kept for the final carry. The products are summed place by place first, then
    // carried in one pass from the right.
    std::vector<int> acc(x.size() + y.size(), 0);
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = 0; j < y.size(); ++j)
            acc[i + j + 1] += (x[i] - '0') * (y[j] - '0');
    for (size_t k = acc.size() - 1; k > 0; --k) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    Digits product(acc.size(), '0');
    for (size_t k = 0; k < acc.size(); ++k)
        product[k] = char('0' + acc[k]);
    return toNumberPrecision(make(a.negative != b.negative, product, static_cast<long long>(a.exponent) + b.exponent));
}

bool divide(const Decimal &a, const Decimal &b, Decimal &out)
{
    if (b.isZero())
        return false;
    if (a.isZero()) {
        out = Decimal{};
        return true;
    }
    const Digits x = digitsOf(a), y = digitsOf(b);
    // Enough zeros after the numerator's digits for kQuotientDigits digits of quotient.
    const int shift = std::max(0, kQuotientDigits + int(y.size()) - int(x.size()) + 1);
    Digits quotient, remainder;
    divideMagnitudes(x + Digits(size_t(shift), '0'), y, quotient, remainder);
    out = toNumberPrecision(make(a.negative != b.negative, quotient,
                                 static_cast<long long>(a.exponent) - static_cast<long long>(b.exponent) - shift));
    return true;
}

Decimal modulo(const Decimal &a, const Decimal &b)
{
    // A zero divisor returns the dividend unchanged.
    if (b.isZero() || a.isZero())
        return a;
    Digits x, y;
    const int exponent = align(a, b, x, y);
    Digits quotient, remainder;
    divideMagnitudes(x, y, quotient, remainder);
    // The remainder takes the dividend's sign: -7 and 3 give -1.
    return toNumberPrecision(make(a.negative, remainder, exponent));
}

Decimal fromScaled(qint64 n, int scale)
{
    if (n == 0)
        return Decimal{};
    // The magnitude of the most negative value is taken without overflow.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    // 12345 with scale 2 becomes 12345 × 10^-2 = 123.45.
    return make(n < 0, std::to_string(magnitude), -static_cast<long long>(scale));
}

} // namespace veld::engine::decimal
