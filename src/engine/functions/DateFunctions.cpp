// Date functions and the conversions between dates, numbers and text.

#include "engine/functions/FunctionSupport.h"
#include "engine/functions/NumberFormat.h"

#include <QHash>

#include <cmath>

namespace veld::engine::fn
{
namespace
{

// Falls back to a default-built FunctionContext when the call carries none, so the wall clock is
// still read.
QDateTime clockNow(sqlite3_context *ctx)
{
    const FunctionContext *c = context(ctx);
    return wallClockNow(c ? *c : FunctionContext());
}

QString nlsDateFormat(sqlite3_context *ctx)
{
    const FunctionContext *c = context(ctx);
    // Without a context the default model is RR-MM-DD.
    return c ? c->nlsDateFormat : QStringLiteral("RR-MM-DD");
}

// NLS_DATE_LANGUAGE given as the third argument of TO_CHAR / TO_DATE.
DateLanguage languageWith(sqlite3_context *ctx, int n, sqlite3_value **a, int index)
{
    // Starts from the session's language and territory; only the language is replaced, and only
    // when the third argument names NLS_DATE_LANGUAGE, searched for without regard to case.
    DateLanguage nls = language(ctx);
    if (n > index && !isNull(a[index])) {
        const QString params = text(ctx, a[index]);
        const qsizetype at = params.indexOf(QLatin1String("NLS_DATE_LANGUAGE"), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            // Skips the 17 characters of "NLS_DATE_LANGUAGE", then an optional '=' with the spaces
            // around it.
            QString value = params.mid(at + 17).trimmed();
            if (value.startsWith(QLatin1Char('=')))
                value = value.mid(1).trimmed();
            // Keeps only the first space-separated word and drops single and double quotes, so
            // "NLS_DATE_LANGUAGE = 'AMERICAN'" gives AMERICAN.
            value = value.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
            nls.language = value;
        }
    }
    return nls;
}

// A format made of number elements only is a number format.
bool isNumberFormat(const QString &format)
{
    // The multi-letter number elements are stripped first so that their letters don't fail the
    // character test: "FM999,990.00" leaves only characters from the set and counts as a number
    // format, while "YYYY-MM-DD" fails on Y.
    QString f = format.toUpper();
    f.remove(QLatin1String("FM"));
    f.remove(QLatin1String("EEEE"));
    f.remove(QLatin1String("MI"));
    f.remove(QLatin1String("PR"));
    for (const QChar c : f)
        if (!QStringLiteral("90,.GD$LSXB").contains(c))
            return false;
    // A format that is empty after stripping, such as "FM", is not a number format, so TO_CHAR
    // reads it as a date format.
    return !f.isEmpty();
}

void toCharDate(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    QDateTime d;
    // Fractional seconds of a TIMESTAMP, in nanoseconds.
    int fraction = 0;
    // A REAL is taken as a Julian day, so a TIMESTAMP keeps its fractional seconds for FF; other
    // storage goes through getDate, and its failure ends the call.
    if (sqlite3_value_type(a[0]) == SQLITE_FLOAT)
        d = dateTimeFromJulian(sqlite3_value_double(a[0]), &fraction);
    else if (!getDate(ctx, a[0], d))
        return;
    if (n > 1) {
        std::unique_ptr<DateFormatModel> owned;
        // owned keeps alive a model compiled for this call; a null model ends the call with no
        // result set here.
        const DateFormatModel *model = dateFormatArg(ctx, a, 1, owned);
        if (model)
            resultText(ctx, model->format(d, languageWith(ctx, n, a, 2), fraction));
        return;
    }
    QString out, error;
    // With no format argument the session NLS_DATE_FORMAT and language apply, and a bad model
    // becomes an SQL error.
    if (!formatOracleDate(d, nlsDateFormat(ctx), language(ctx), &out, &error, fraction)) {
        resultError(ctx, error);
        return;
    }
    resultText(ctx, out);
}

void toCharNumber(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    numtext::Decimal d;
    if (!getDecimal(ctx, a[0], d))
        return;
    const QString plain = numtext::format(d);
    if (n < 2) {
        resultText(ctx, oracleNumberText(plain));
        return;
    }
    QString out, error;
    if (!formatOracleNumber(plain, text(ctx, a[1]), &out, &error)) {
        resultError(ctx, error);
        return;
    }
    resultText(ctx, out);
}

// TO_CHAR(value [, format [, nls]]): text passes through; dates (by subtype or
// a date format) and numbers take their own models.
void toChar(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    // Text with no format is returned unchanged, and so is any BLOB whatever the format.
    if (t == SQLITE_TEXT && n < 2) {
        sqlite3_result_value(ctx, a[0]);
        return;
    }
    if (t == SQLITE_BLOB) {
        sqlite3_result_value(ctx, a[0]);
        return;
    }
    // A value with the date subtype is always formatted as a date; otherwise any format not made
    // of number elements alone makes the value a date.
    const bool date = isDate(a[0]) || (n > 1 && !isNumberFormat(text(ctx, a[1])));
    if (date)
        toCharDate(ctx, n, a);
    else
        toCharNumber(ctx, n, a);
}

void toDate(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    // A REAL already marked as a date passes on as its Julian day without being read as text.
    if (t == SQLITE_FLOAT && isDate(a[0])) {
        resultJulian(ctx, sqlite3_value_double(a[0]));
        return;
    }
    QDateTime d;
    QString error;
    if (!parseOracleDate(text(ctx, a[0]), n > 1 ? text(ctx, a[1]) : nlsDateFormat(ctx), languageWith(ctx, n, a, 2),
                         clockNow(ctx), &d, &error)) {
        resultError(ctx, error);
        return;
    }
    resultDate(ctx, d);
}

// TO_TIMESTAMP(text [, format [, nls]]): like TO_DATE, keeping the
// fractional seconds (to what a REAL Julian day holds, about 10 microseconds).
void toTimestamp(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    // A value already marked as a date keeps its stored Julian day, fraction included, and stays
    // marked.
    if ((t == SQLITE_FLOAT || t == SQLITE_INTEGER) && isDate(a[0])) {
        sqlite3_result_double(ctx, sqlite3_value_double(a[0]));
        sqlite3_result_subtype(ctx, kDateSubtype);
        return;
    }
    // Without a format, NLS_DATE_FORMAT is extended so that time and FF can be read: "RR-MM-DD"
    // becomes "RR-MM-DD HH24:MI:SSXFF", while a model that already holds HH gets only "XFF".
    QString format = n > 1 ? text(ctx, a[1]) : nlsDateFormat(ctx);
    // Without a format: NLS_DATE_FORMAT, completed with the time and its fraction.
    if (n < 2 && !format.contains(QLatin1String("FF"), Qt::CaseInsensitive))
        format += format.contains(QLatin1String("HH"), Qt::CaseInsensitive) ? QStringLiteral("XFF")
                                                                            : QStringLiteral(" HH24:MI:SSXFF");
    QDateTime d;
    QString error;
    int fraction = 0;
    if (!parseOracleDate(text(ctx, a[0]), format, languageWith(ctx, n, a, 2), clockNow(ctx), &d, &error, &fraction)) {
        resultError(ctx, error);
        return;
    }
    // The fraction is added in days: 500000000 ns is 0.5 s, and 0.5 / 86400 ≈ 0.0000058 days on
    // top of the whole-second Julian day.
    sqlite3_result_double(ctx, julianFromDateTime(d) + fraction / 1e9 / 86400.0);
    sqlite3_result_subtype(ctx, kDateSubtype);
}

// Marks a stored DATE as a date for the functions that take either.
void asDate(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QDateTime d;
    if (!getDate(ctx, a[0], d))
        return;
    // Text is parsed and stored as a DATE; a number keeps its stored Julian value rather than
    // being rebuilt from the parsed clock reading.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT)
        resultDate(ctx, d);
    else
        resultJulian(ctx, sqlite3_value_double(a[0]));
}

QDateTime addMonthsTo(const QDateTime &d, qint64 months)
{
    const QDate date = d.date();
    // A month end stays a month end: 2024-02-29 plus one month is 2024-03-31, and 2024-01-31 plus
    // one month is 2024-02-29.
    const bool lastDay = date.day() == date.daysInMonth();
    // The months are added to day 1, and the day is chosen after that, clamped to the target
    // month: 2024-01-30 plus one month is 2024-02-29. The time of day is kept.
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(int(months));
    const int day = lastDay ? first.daysInMonth() : std::min(date.day(), first.daysInMonth());
    return QDateTime(QDate(first.year(), first.month(), day), d.time(), Qt::UTC);
}

void addMonths(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QDateTime d;
    qint64 months = 0;
    if (!getDate(ctx, a[0], d) || !getInteger(ctx, a[1], months))
        return;
    resultDate(ctx, addMonthsTo(d, months));
}

// Whole months when the days of month match or both are month ends; else the
// difference of days (with the time) over 31.
void monthsBetween(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QDateTime x, y;
    if (!getDate(ctx, a[0], x) || !getDate(ctx, a[1], y))
        return;
    const QDate d1 = x.date(), d2 = y.date();
    // The month count uses years and months alone: 2024-03-20 against 2024-01-15 gives 2.
    const qint64 months = qint64(d1.year() - d2.year()) * 12 + (d1.month() - d2.month());
    const bool ends = d1.day() == d1.daysInMonth() && d2.day() == d2.daysInMonth();
    // When the days of month are equal, as with 2024-03-15 against 2024-01-15, the result is
    // exactly 2 and the times of day are ignored.
    if (d1.day() == d2.day() || ends) {
        sqlite3_result_int64(ctx, months);
        return;
    }
    // Only here do the days and times count: for 2024-03-20 against 2024-01-15 the 5 days give 2 +
    // 5 / 31 ≈ 2.1613.
    const double seconds =
        (d1.day() - d2.day()) * 86400.0 + (x.time().msecsSinceStartOfDay() - y.time().msecsSinceStartOfDay()) / 1000.0;
    resultDouble(ctx, double(months) + seconds / 86400.0 / 31.0);
}

void lastDay(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QDateTime d;
    if (!getDate(ctx, a[0], d))
        return;
    const QDate date = d.date();
    resultDate(ctx, QDateTime(QDate(date.year(), date.month(), date.daysInMonth()), d.time(), Qt::UTC));
}

void nextDay(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QDateTime d;
    if (!getDate(ctx, a[0], d))
        return;
    const int target = dayOfWeekFromName(text(ctx, a[1]));
    if (target < 0) {
        resultError(ctx, QStringLiteral("ORA-01846: not a valid day of the week"));
        return;
    }
    // QDate counts Monday as 1 up to Sunday as 7; % 7 makes Sunday 0 to match dayOfWeekFromName.
    const int today = d.date().dayOfWeek() % 7;
    // From Wednesday (3) to Monday (1) is (1 - 3 + 7) % 7 = 5 days. The same weekday gives 0,
    // which becomes 7, so the result is always later. addDays keeps the time of day.
    int ahead = (target - today + 7) % 7;
    if (ahead == 0)
        ahead = 7;
    resultDate(ctx, d.addDays(ahead));
}

void sysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultDate(ctx, clockNow(ctx));
}

void systimestamp(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Unlike SYSDATE, the clock reading is stored directly as a Julian day with the date subtype
    // instead of going through resultDate.
    sqlite3_result_double(ctx, julianFromDateTime(clockNow(ctx)));
    sqlite3_result_subtype(ctx, kDateSubtype);
}

void dateAdd(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QDateTime d;
    double days = 0;
    if (!getDate(ctx, a[0], d) || !getDouble(ctx, a[1], days))
        return;
    // Text is converted to a Julian day, while a stored number is used as it is so its fraction of
    // a second survives; days = 0.5 adds 12 hours.
    const double julian = sqlite3_value_type(a[0]) == SQLITE_TEXT ? julianFromDateTime(d) : sqlite3_value_double(a[0]);
    resultJulian(ctx, julian + days);
}

// Whole seconds between the two, in days: 1 hour is 3600 / 86400, exact to
// NUMBER's digits (so that 24 of them make 1).
void dateDiff(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QDateTime x, y;
    if (!getDate(ctx, a[0], x) || !getDate(ctx, a[1], y))
        return;
    // secsTo gives x minus y, so DATE_DIFF(a, b) is a - b; 6 hours are 21600 seconds, a quarter of
    // a day.
    resultDayFraction(ctx, y.secsTo(x));
}

void dateUnit(sqlite3_context *ctx, int n, sqlite3_value **a, bool round)
{
    QDateTime d, out;
    if (!getDate(ctx, a[0], d))
        return;
    QString error;
    // A missing unit reaches the rounding code as an empty string, which counts as DD.
    const QString unit = n > 1 ? text(ctx, a[1]) : QString();
    const bool ok = round ? roundOracleDate(d, unit, language(ctx), &out, &error)
                          : truncOracleDate(d, unit, language(ctx), &out, &error);
    if (!ok) {
        resultError(ctx, error);
        return;
    }
    resultDate(ctx, out);
}

// EXTRACT(unit FROM value) arrives as ora_extract('YEAR', value); SECOND
// keeps the fraction of a TIMESTAMP.
void extract(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QDateTime d;
    if (!getDate(ctx, a[1], d))
        return;
    const QString unit = text(ctx, a[0]).trimmed().toUpper();
    const QDate date = d.date();
    const QTime time = d.time();
    if (unit == QLatin1String("YEAR"))
        sqlite3_result_int(ctx, date.year());
    else if (unit == QLatin1String("MONTH"))
        sqlite3_result_int(ctx, date.month());
    else if (unit == QLatin1String("DAY"))
        sqlite3_result_int(ctx, date.day());
    else if (unit == QLatin1String("HOUR"))
        sqlite3_result_int(ctx, time.hour());
    else if (unit == QLatin1String("MINUTE"))
        sqlite3_result_int(ctx, time.minute());
    else if (unit == QLatin1String("SECOND")) {
        int nanoseconds = 0;
        // Only a REAL is read again with its nanoseconds; other storage yields whole seconds.
        if (sqlite3_value_type(a[1]) == SQLITE_FLOAT)
            d = dateTimeFromJulian(sqlite3_value_double(a[1]), &nanoseconds);
        const double fraction = nanoseconds / 1e9;
        resultDouble(ctx, d.time().second() + fraction);
    } else
        resultError(ctx, QStringLiteral("ORA-00907: missing right parenthesis"));
}

// NUMTODSINTERVAL(n, 'DAY' | 'HOUR' | 'MINUTE' | 'SECOND'): a day-to-second
// interval, held as a number of days as date arithmetic counts.
void numToDsInterval(sqlite3_context *ctx, int, sqlite3_value **a)
{
    double n = 0;
    if (!getDouble(ctx, a[0], n))
        return;
    const QString unit = text(ctx, a[1]).trimmed().toUpper();
    // The table gives units per day: 36 HOUR is 36 / 24 = 1.5 days. Any other unit gives
    // ORA-01760.
    static const QHash<QString, double> perDay = {{QStringLiteral("DAY"), 1},
                                                  {QStringLiteral("HOUR"), 24},
                                                  {QStringLiteral("MINUTE"), 1440},
                                                  {QStringLiteral("SECOND"), 86400}};
    const auto found = perDay.constFind(unit);
    if (found == perDay.constEnd()) {
        resultError(ctx, QStringLiteral("ORA-01760: illegal argument for function"));
        return;
    }
    resultDouble(ctx, n / *found);
}

// EXTRACT(DAY | HOUR | MINUTE | SECOND FROM interval), the interval a
// number of days; each field carries the interval's sign.
void extractInterval(sqlite3_context *ctx, int, sqlite3_value **a)
{
    double days = 0;
    if (!getDouble(ctx, a[1], days))
        return;
    const QString unit = text(ctx, a[0]).trimmed().toUpper();
    const double sign = days < 0 ? -1 : 1;
    // The magnitude is rounded to whole microseconds before the fields are split, so floating
    // error can't move a field. -1.5 days is 129600 seconds: DAY gives -1 and HOUR gives -(36 %
    // 24) = -12.
    const qint64 micros = qint64(std::llround(std::fabs(days) * 86400e6));
    const qint64 seconds = micros / 1000000;
    if (unit == QLatin1String("DAY"))
        resultDouble(ctx, sign * double(seconds / 86400));
    else if (unit == QLatin1String("HOUR"))
        resultDouble(ctx, sign * double(seconds / 3600 % 24));
    else if (unit == QLatin1String("MINUTE"))
        resultDouble(ctx, sign * double(seconds / 60 % 60));
    else if (unit == QLatin1String("SECOND"))
        resultDouble(ctx, sign * (double(seconds % 60) + double(micros % 1000000) / 1e6));
    else
        resultError(ctx, QStringLiteral("ORA-30076: invalid extract field for extract source"));
}

// Each row gives the SQL name, the least and most argument counts and the handler, with two
// further settings passed on to registerEntries.
const Entry kDate[] = {
    {"to_char", 1, 3, toChar, false, NullArgs::FirstTwo},
    {"to_char_date", 1, 3, toCharDate, false, NullArgs::FirstTwo},
    {"to_date", 1, 3, toDate, false, NullArgs::FirstTwo},
    {"to_timestamp", 1, 3, toTimestamp, false, NullArgs::FirstTwo},
    {"extract", 2, 2, extract, false, NullArgs::Any},
    {"extract_interval", 2, 2, extractInterval, true, NullArgs::Any},
    {"numtodsinterval", 2, 2, numToDsInterval, true, NullArgs::Any},
    {"as_date", 1, 1, asDate, false, NullArgs::First},
    {"add_months", 2, 2, addMonths, false, NullArgs::Any},
    {"months_between", 2, 2, monthsBetween, false, NullArgs::Any},
    {"last_day", 1, 1, lastDay, false, NullArgs::First},
    {"next_day", 2, 2, nextDay, false, NullArgs::Any},
    {"sysdate", 0, 0, sysdate, false, NullArgs::None},
    {"systimestamp", 0, 0, systimestamp, false, NullArgs::None},
    {"date_add", 2, 2, dateAdd, false, NullArgs::Any},
    {"date_diff", 2, 2, dateDiff, false, NullArgs::Any},
    {"round_date", 1, 2, roundDate, false, NullArgs::Any},
    {"trunc_date", 1, 2, truncDate, false, NullArgs::Any},
};

} // namespace

void roundDate(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    dateUnit(ctx, n, a, true);
}

void truncDate(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    dateUnit(ctx, n, a, false);
}

bool registerDateFunctions(sqlite3 *db, FunctionContext *context, QString *error)
{
    // Every row is registered against the same FunctionContext.
    return registerEntries(db, context, kDate, std::size(kDate), error);
}

} // namespace veld::engine::fn
