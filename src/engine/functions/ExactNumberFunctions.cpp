// The arithmetic operators and comparison of NUMBER values, exact as Oracle's
// decimal NUMBER (see DecimalArithmetic.h):
//   ora_num_add(a, b), ora_num_sub(a, b), ora_num_mul(a, b), ora_divide(a, b),
//   ora_mod(a, b), ora_num_neg(a), ora_num_cmp(a, b) (-1, 0 or 1),
//   ora_num_key(a) (a BLOB that sorts as the number does; see below).
// Results are in the storage form (FunctionSupport.h: resultDecimal).
//
// Most values are integers or short fractions: those are taken as a 64-bit
// integer with a decimal scale (19.99 is 1999 at scale 2) and computed with
// integer arithmetic; only values of more than 15 significant digits, results
// that do not fit and inexact quotients go through the decimal digits.
//
// A date argument (one carrying the date subtype) keeps date arithmetic:
// date + days and date - days are dates, date - date is days.

#include "engine/functions/DecimalArithmetic.h"
#include "engine/functions/FunctionSupport.h"

#include <cmath>
#include <limits>

namespace veld::engine::fn
{
namespace
{

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr qint64 kIntPowers[] = {1LL,
                                 10LL,
                                 100LL,
                                 1000LL,
                                 10000LL,
                                 100000LL,
                                 1000000LL,
                                 10000000LL,
                                 100000000LL,
                                 1000000000LL,
                                 10000000000LL,
                                 100000000000LL,
                                 1000000000000LL,
                                 10000000000000LL,
                                 100000000000000LL,
                                 1000000000000000LL,
                                 10000000000000000LL,
                                 100000000000000000LL,
                                 1000000000000000000LL};
constexpr int kMaxIntPower = 18;
// A REAL holds a value exactly as its 15-digit text when the value has at most 15 digits.
constexpr qint64 kExactDoubleLimit = 1000000000000000LL;

} // namespace

bool scaledOf(sqlite3_value *v, qint64 &n, int &scale)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER) {
        n = sqlite3_value_int64(v);
        scale = 0;
        return true;
    }
    if (type != SQLITE_FLOAT)
        return false;
    const double d = sqlite3_value_double(v);
    if (!(std::fabs(d) < 1e15))
        return false;
    // The fewest decimal places whose integer gives back exactly this double:
    // then the double is that decimal's nearest, and its 15-digit text shows it.
    for (int s = 0; s <= 15; ++s) {
        const double scaled = d * kPowers[s];
        if (!(std::fabs(scaled) < 1e15))
            return false;
        const double rounded = std::nearbyint(scaled);
        if (rounded / kPowers[s] == d) {
            n = qint64(rounded);
            scale = s;
            return true;
        }
    }
    return false;
}

bool resultScaled(sqlite3_context *ctx, qint64 n, int scale)
{
    while (scale > 0 && n % 10 == 0) {
        n /= 10;
        --scale;
    }
    if (scale == 0) {
        sqlite3_result_int64(ctx, n);
        return true;
    }
    if (scale < 0 || scale > 22)
        return false;
    if (n > -kExactDoubleLimit && n < kExactDoubleLimit) {
        sqlite3_result_double(ctx, double(n) / kPowers[scale]);
        return true;
    }
    resultDecimal(ctx, decimal::fromScaled(n, scale));
    return true;
}

void resultDayFraction(sqlite3_context *ctx, qint64 seconds)
{
    if (seconds % 86400 == 0) {
        sqlite3_result_int64(ctx, seconds / 86400);
        return;
    }
    numtext::Decimal days;
    decimal::divide(decimal::fromScaled(seconds, 0), decimal::fromScaled(86400, 0), days);
    resultDecimal(ctx, days);
}

namespace
{

// `n` at scale `from` brought to the larger scale `to`; false on overflow.
bool rescale(qint64 &n, int from, int to)
{
    if (to - from > kMaxIntPower)
        return false;
    return !__builtin_mul_overflow(n, kIntPowers[to - from], &n);
}

bool bothDecimals(sqlite3_context *ctx, sqlite3_value **a, numtext::Decimal &x, numtext::Decimal &y)
{
    return getDecimal(ctx, a[0], x) && getDecimal(ctx, a[1], y);
}

// Date arithmetic for + and - when an argument is a date; false when none is.
bool dateArithmetic(sqlite3_context *ctx, sqlite3_value **a, bool subtract)
{
    const bool left = isDate(a[0]), right = isDate(a[1]);
    if (!left && !right)
        return false;
    if (subtract && left && right) {
        // Whole seconds, so that an hour is exactly 3600 / 86400.
        resultDayFraction(ctx, qint64(std::round((sqlite3_value_double(a[0]) - sqlite3_value_double(a[1])) * 86400.0)));
        return true;
    }
    double days = 0;
    if (getDouble(ctx, a[left ? 1 : 0], days)) {
        const double julian = sqlite3_value_double(a[left ? 0 : 1]);
        resultJulian(ctx, subtract ? julian - days : julian + days);
    }
    return true;
}

void addOrSubtract(sqlite3_context *ctx, sqlite3_value **a, bool subtract)
{
    qint64 x = 0, y = 0;
    int sx = 0, sy = 0;
    if (scaledOf(a[0], x, sx) && scaledOf(a[1], y, sy)) {
        if (sqlite3_value_subtype(a[0]) != kDateSubtype && sqlite3_value_subtype(a[1]) != kDateSubtype) {
            const int scale = std::max(sx, sy);
            qint64 r = 0;
            if (rescale(x, sx, scale) && rescale(y, sy, scale) &&
                !(subtract ? __builtin_sub_overflow(x, y, &r) : __builtin_add_overflow(x, y, &r)) &&
                resultScaled(ctx, r, scale))
                return;
        }
    }
    if (dateArithmetic(ctx, a, subtract))
        return;
    numtext::Decimal p, q;
    if (bothDecimals(ctx, a, p, q))
        resultDecimal(ctx, subtract ? decimal::subtract(p, q) : decimal::add(p, q));
}

void addFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    addOrSubtract(ctx, a, false);
}

void subtractFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    addOrSubtract(ctx, a, true);
}

void multiplyFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 x = 0, y = 0, r = 0;
    int sx = 0, sy = 0;
    if (scaledOf(a[0], x, sx) && scaledOf(a[1], y, sy) && !__builtin_mul_overflow(x, y, &r) &&
        resultScaled(ctx, r, sx + sy))
        return;
    numtext::Decimal p, q;
    if (bothDecimals(ctx, a, p, q))
        resultDecimal(ctx, decimal::multiply(p, q));
}

void divisorIsZero(sqlite3_context *ctx)
{
    resultError(ctx, QStringLiteral("ORA-01476: divisor is equal to zero"));
}

// The "/" operator: never integer division (1 / 3 is not 0), and a zero
// divisor is Oracle's error rather than SQLite's NULL.
void divideFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 x = 0, y = 0;
    int sx = 0, sy = 0;
    if (scaledOf(a[0], x, sx) && scaledOf(a[1], y, sy)) {
        if (y == 0) {
            divisorIsZero(ctx);
            return;
        }
        // A quotient that ends within a few places (7 / 4 = 1.75) stays in integers.
        for (int k = 0; k <= 6 && y != -1; ++k) {
            qint64 m = x;
            if (!rescale(m, 0, k))
                break;
            if (m % y == 0 && resultScaled(ctx, m / y, sx - sy + k))
                return;
        }
    }
    numtext::Decimal p, q, r;
    if (!bothDecimals(ctx, a, p, q))
        return;
    if (!decimal::divide(p, q, r))
        divisorIsZero(ctx);
    else
        resultDecimal(ctx, r);
}

// MOD(m, n) = m - n * TRUNC(m / n); MOD(m, 0) = m.
void modFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 x = 0, y = 0;
    int sx = 0, sy = 0;
    if (scaledOf(a[0], x, sx) && scaledOf(a[1], y, sy)) {
        const int scale = std::max(sx, sy);
        if (rescale(x, sx, scale) && rescale(y, sy, scale) &&
            resultScaled(ctx, y == 0 ? x : (y == -1 ? 0 : x % y), scale))
            return;
    }
    numtext::Decimal p, q;
    if (bothDecimals(ctx, a, p, q))
        resultDecimal(ctx, decimal::modulo(p, q));
}

void negateFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int type = sqlite3_value_type(a[0]);
    if (type == SQLITE_INTEGER && sqlite3_value_int64(a[0]) != std::numeric_limits<qint64>::min()) {
        sqlite3_result_int64(ctx, -sqlite3_value_int64(a[0]));
        return;
    }
    if (type == SQLITE_FLOAT) {
        sqlite3_result_double(ctx, -sqlite3_value_double(a[0]));
        return;
    }
    numtext::Decimal d;
    if (!getDecimal(ctx, a[0], d))
        return;
    d.negative = !d.negative && !d.isZero();
    resultDecimal(ctx, d);
}

void compareFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    int result = 0;
    if (compareAs(ctx, a[0], a[1], true, &result))
        sqlite3_result_int(ctx, result);
}

// A sort key that orders every number exactly, whatever its storage form
// (SQLite would sort every TEXT after every INTEGER and REAL): a BLOB whose
// bytes compare as the numbers do. Zero is 0x80; a positive number is 0x81,
// its power of ten biased to two bytes, then its digits; a negative number is
// 0x7F, then the same with every byte complemented and 0xFF after the digits
// (so that -0.5 sorts after -0.50001).
void keyFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    numtext::Decimal d;
    qint64 n = 0;
    int scale = 0;
    if (scaledOf(a[0], n, scale))
        d = decimal::fromScaled(n, scale);
    else if (!getDecimal(ctx, a[0], d))
        return;
    QByteArray key;
    if (d.isZero()) {
        key.append(char(0x80));
    } else {
        const quint16 power = quint16(d.magnitude() + 0x8000);
        const QByteArray digits = d.digits.toLatin1();
        key.reserve(digits.size() + 4);
        key.append(char(0x81));
        key.append(char(power >> 8));
        key.append(char(power & 0xFF));
        key.append(digits);
        if (d.negative) {
            for (char &c : key)
                c = char(~c);
            key.append(char(0xFF));
        }
    }
    sqlite3_result_blob(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

const Entry kExact[] = {
    {"num_add", 2, 2, addFn, true, NullArgs::Any},      {"num_sub", 2, 2, subtractFn, true, NullArgs::Any},
    {"num_mul", 2, 2, multiplyFn, true, NullArgs::Any}, {"divide", 2, 2, divideFn, true, NullArgs::Any},
    {"mod", 2, 2, modFn, true, NullArgs::Any},          {"num_neg", 1, 1, negateFn, true, NullArgs::Any},
    {"num_cmp", 2, 2, compareFn, true, NullArgs::Any},  {"num_key", 1, 1, keyFn, true, NullArgs::Any},
};

} // namespace

bool registerExactNumberFunctions(sqlite3 *db, FunctionContext *context, QString *error)
{
    return registerEntries(db, context, kExact, std::size(kExact), error);
}

} // namespace veld::engine::fn
