#pragma once
// Exact decimal numbers as text. Oracle numbers carry up to 38 significant
// digits, more than a double or a 64-bit integer holds, so they travel as text.

#include <QString>

namespace veld::numtext
{

// A decimal number read from text: sign, digits without leading zeros, and the
// power of ten of the last digit. Zero has no digits.
struct Decimal {
    bool negative = false;
    QString digits; // "" for zero; never leading or trailing zeros
    int exponent = 0;

    bool isZero() const { return digits.isEmpty(); }
    int significantDigits() const { return int(digits.size()); }
    // Power of ten of the leading digit (0 for 1 to 9); undefined for zero.
    int magnitude() const { return exponent + int(digits.size()) - 1; }
};

// The readers refuse a number whose leading digit lies more than this many
// powers of ten from the units: far beyond what a NUMBER (about 1e-130 to
// 1e126) or a BINARY_DOUBLE holds, and small enough that the plain form of any
// number read stays short ("1e999999999" would be a billion characters).
inline constexpr int kMaxMagnitude = 1000;

// Reads the longest leading part of `text` that forms a decimal number
// (optional sign, digits, one decimal point, optional exponent). Returns the
// number of characters consumed, 0 when there is no number. A number beyond
// kMaxMagnitude is refused (0, `out` zero) and, when asked, `outOfRange` set.
qsizetype parsePrefix(QStringView text, Decimal &out, bool *outOfRange = nullptr);

// Reads the whole text as a number; false when anything but a number is there,
// or when the number lies beyond kMaxMagnitude.
bool parse(QStringView text, Decimal &out);

// Plain decimal form without exponent, as Oracle shows a NUMBER by default
// when it fits: "-12.5", "0.25" is written ".25" only when `oracleStyle`.
QString format(const Decimal &d, bool oracleStyle = false);

// Normalizes a numeric text to the plain form; empty when it is not a number.
QString normalize(QStringView text);

// Rounds to `scale` digits after the point (negative scale rounds left of it),
// half away from zero, as Oracle rounds.
Decimal roundToScale(const Decimal &d, int scale);

int compare(const Decimal &a, const Decimal &b);

} // namespace veld::numtext
