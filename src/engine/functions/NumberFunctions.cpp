// Numeric functions. Rounding works on the decimal text of the value, so
// ROUND(2.675, 2) is 2.68 as in Oracle, not the binary double's 2.67.

#include "engine/functions/DecimalArithmetic.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/NumberFormat.h"

#include <cmath>

namespace veld::engine::fn
{
namespace
{

// Decimals hold digits scaled by 10^exponent. drop counts the digits below the scale. For example,
// 123.456 (digits "123456", exponent -3) at scale 1 drops 2, giving "1234" with exponent -1, which
// is 123.4. At scale -2, 1234 drops 2, giving 1200.
numtext::Decimal truncToScale(numtext::Decimal d, int scale)
{
    // Drop the digits below 10^-scale.
    const int drop = -scale - d.exponent;
    if (d.isZero() || drop <= 0)
        return d;
    // All digits fall below the scale, as with 0.004 at scale 2, so the result is zero.
    if (drop >= d.digits.size())
        return numtext::Decimal{};
    d.digits.chop(drop);
    d.exponent += drop;
    // Trailing zeros left by the cut move into the exponent.
    while (d.digits.endsWith(QLatin1Char('0'))) {
        d.digits.chop(1);
        ++d.exponent;
    }
    return d;
}

bool scaleArg(sqlite3_context *ctx, int n, sqlite3_value **a, int *scale)
{
    *scale = 0;
    // With only one argument the scale is 0.
    if (n < 2)
        return true;
    qint64 s = 0;
    if (!getInteger(ctx, a[1], s))
        return false;
    *scale = int(std::clamp<qint64>(s, -130, 130));
    return true;
}

// A text second argument that is not a number names a date unit.
bool dateForm(sqlite3_value **a, int n)
{
    if (isDate(a[0]))
        return true;
    // A second argument that parses as a number, such as '2', keeps the number path.
    if (n < 2 || sqlite3_value_type(a[1]) != SQLITE_TEXT)
        return false;
    numtext::Decimal d;
    return !numtext::parse(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(a[1]))).trimmed(), d);
}

// ROUND and TRUNC: dates by their format, numbers to a scale (0 by default).
void scaleNumber(sqlite3_context *ctx, int n, sqlite3_value **a,
                 void (*dateFn)(sqlite3_context *, int, sqlite3_value **),
                 numtext::Decimal (*toScale)(const numtext::Decimal &, int))
{
    // Dates, and numbers given a unit text, go to the date routine with every argument.
    if (dateForm(a, n)) {
        dateFn(ctx, n, a);
        return;
    }
    numtext::Decimal d;
    int scale = 0;
    if (!getDecimal(ctx, a[0], d) || !scaleArg(ctx, n, a, &scale))
        return;
    resultDecimal(ctx, toScale(d, scale));
}

void roundNumber(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    scaleNumber(ctx, n, a, roundDate, numtext::roundToScale);
}

void truncNumber(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    // The lambda adapts truncToScale, which takes its Decimal by value, to the function-pointer
    // type.
    scaleNumber(ctx, n, a, truncDate, [](const numtext::Decimal &d, int scale) { return truncToScale(d, scale); });
}

void absFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    numtext::Decimal d;
    if (!getDecimal(ctx, a[0], d))
        return;
    d.negative = false;
    resultDecimal(ctx, d);
}

void ceilFloor(sqlite3_context *ctx, sqlite3_value **a, bool ceil)
{
    numtext::Decimal d;
    if (!getDecimal(ctx, a[0], d))
        return;
    const numtext::Decimal t = truncToScale(d, 0);
    // Truncation toward zero is already the answer when it is exact, or when it moved the value
    // the way wanted. For example, CEIL(-2.5) is -2. Otherwise one step of ±1 is added: CEIL(2.5)
    // = 2 + 1 = 3, and FLOOR(-2.5) = -2 - 1 = -3.
    if (numtext::compare(t, d) == 0 || d.negative == ceil) {
        resultDecimal(ctx, t);
        return;
    }
    numtext::Decimal one;
    one.digits = QStringLiteral("1");
    one.negative = !ceil;
    resultDecimal(ctx, decimal::add(t, one));
}

void ceilFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    ceilFloor(ctx, a, true);
}

void floorFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    ceilFloor(ctx, a, false);
}

// The two arguments of a division as numbers; ORA-01476 when the divisor (the
// second) is zero.
bool divisionArgs(sqlite3_context *ctx, sqlite3_value **a, double &m, double &d)
{
    if (!getDouble(ctx, a[0], m) || !getDouble(ctx, a[1], d))
        return false;
    if (d != 0)
        return true;
    resultError(ctx, QStringLiteral("ORA-01476: divisor is equal to zero"));
    return false;
}

// A function of one number, with ORA-01428 where `outside` its domain.
void unaryFn(sqlite3_context *ctx, sqlite3_value **a, double (*f)(double), bool (*outside)(double))
{
    double x = 0;
    if (!getDouble(ctx, a[0], x))
        return;
    // The domain is checked before f runs, so a bad argument reports ORA-01428 with the argument's
    // text instead of returning NaN.
    if (outside(x)) {
        resultOutOfRange(ctx, text(ctx, a[0]));
        return;
    }
    resultDouble(ctx, f(x));
}

void powerFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    double x = 0, y = 0;
    if (!getDouble(ctx, a[0], x) || !getDouble(ctx, a[1], y))
        return;
    // A negative base needs a whole exponent; for example, POWER(-8, 1/3) is rejected.
    if (x < 0 && y != std::trunc(y)) {
        resultOutOfRange(ctx, text(ctx, a[0]));
        return;
    }
    resultDouble(ctx, std::pow(x, y));
}

void sqrtFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    unaryFn(
        ctx, a, [](double x) { return std::sqrt(x); }, [](double x) { return x < 0; });
}

void signFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    numtext::Decimal d;
    if (!getDecimal(ctx, a[0], d))
        return;
    sqlite3_result_int(ctx, d.isZero() ? 0 : (d.negative ? -1 : 1));
}

void toNumber(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    // A number given without a format is returned unchanged. Otherwise its text is parsed, and a
    // NULL format counts as no format.
    if ((t == SQLITE_INTEGER || t == SQLITE_FLOAT) && n < 2) {
        sqlite3_result_value(ctx, a[0]);
        return;
    }
    QString plain, error;
    if (!parseOracleNumber(text(ctx, a[0]), n > 1 && !isNull(a[1]) ? text(ctx, a[1]) : QString(), &plain, &error)) {
        resultError(ctx, error);
        return;
    }
    numtext::Decimal d;
    numtext::parse(plain, d);
    // The plain text has already been checked, so only the size of the number can fail here.
    if (d.overflow) {
        resultError(ctx, QStringLiteral("ORA-01426: numeric overflow"));
        return;
    }
    resultDecimal(ctx, d);
}

void bitand_(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 x = 0, y = 0;
    if (!getInteger(ctx, a[0], x) || !getInteger(ctx, a[1], y))
        return;
    // Both operands are read as 64-bit integers.
    sqlite3_result_int64(ctx, x & y);
}

// LN, EXP, LOG(base, n): ORA-01428 outside the domain, as Oracle reports it.
void lnFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    unaryFn(
        ctx, a, [](double x) { return std::log(x); }, [](double x) { return x <= 0; });
}

void expFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    unaryFn(
        ctx, a, [](double x) { return std::exp(x); }, [](double) { return false; });
}

void logFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    double base = 0, x = 0;
    if (!getDouble(ctx, a[0], base) || !getDouble(ctx, a[1], x))
        return;
    // The error quotes the number argument when it is not positive; otherwise it quotes the base.
    if (base <= 0 || base == 1 || x <= 0) {
        resultOutOfRange(ctx, text(ctx, x <= 0 ? a[1] : a[0]));
        return;
    }
    resultDouble(ctx, std::log(x) / std::log(base));
}

// REMAINDER(m, n) = m - n * ROUND(m / n), the quotient rounded half to even.
void remainderFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    double m = 0, d = 0;
    // std::remainder rounds the quotient half to even. For example, REMAINDER(5, 2) is 5 - 2*2 =
    // 1, and REMAINDER(7, 2) is 7 - 2*4 = -1.
    if (divisionArgs(ctx, a, m, d))
        resultDouble(ctx, std::remainder(m, d));
}

// round and trunc accept one or two arguments; the second decides between the date and number
// paths in scaleNumber.
const Entry kNumber[] = {
    {"abs", 1, 1, absFn, true, NullArgs::First},
    {"ceil", 1, 1, ceilFn, true, NullArgs::First},
    {"floor", 1, 1, floorFn, true, NullArgs::First},
    {"round", 1, 2, roundNumber, false, NullArgs::Any},
    {"trunc", 1, 2, truncNumber, false, NullArgs::Any},
    {"power", 2, 2, powerFn, true, NullArgs::Any},
    {"sqrt", 1, 1, sqrtFn, true, NullArgs::First},
    {"sign", 1, 1, signFn, true, NullArgs::First},
    {"to_number", 1, 3, toNumber, true, NullArgs::First},
    {"bitand", 2, 2, bitand_, true, NullArgs::Any},
    {"ln", 1, 1, lnFn, true, NullArgs::First},
    {"exp", 1, 1, expFn, true, NullArgs::First},
    {"log", 2, 2, logFn, true, NullArgs::Any},
    {"remainder", 2, 2, remainderFn, true, NullArgs::Any},
};

} // namespace

bool registerNumberFunctions(sqlite3 *db, FunctionContext *context, QString *error)
{
    // Every row of kNumber is registered in a single call.
    return registerEntries(db, context, kNumber, std::size(kNumber), error);
}

} // namespace veld::engine::fn
