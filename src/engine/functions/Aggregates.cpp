#include "engine/functions/Aggregates.h"

#include "util/NumberText.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace veld::engine
{
namespace
{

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
    for (int s = from; s <= 15; ++s) {
        const double scaled = v * kPowers[s];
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
    sum.count += sign;
    return true;
}

void result(sqlite3_context *ctx, const Sum *sum)
{
    if (!sum || sum->count <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!sum->inexact) {
        sqlite3_result_int64(ctx, sum->integer);
        return;
    }
    double total = sum->real + sum->compensation;
    if (sum->scale != kUnknownScale) {
        const double scaled = total * kPowers[sum->scale];
        if (std::fabs(scaled) < 9e15)
            total = std::nearbyint(scaled) / kPowers[sum->scale];
    }
    if (total == std::floor(total) && std::fabs(total) < 9e15)
        sqlite3_result_int64(ctx, qint64(total));
    else
        sqlite3_result_double(ctx, total);
}

Sum *state(sqlite3_context *ctx, bool create)
{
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

// STDDEV, VARIANCE and their _POP / _SAMP forms: Welford's running mean and
// sum of squared deviations over the numbers of the group.
struct Spread {
    qint64 count;
    double mean;
    double squares;
};

enum class SpreadKind { Variance, VarianceSample, VariancePopulation, Deviation, DeviationSample, DeviationPopulation };

template <SpreadKind Kind>
void spreadStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto *s = static_cast<Spread *>(sqlite3_aggregate_context(ctx, int(sizeof(Spread))));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const int type = sqlite3_value_type(a[0]);
    if (type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(a[0]) == 0))
        return;
    const double x = sqlite3_value_double(a[0]);
    ++s->count;
    const double delta = x - s->mean;
    s->mean += delta / double(s->count);
    s->squares += delta * (x - s->mean);
}

template <SpreadKind Kind>
void spreadFinal(sqlite3_context *ctx)
{
    auto *s = static_cast<Spread *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool population = Kind == SpreadKind::VariancePopulation || Kind == SpreadKind::DeviationPopulation;
    const bool sample = Kind == SpreadKind::VarianceSample || Kind == SpreadKind::DeviationSample;
    double variance = 0;
    if (population) {
        variance = s->squares / double(s->count);
    } else if (s->count == 1) {
        // One value: VARIANCE and STDDEV give 0, the _SAMP forms NULL.
        if (sample) {
            sqlite3_result_null(ctx);
            return;
        }
    } else {
        variance = s->squares / double(s->count - 1);
    }
    const bool deviation =
        Kind == SpreadKind::Deviation || Kind == SpreadKind::DeviationSample || Kind == SpreadKind::DeviationPopulation;
    sqlite3_result_double(ctx, deviation ? std::sqrt(variance) : variance);
}

// MEDIAN: the middle value of the group's numbers (the mean of the two middle ones).
struct Median {
    std::vector<double> *values;
};

void medianStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto *m = static_cast<Median *>(sqlite3_aggregate_context(ctx, int(sizeof(Median))));
    if (!m) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const int type = sqlite3_value_type(a[0]);
    if (type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(a[0]) == 0))
        return;
    if (!m->values)
        m->values = new std::vector<double>;
    m->values->push_back(sqlite3_value_double(a[0]));
}

void medianFinal(sqlite3_context *ctx)
{
    auto *m = static_cast<Median *>(sqlite3_aggregate_context(ctx, 0));
    if (!m || !m->values) {
        sqlite3_result_null(ctx);
        return;
    }
    std::unique_ptr<std::vector<double>> values(m->values);
    m->values = nullptr;
    std::sort(values->begin(), values->end());
    const size_t n = values->size();
    const double median = n % 2 ? (*values)[n / 2] : ((*values)[n / 2 - 1] + (*values)[n / 2]) / 2;
    if (median == std::floor(median) && std::fabs(median) < 9e15)
        sqlite3_result_int64(ctx, qint64(median));
    else
        sqlite3_result_double(ctx, median);
}

template <SpreadKind Kind>
void addSpread(sqlite3 *db, const char *name)
{
    sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, spreadStep<Kind>,
                               spreadFinal<Kind>, nullptr);
}

} // namespace

void registerAggregates(sqlite3 *db)
{
    addSpread<SpreadKind::Variance>(db, "ora_variance");
    addSpread<SpreadKind::VarianceSample>(db, "ora_var_samp");
    addSpread<SpreadKind::VariancePopulation>(db, "ora_var_pop");
    addSpread<SpreadKind::Deviation>(db, "ora_stddev");
    addSpread<SpreadKind::DeviationSample>(db, "ora_stddev_samp");
    addSpread<SpreadKind::DeviationPopulation>(db, "ora_stddev_pop");
    sqlite3_create_function_v2(db, "ora_median", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, medianStep,
                               medianFinal, nullptr);
    sqlite3_create_window_function(db, "veld_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sumStep, sumValue,
                                   sumValue, sumInverse, nullptr);
}

} // namespace veld::engine
