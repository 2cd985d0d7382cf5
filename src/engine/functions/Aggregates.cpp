#include "engine/functions/Aggregates.h"

#include "engine/functions/DecimalArithmetic.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/YearMonthInterval.h"
#include "util/NumberText.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace veld::engine
{
namespace
{

// 10^38: a total stays below it in magnitude while it is kept as an integer.
constexpr __int128 kTotalLimit = __int128(10000000000000000000ULL) * __int128(10000000000000000000ULL);

// SQLite aligns aggregate state to 8 bytes only.
typedef __int128 Total __attribute__((aligned(8)));

// SUM and AVG of NUMBER values, exact: the total as an integer at the largest
// decimal scale any value had (0.1 is 1 at scale 1), and as decimal digits
// once a value of more than 15 digits came or the integer would overflow.
struct Sum {
    qint64 count; // values added (less those taken away)
    Total total;  // the total times 10^scale, while `exact` is null
    int scale;
    numtext::Decimal *exact; // owned; freed by the final call
};

numtext::Decimal decimalOf(__int128 total, int scale)
{
    numtext::Decimal d;
    if (total == 0)
        return d;
    const bool negative = total < 0;
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(total) : total;
    QString digits;
    while (magnitude > 0) {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    }
    numtext::parse(digits, d);
    d.negative = negative;
    d.exponent -= scale;
    return d;
}

// Brings the integer total to `scale`; false when it would leave its range.
bool raiseScale(Sum &sum, int scale)
{
    __int128 total = sum.total;
    for (int s = sum.scale; s < scale; ++s) {
        if (total >= kTotalLimit / 10 || total <= -kTotalLimit / 10)
            return false;
        total *= 10;
    }
    sum.total = total;
    sum.scale = scale;
    return true;
}

bool addExactly(Sum &sum, qint64 n, int scale, int sign)
{
    if (sum.exact)
        return false;
    if (scale > sum.scale && !raiseScale(sum, scale))
        return false;
    __int128 value = n;
    for (int s = scale; s < sum.scale; ++s)
        value *= 10;
    const __int128 total = sum.total + sign * value;
    if (total >= kTotalLimit || total <= -kTotalLimit)
        return false;
    sum.total = total;
    return true;
}

bool add(sqlite3_context *ctx, Sum &sum, sqlite3_value *value, int sign)
{
    if (fn::isNull(value))
        return true;
    qint64 n = 0;
    int scale = 0;
    if (!fn::scaledOf(value, n, scale) || !addExactly(sum, n, scale, sign)) {
        numtext::Decimal d;
        if (!fn::getDecimal(ctx, value, d))
            return false;
        if (sign < 0)
            d.negative = !d.negative && !d.isZero();
        if (!sum.exact)
            sum.exact = new numtext::Decimal(decimalOf(sum.total, sum.scale));
        *sum.exact = decimal::add(*sum.exact, d);
    }
    sum.count += sign;
    return true;
}

numtext::Decimal totalOf(const Sum &sum)
{
    return sum.exact ? *sum.exact : decimal::toNumberPrecision(decimalOf(sum.total, sum.scale));
}

void sumResult(sqlite3_context *ctx, const Sum *sum)
{
    if (!sum || sum->count <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!sum->exact && sum->total >= std::numeric_limits<qint64>::min() &&
        sum->total <= std::numeric_limits<qint64>::max() && fn::resultScaled(ctx, qint64(sum->total), sum->scale))
        return;
    fn::resultDecimal(ctx, totalOf(*sum));
}

void avgResult(sqlite3_context *ctx, const Sum *sum)
{
    if (!sum || sum->count <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!sum->exact && sum->total % sum->count == 0 && sum->total / sum->count >= std::numeric_limits<qint64>::min() &&
        sum->total / sum->count <= std::numeric_limits<qint64>::max() &&
        fn::resultScaled(ctx, qint64(sum->total / sum->count), sum->scale))
        return;
    numtext::Decimal quotient;
    decimal::divide(totalOf(*sum), decimal::fromScaled(sum->count, 0), quotient);
    fn::resultDecimal(ctx, quotient);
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
    sumResult(ctx, state(ctx, false));
}

void avgValue(sqlite3_context *ctx)
{
    avgResult(ctx, state(ctx, false));
}

template <void (*Result)(sqlite3_context *, const Sum *)>
void finalValue(sqlite3_context *ctx)
{
    Sum *sum = state(ctx, false);
    Result(ctx, sum);
    if (sum) {
        delete sum->exact;
        sum->exact = nullptr;
    }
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

// MIN and MAX of NUMBER values, compared as numbers whatever their storage
// form (SQLite's own would order every exact text after all INTEGER and REAL
// values), and of year-month intervals, compared as spans of time rather than
// as their text. `Sign` is -1 for MIN, 1 for MAX.
struct Extreme {
    sqlite3_value *best; // owned; freed by the final call
};

bool isNullValue(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

enum class Values { Numbers, YearMonths };

bool compareIntervals(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, int *order)
{
    qint64 x = 0, y = 0;
    auto read = [ctx](sqlite3_value *v, qint64 *months) {
        const ym::Read r = ym::parse(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)), months);
        if (r != ym::Read::Ok)
            fn::resultError(ctx, ym::readError(r));
        return r == ym::Read::Ok;
    };
    if (!read(a, &x) || !read(b, &y))
        return false;
    *order = x < y ? -1 : (x > y ? 1 : 0);
    return true;
}

// Whether `v` goes before `than` in the direction `Sign`; false with an
// error set when a value is not of the kind.
template <int Sign, Values Kind>
bool better(sqlite3_context *ctx, sqlite3_value *v, sqlite3_value *than, bool *ok)
{
    int order = 0;
    *ok = Kind == Values::Numbers ? fn::compareAs(ctx, v, than, true, &order) : compareIntervals(ctx, v, than, &order);
    return *ok && order * Sign > 0;
}

template <int Sign, Values Kind>
void extremeStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto *e = static_cast<Extreme *>(sqlite3_aggregate_context(ctx, int(sizeof(Extreme))));
    if (!e) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (isNullValue(a[0]))
        return;
    bool ok = true;
    if (!e->best || better<Sign, Kind>(ctx, a[0], e->best, &ok)) {
        sqlite3_value_free(e->best);
        e->best = sqlite3_value_dup(a[0]);
    }
}

void extremeFinal(sqlite3_context *ctx)
{
    auto *e = static_cast<Extreme *>(sqlite3_aggregate_context(ctx, 0));
    if (!e || !e->best) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_value(ctx, e->best);
    sqlite3_value_free(e->best);
    e->best = nullptr;
}

// The window form: the frame's candidates in arrival order, each better than
// every one before it (a value that a later, better or equal one outlives can
// never be the extreme again), so the front is the extreme and the rows
// leaving the frame leave from the front.
struct ExtremeWindow {
    struct Candidate {
        qint64 row;
        sqlite3_value *value;
    };
    std::deque<Candidate> *candidates; // owned; freed by the final call
    qint64 added;
    qint64 removed;
};

ExtremeWindow *windowState(sqlite3_context *ctx, bool create)
{
    auto *w = static_cast<ExtremeWindow *>(sqlite3_aggregate_context(ctx, create ? int(sizeof(ExtremeWindow)) : 0));
    if (!w && create)
        sqlite3_result_error_nomem(ctx);
    if (w && create && !w->candidates)
        w->candidates = new std::deque<ExtremeWindow::Candidate>;
    return w;
}

template <int Sign, Values Kind>
void extremeWindowStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    ExtremeWindow *w = windowState(ctx, true);
    if (!w)
        return;
    const qint64 row = w->added++;
    if (isNullValue(a[0]))
        return;
    bool ok = true;
    while (!w->candidates->empty() && !better<Sign, Kind>(ctx, w->candidates->back().value, a[0], &ok) && ok) {
        sqlite3_value_free(w->candidates->back().value);
        w->candidates->pop_back();
    }
    if (ok)
        w->candidates->push_back({row, sqlite3_value_dup(a[0])});
}

void extremeWindowInverse(sqlite3_context *ctx, int, sqlite3_value **)
{
    ExtremeWindow *w = windowState(ctx, false);
    if (!w || !w->candidates)
        return;
    const qint64 row = w->removed++;
    if (!w->candidates->empty() && w->candidates->front().row == row) {
        sqlite3_value_free(w->candidates->front().value);
        w->candidates->pop_front();
    }
}

void extremeWindowValue(sqlite3_context *ctx)
{
    ExtremeWindow *w = windowState(ctx, false);
    if (!w || !w->candidates || w->candidates->empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, w->candidates->front().value);
}

void extremeWindowFinal(sqlite3_context *ctx)
{
    extremeWindowValue(ctx);
    ExtremeWindow *w = windowState(ctx, false);
    if (!w || !w->candidates)
        return;
    for (const ExtremeWindow::Candidate &c : *w->candidates)
        sqlite3_value_free(c.value);
    delete w->candidates;
    w->candidates = nullptr;
}

// MIN and MAX as `min` and `max`, and as `min`_over and `max`_over for windows.
template <Values Kind>
void addExtremes(sqlite3 *db, const char *min, const char *max)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | fn::kResultSubtype;
    sqlite3_create_function_v2(db, min, 1, flags, nullptr, nullptr, extremeStep<-1, Kind>, extremeFinal, nullptr);
    sqlite3_create_function_v2(db, max, 1, flags, nullptr, nullptr, extremeStep<1, Kind>, extremeFinal, nullptr);
    sqlite3_create_window_function(db, (QByteArray(min) + "_over").constData(), 1, flags, nullptr,
                                   extremeWindowStep<-1, Kind>, extremeWindowFinal, extremeWindowValue,
                                   extremeWindowInverse, nullptr);
    sqlite3_create_window_function(db, (QByteArray(max) + "_over").constData(), 1, flags, nullptr,
                                   extremeWindowStep<1, Kind>, extremeWindowFinal, extremeWindowValue,
                                   extremeWindowInverse, nullptr);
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
    addExtremes<Values::Numbers>(db, "veld_num_min", "veld_num_max");
    addExtremes<Values::YearMonths>(db, "veld_ym_min", "veld_ym_max");
    sqlite3_create_window_function(db, "veld_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | fn::kResultSubtype, nullptr,
                                   sumStep, finalValue<sumResult>, sumValue, sumInverse, nullptr);
    sqlite3_create_window_function(db, "veld_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | fn::kResultSubtype, nullptr,
                                   sumStep, finalValue<avgResult>, avgValue, sumInverse, nullptr);
}

} // namespace veld::engine
