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
    // Set by parsing when the text is beyond NUMBER's range (1E126 and more in
    // magnitude); the digits are then cut to that limit, so that no caller
    // writes out a huge exponent, and callers refuse the value (ORA-01426).
    bool overflow = false;

    bool isZero() const { return digits.isEmpty(); }
    int significantDigits() const { return int(digits.size()); }
    // Power of ten of the leading digit (0 for 1 to 9); undefined for zero.
    int magnitude() const { return exponent + int(digits.size()) - 1; }
};

// Reads the longest leading part of `text` that forms a decimal number
// (optional sign, digits, one decimal point, optional exponent). Returns the
// number of characters consumed, 0 when there is no number. Values below
// NUMBER's smallest magnitude (1E-130) read as zero; values beyond its largest
// set `overflow`, so no reader ever writes out a huge exponent
// ("1e999999999" would be a billion characters). `outOfRange`, when given,
// tells whether either happened.
qsizetype parsePrefix(QStringView text, Decimal &out, bool *outOfRange = nullptr);

// Reads the whole text as a number; false when anything but a number is there.
// A number beyond NUMBER's range comes back with `overflow` set.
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
