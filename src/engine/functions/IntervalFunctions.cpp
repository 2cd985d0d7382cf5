// Year-month intervals (see YearMonthInterval.h for their storage form):
//   ora_numtoyminterval(n, 'YEAR' | 'MONTH'), ora_to_yminterval(text),
//   ora_ym_cast(value, precision),
//   ora_ym_add(a, b), ora_ym_sub(a, b), ora_ym_mul(interval, n),
//   ora_num_mul_ym(n, interval), ora_ym_div(interval, n), ora_ym_neg(interval),
//   ora_ym_cmp(a, b) (-1, 0 or 1),
//   ora_ym_key(interval) (its months, to sort by),
//   ora_ym_greatest(a, ...), ora_ym_least(a, ...) (GREATEST and LEAST of
//   intervals: by their span, not their text),
//   ora_date_add_ym(date, interval), ora_date_sub_ym(date, interval),
//   ora_ym_add_date(interval, date), ora_extract_ym('YEAR' | 'MONTH', interval),
//   ora_ym_plus(a, b), ora_ym_minus(a, b) (an interval and a date or an
//   interval, told apart per row).
// A date moved by whole months keeps its day of month and time; a day the
// target month lacks is ORA-01839 (unlike ADD_MONTHS, which goes to the
// month's end).

#include "engine/functions/FunctionSupport.h"
#include "engine/functions/YearMonthInterval.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace veld::engine
{
namespace ym
{

namespace
{

// Years of more than 18 digits would not fit the months in 64 bits.
constexpr int kMaxYearDigits = 17;

Read fromParts(bool negative, const QString &years, const QString &months, qint64 *out)
{
    if (years.size() > kMaxYearDigits || months.size() > 2)
        return Read::Invalid;
    const qint64 m = months.isEmpty() ? 0 : months.toLongLong();
    if (m > 11)
        return Read::BadMonth;
    const qint64 total = years.toLongLong() * 12 + m;
    *out = negative ? -total : total;
    return Read::Ok;
}

} // namespace

Read parse(const QString &text, qint64 *months)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([+-]?)\\s*(\\d+)-(\\d+)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return Read::Invalid;
    return fromParts(m.captured(1) == QLatin1String("-"), m.captured(2), m.captured(3), months);
}

Read parseAny(const QString &text, qint64 *months)
{
    const Read plain = parse(text, months);
    if (plain != Read::Invalid)
        return plain;
    // ISO 8601: the months of a duration may pass 11 ("P18M").
    static const QRegularExpression iso(QStringLiteral("^\\s*(-?)P(?:(\\d+)Y)?(?:(\\d+)M)?\\s*$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()) ||
        m.captured(2).size() > kMaxYearDigits || m.captured(3).size() > kMaxYearDigits)
        return Read::Invalid;
    const qint64 total = m.captured(2).toLongLong() * 12 + m.captured(3).toLongLong();
    *months = m.captured(1).isEmpty() ? total : -total;
    return Read::Ok;
}

bool fits(qint64 months, int precision)
{
    qint64 limit = 1;
    for (int p = 0; p < precision && p < 18; ++p)
        limit *= 10;
    const qint64 years = months < 0 ? -(months / 12) : months / 12;
    return years < limit;
}

QString format(qint64 months, int precision)
{
    const bool negative = months < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(months) : quint64(months);
    return QStringLiteral("%1%2-%3")
        .arg(QChar(negative ? u'-' : u'+'))
        .arg(magnitude / 12, precision, 10, QLatin1Char('0'))
        .arg(magnitude % 12, 2, 10, QLatin1Char('0'));
}

QString invalidText()
{
    return QStringLiteral("ORA-01867: the interval is invalid");
}

QString badMonthText()
{
    return QStringLiteral("ORA-01843: not a valid month");
}

QString precisionText()
{
    return QStringLiteral("ORA-01873: the leading precision of the interval is too small");
}

QString readError(Read r)
{
    return r == Read::BadMonth ? badMonthText() : invalidText();
}

} // namespace ym

namespace fn
{
namespace
{

bool getInterval(sqlite3_context *ctx, sqlite3_value *v, qint64 &months)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        resultError(ctx, QStringLiteral("ORA-00932: inconsistent datatypes: expected INTERVAL YEAR TO MONTH got %1")
                             .arg(isDate(v) ? QStringLiteral("DATE") : QStringLiteral("NUMBER")));
        return false;
    }
    const ym::Read r = ym::parse(text(ctx, v), &months);
    if (r != ym::Read::Ok) {
        resultError(ctx, ym::readError(r));
        return false;
    }
    return true;
}

void resultInterval(sqlite3_context *ctx, qint64 months)
{
    if (!ym::fits(months, ym::kResultPrecision)) {
        resultError(ctx, ym::precisionText());
        return;
    }
    resultText(ctx, ym::format(months, ym::kResultPrecision));
}

void numToYmInterval(sqlite3_context *ctx, int, sqlite3_value **a)
{
    double n = 0;
    if (!getDouble(ctx, a[0], n))
        return;
    const QString unit = text(ctx, a[1]).trimmed().toUpper();
    if (unit != QLatin1String("YEAR") && unit != QLatin1String("MONTH")) {
        resultError(ctx, QStringLiteral("ORA-01760: illegal argument for function"));
        return;
    }
    const double months = std::round(unit == QLatin1String("YEAR") ? n * 12 : n);
    if (!(std::fabs(months) < 1e18)) {
        resultError(ctx, ym::precisionText());
        return;
    }
    resultInterval(ctx, qint64(months));
}

void toYmInterval(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    const ym::Read r = ym::parseAny(text(ctx, a[0]), &months);
    if (r != ym::Read::Ok) {
        resultError(ctx, ym::readError(r));
        return;
    }
    resultInterval(ctx, months);
}

// CAST(value AS INTERVAL YEAR(p) TO MONTH): an interval or its text, in the
// type's leading precision.
void castFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    qint64 precision = ym::kDefaultPrecision;
    if (!getInterval(ctx, a[0], months) || !getInteger(ctx, a[1], precision))
        return;
    if (!ym::fits(months, int(precision))) {
        resultError(ctx, ym::precisionText());
        return;
    }
    resultText(ctx, ym::format(months, int(precision)));
}

void addOrSubtract(sqlite3_context *ctx, sqlite3_value **a, bool subtract)
{
    qint64 x = 0, y = 0;
    if (getInterval(ctx, a[0], x) && getInterval(ctx, a[1], y))
        resultInterval(ctx, subtract ? x - y : x + y);
}

void addFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    addOrSubtract(ctx, a, false);
}

void subtractFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    addOrSubtract(ctx, a, true);
}

// The interval times `number` (divided by it when `divide`), to the nearest month.
void scale(sqlite3_context *ctx, sqlite3_value *interval, sqlite3_value *number, bool divide = false)
{
    qint64 months = 0;
    double n = 0;
    if (!getInterval(ctx, interval, months) || !getDouble(ctx, number, n))
        return;
    if (divide && n == 0) {
        resultError(ctx, QStringLiteral("ORA-01476: divisor is equal to zero"));
        return;
    }
    const double product = std::round(divide ? double(months) / n : double(months) * n);
    if (!(std::fabs(product) < 1e18)) {
        resultError(ctx, ym::precisionText());
        return;
    }
    resultInterval(ctx, qint64(product));
}

void multiplyFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    scale(ctx, a[0], a[1]);
}

void numberMultiplyFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    scale(ctx, a[1], a[0]);
}

// interval / number; a number divided by an interval has no meaning.
void divideFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    if (sqlite3_value_type(a[1]) == SQLITE_TEXT && ym::parse(text(ctx, a[1]), &months) == ym::Read::Ok) {
        resultError(ctx,
                    QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got INTERVAL YEAR TO MONTH"));
        return;
    }
    scale(ctx, a[0], a[1], true);
}

void negateFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    if (getInterval(ctx, a[0], months))
        resultInterval(ctx, -months);
}

void compareFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 x = 0, y = 0;
    if (getInterval(ctx, a[0], x) && getInterval(ctx, a[1], y))
        sqlite3_result_int(ctx, x < y ? -1 : (x > y ? 1 : 0));
}

// The argument with the longest (sign 1) or shortest (sign -1) span, as it was given.
void extremeFn(sqlite3_context *ctx, int n, sqlite3_value **a, int sign)
{
    int best = 0;
    qint64 bestMonths = 0;
    for (int i = 0; i < n; ++i) {
        qint64 months = 0;
        if (!getInterval(ctx, a[i], months))
            return;
        if (i == 0 || (months - bestMonths) * sign > 0) {
            best = i;
            bestMonths = months;
        }
    }
    resultValue(ctx, a[best]);
}

void greatestFn(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    extremeFn(ctx, n, a, 1);
}

void leastFn(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    extremeFn(ctx, n, a, -1);
}

void keyFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    if (getInterval(ctx, a[0], months))
        sqlite3_result_int64(ctx, months);
}

// The date `d` moved by `months`; the time of day, and a TIMESTAMP's
// fraction of a second, stay as they were.
void moveDate(sqlite3_context *ctx, sqlite3_value *d, qint64 months)
{
    QDateTime value;
    if (!getDate(ctx, d, value))
        return;
    const QDate date = value.date();
    const qint64 target = qint64(date.year()) * 12 + (date.month() - 1) + months;
    const int year = int(std::floor(double(target) / 12));
    const int month = int(target - qint64(year) * 12) + 1;
    const QDate first(year, month, 1);
    if (!first.isValid() || year < -4712 || year > 9999) {
        resultError(ctx, QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
        return;
    }
    if (date.day() > first.daysInMonth()) {
        resultError(ctx, QStringLiteral("ORA-01839: date not valid for month specified"));
        return;
    }
    const QDate moved(year, month, date.day());
    const double days = double(moved.toJulianDay() - date.toJulianDay());
    if (isNumeric(d)) {
        sqlite3_result_double(ctx, sqlite3_value_double(d) + days);
        sqlite3_result_subtype(ctx, kDateSubtype);
    } else {
        resultDate(ctx, QDateTime(moved, value.time(), Qt::UTC));
    }
}

void dateAddFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    if (getInterval(ctx, a[1], months))
        moveDate(ctx, a[0], months);
}

void dateSubtractFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    if (getInterval(ctx, a[1], months))
        moveDate(ctx, a[0], -months);
}

void intervalAddDateFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    if (getInterval(ctx, a[0], months))
        moveDate(ctx, a[1], months);
}

// Whether `v` holds a year-month interval's text (rather than a date).
bool holdsInterval(sqlite3_context *ctx, sqlite3_value *v)
{
    qint64 months = 0;
    return sqlite3_value_type(v) == SQLITE_TEXT && ym::parse(text(ctx, v), &months) == ym::Read::Ok;
}

// a + b and a - b where the translation knew only one operand to be an
// interval: the other is a date or an interval.
void plusFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (holdsInterval(ctx, a[0]) && holdsInterval(ctx, a[1]))
        addOrSubtract(ctx, a, false);
    else if (holdsInterval(ctx, a[0]))
        intervalAddDateFn(ctx, 2, a);
    else
        dateAddFn(ctx, 2, a);
}

void minusFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (holdsInterval(ctx, a[0]))
        addOrSubtract(ctx, a, true);
    else
        dateSubtractFn(ctx, 2, a);
}

// EXTRACT(YEAR | MONTH FROM interval): each field carries the interval's sign.
void extractFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 months = 0;
    if (!getInterval(ctx, a[1], months))
        return;
    const QString unit = text(ctx, a[0]).trimmed().toUpper();
    if (unit == QLatin1String("YEAR"))
        sqlite3_result_int64(ctx, months / 12);
    else if (unit == QLatin1String("MONTH"))
        sqlite3_result_int64(ctx, months % 12);
    else
        resultError(ctx, QStringLiteral("ORA-30076: invalid extract field for extract source"));
}

const Entry kInterval[] = {
    {"numtoyminterval", 2, 2, numToYmInterval, true, NullArgs::Any},
    {"to_yminterval", 1, 1, toYmInterval, true, NullArgs::First},
    {"ym_cast", 2, 2, castFn, true, NullArgs::First},
    {"ym_add", 2, 2, addFn, true, NullArgs::Any},
    {"ym_sub", 2, 2, subtractFn, true, NullArgs::Any},
    {"ym_mul", 2, 2, multiplyFn, true, NullArgs::Any},
    {"num_mul_ym", 2, 2, numberMultiplyFn, true, NullArgs::Any},
    {"ym_div", 2, 2, divideFn, true, NullArgs::Any},
    {"ym_neg", 1, 1, negateFn, true, NullArgs::First},
    {"ym_cmp", 2, 2, compareFn, true, NullArgs::Any},
    {"ym_key", 1, 1, keyFn, true, NullArgs::First},
    {"ym_greatest", 1, -1, greatestFn, true, NullArgs::Any},
    {"ym_least", 1, -1, leastFn, true, NullArgs::Any},
    {"date_add_ym", 2, 2, dateAddFn, false, NullArgs::Any},
    {"date_sub_ym", 2, 2, dateSubtractFn, false, NullArgs::Any},
    {"ym_add_date", 2, 2, intervalAddDateFn, false, NullArgs::Any},
    {"extract_ym", 2, 2, extractFn, true, NullArgs::Any},
    {"ym_plus", 2, 2, plusFn, false, NullArgs::Any},
    {"ym_minus", 2, 2, minusFn, false, NullArgs::Any},
};

} // namespace

bool registerIntervalFunctions(sqlite3 *db, FunctionContext *context, QString *error)
{
    return registerEntries(db, context, kInterval, std::size(kInterval), error);
}

} // namespace fn
} // namespace veld::engine
