/*
 * Implements veld_sum, a SUM that works both as an aggregate and as a window function. Each call's
 * Sum lives in SQLite's aggregate context, which is zeroed on first use, so it starts with count
 * 0, an exact integer total and scale 0. Integers add exactly in 64 bits until a fraction, a text
 * number or an overflow arrives. From then on the compensated double total is used, rounded to the
 * most decimal places seen. The inverse step takes out a value that leaves the window frame, and
 * the result is NULL once no counted value remains.
 */
#include "engine/Aggregates.h"

#include "util/NumberText.h"

#include <QString>

#include <sqlite3.h>

#include <cmath>

namespace veld::engine
{
namespace
{

// Powers of ten for scales 0 to 15. decimalPlaces and result only index this table with a scale in
// that range.
constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int kUnknownScale = -1;

struct Sum {
    qint64 count;   // values added (less those taken away)
    qint64 integer; // the exact total while every value is an integer
    bool inexact;   // a fraction, a big value or an overflow came: use `real`
    double real;    // the total as a double (Neumaier's compensated sum)
    double compensation;
    int scale; // the most decimal places a value had; kUnknownScale when beyond 15
};

// The number of decimal places of `v` as its 15-digit form shows it, at least `from`.
int decimalPlaces(double v, int from)
{
    // Example: 2.5 with from 0 fails at s=0 (2.5) and succeeds at s=1 (25), giving 1. Starting at
    // `from` means the scale never shrinks.
    for (int s = from; s <= 15; ++s) {
        const double scaled = v * kPowers[s];
        // Beyond 1e15 the product can no longer show its fraction, so the scale is given up. Once
        // kUnknownScale is set it stays.
        if (std::fabs(scaled) >= 1e15)
            return kUnknownScale;
        if (std::nearbyint(scaled) == scaled)
            return s;
    }
    return kUnknownScale;
}

void addReal(Sum &sum, double v)
{
    const double t = sum.real + v;
    // Neumaier's step: the low-order part lost in t goes into compensation. It is taken from
    // whichever operand has the larger magnitude.
    if (std::fabs(sum.real) >= std::fabs(v))
        sum.compensation += (sum.real - t) + v;
    else
        sum.compensation += (v - t) + sum.real;
    sum.real = t;
}

bool add(sqlite3_context *ctx, Sum &sum, sqlite3_value *value, int sign)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_value_int64(value);
        qint64 total = 0;
        // After inexact is set, the integer total is no longer updated. The double total is always
        // kept, so either result path has its data.
        if (!sum.inexact && !__builtin_add_overflow(sum.integer, sign * v, &total))
            sum.integer = total;
        else
            sum.inexact = true;
        addReal(sum, double(sign * v));
        break;
    }
    case SQLITE_TEXT:
        if (sqlite3_value_bytes(value) == 0)
            return true; // Oracle's empty string is NULL
        [[fallthrough]];
    default: {
        double v = 0;
        if (sqlite3_value_type(value) == SQLITE_FLOAT) {
            v = sqlite3_value_double(value);
        } else {
            numtext::Decimal d;
            const QString text =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value))
                    .trimmed();
            // Text that is not a number fails the query with ORA-01722, and count is left
            // unchanged.
            if (!numtext::parse(text, d)) {
                sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
                return false;
            }
            v = numtext::format(d).toDouble();
        }
        sum.inexact = true;
        if (sum.scale != kUnknownScale)
            sum.scale = decimalPlaces(v, sum.scale);
        addReal(sum, sign * v);
        break;
    }
    }
    // count moves by sign, so an inverse step undoes its step. NULLs and empty texts return
    // earlier and never reach this line.
    sum.count += sign;
    return true;
}

void result(sqlite3_context *ctx, const Sum *sum)
{
    // A null state means no step has run, for example on empty input.
    if (!sum || sum->count <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!sum->inexact) {
        sqlite3_result_int64(ctx, sum->integer);
        return;
    }
    double total = sum->real + sum->compensation;
    // Example: 0.1 + 0.2 gives 0.30000000000000004 with scale 1. Scaled it is 3.0000000000000004,
    // which rounds to 3, and 3 / 10 gives 0.3. Products of 9e15 or more are left unrounded.
    if (sum->scale != kUnknownScale) {
        const double scaled = total * kPowers[sum->scale];
        if (std::fabs(scaled) < 9e15)
            total = std::nearbyint(scaled) / kPowers[sum->scale];
    }
    // Whole totals below 9e15 come back as integers, so 1.5 + 1.5 gives 3 rather than 3.0.
    if (total == std::floor(total) && std::fabs(total) < 9e15)
        sqlite3_result_int64(ctx, qint64(total));
    else
        sqlite3_result_double(ctx, total);
}

Sum *state(sqlite3_context *ctx, bool create)
{
    // Asking with size 0 does not allocate. sumValue therefore gets null when no row was ever
    // stepped.
    return static_cast<Sum *>(sqlite3_aggregate_context(ctx, create ? int(sizeof(Sum)) : 0));
}

void sumStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (Sum *sum = state(ctx, true))
        add(ctx, *sum, a[0], 1);
    else
        sqlite3_result_error_nomem(ctx);
}

void sumInverse(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (Sum *sum = state(ctx, true))
        add(ctx, *sum, a[0], -1);
}

void sumValue(sqlite3_context *ctx)
{
    result(ctx, state(ctx, false));
}

} // namespace

void registerAggregates(sqlite3 *db)
{
    // sumValue serves both as the final value and as the current window value. No application data
    // or destructor is registered.
    sqlite3_create_window_function(db, "veld_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sumStep, sumValue,
                                   sumValue, sumInverse, nullptr);
}

} // namespace veld::engine
