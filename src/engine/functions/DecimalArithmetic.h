#pragma once
// Exact decimal arithmetic with the precision of Oracle's NUMBER.
//
// A NUMBER holds its digits as up to 20 base-100 digits aligned on even
// powers of ten: 38 significant decimal digits always, 39 or 40 when the
// leading base-100 digit is full (1/3 is .3333333333333333333333333333333333333333,
// forty threes; 10/3 keeps 38 places). Every result here is exact before it is
// rounded (half away from zero) to that precision, so 0.1 + 0.2 is 0.3 and
// 12345678901234567890 + 1 is 12345678901234567891.
//
// Results beyond NUMBER's range (1E126 and more in magnitude) come back with
// `overflow` set (ORA-01426 for the caller); results below 1E-130 are zero.

#include "util/NumberText.h"

namespace veld::engine::decimal
{

using numtext::Decimal;

// Rounds to NUMBER's precision and range (see above).
Decimal toNumberPrecision(const Decimal &d);

Decimal add(const Decimal &a, const Decimal &b);
Decimal subtract(const Decimal &a, const Decimal &b);
Decimal multiply(const Decimal &a, const Decimal &b);
// False when `b` is zero (ORA-01476 for the caller).
bool divide(const Decimal &a, const Decimal &b, Decimal &out);
// Oracle's MOD: a - b * TRUNC(a / b), with the sign of `a`; MOD(a, 0) is a.
Decimal modulo(const Decimal &a, const Decimal &b);

// A decimal of `n` * 10^-scale, exactly.
Decimal fromScaled(qint64 n, int scale);

} // namespace veld::engine::decimal
