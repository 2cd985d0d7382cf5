/*
 * Converts a value into the storage form of a table column through veld_store, and registers it
 * with other helpers the translated SQL calls. veld_store takes a column index and looks up its
 * ColumnSpec on the Engine passed as user data. It refuses NULL for non-nullable columns, then
 * dispatches by data type. Numbers get a binary fast check or exact decimal rounding, dates become
 * Julian days, and year-month intervals become formatted text. RAW becomes a blob, and everything
 * else becomes length-checked text. julianOf and dateOfJulian convert between QDateTime and the
 * REAL Julian form, anchored at the Unix epoch.
 */
#include "engine/functions/StoreFunctions.h"

#include "engine/session/Engine.h"
#include "engine/functions/DateFormat.h"
#include "engine/functions/DecimalArithmetic.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/YearMonthInterval.h"
#include "startup/DatabaseSession.h"
#include "util/NumberText.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>

namespace veld::engine
{
namespace
{

// Julian day number of 1970-01-01 00:00 UTC.
constexpr double kUnixEpochJulian = 2440587.5;

void error(sqlite3_context *ctx, const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

QString textOf(sqlite3_value *v)
{
    const unsigned char *p = sqlite3_value_text(v);
    // A NULL value gives a null QString.
    return p ? QString::fromUtf8(reinterpret_cast<const char *>(p), sqlite3_value_bytes(v)) : QString();
}

QString numberText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    // Doubles go through 15 significant digits, so 0.1 gives "0.1" rather than its full binary
    // expansion.
    return numtext::normalize(QString::number(sqlite3_value_double(v), 'g', 15));
}

// Binary values that plainly fit a NUMBER(p,s) column are stored without
// going through decimal text: an integer with at most p - s digits, or a
// double whose value scaled by 10^s is a whole number below 10^15 (so that
// its 15-digit view is exactly that number). Returns false when the exact
// decimal path must decide.
bool storeNumberFast(sqlite3_context *ctx, sqlite3_value *v, int type, const ColumnInfo &c)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (c.dataType != QLatin1String("NUMBER"))
        return false;
    const bool constrained = c.precision >= 0 || c.scale != kNoScale;
    const int scale = c.scale == kNoScale ? 0 : c.scale;
    const int precision = c.precision < 0 ? 38 : c.precision;
    if (!constrained)
        return false;
    // With only a scale given, the precision is 38, so precision - scale exceeds 15 unless scale
    // is at least 23, which scale > 15 rejects. Such columns, and negative scales, always take the
    // decimal path.
    if (scale < 0 || precision - scale > 15 || scale > 15)
        return false;
    // NUMBER(5,2) gives a limit of 1000, so integers from -999 to 999 are stored directly and 1000
    // falls through.
    const double limit = kPowers[precision - scale];
    if (type == SQLITE_INTEGER) {
        const qint64 n = sqlite3_value_int64(v);
        if (n <= -qint64(limit) || n >= qint64(limit))
            return false;
        sqlite3_result_int64(ctx, n);
        return true;
    }
    const double d = sqlite3_value_double(v);
    const double scaled = d * kPowers[scale];
    // For NUMBER(5,2), 12.34 scales to 1234, a whole number, and is stored. 12.345 scales to about
    // 1234.5 and goes to the exact path, which rounds it.
    if (!(std::fabs(scaled) < 1e15) || std::nearbyint(scaled) != scaled || std::fabs(d) >= limit)
        return false;
    // A whole double such as 12.0 is stored as INTEGER 12, matching the NUMBER storage form.
    if (d == std::floor(d))
        sqlite3_result_int64(ctx, qint64(d));
    else
        sqlite3_result_double(ctx, scaled / kPowers[scale]);
    return true;
}

void storeNumber(sqlite3_context *ctx, sqlite3_value *v, const ColumnSpec &columnSpec)
{
    numtext::Decimal d;
    int type = sqlite3_value_type(v);
    // An integer into an unconstrained NUMBER needs neither check nor rounding.
    if (type == SQLITE_INTEGER && columnSpec.column.scale == kNoScale && columnSpec.column.precision < 0) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(v));
        return;
    }
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && storeNumberFast(ctx, v, type, columnSpec.column))
        return;
    // Text is trimmed before parsing; binary numbers use their 15-digit text.
    QString text = (type == SQLITE_INTEGER || type == SQLITE_FLOAT) ? numberText(v) : textOf(v).trimmed();
    if (!numtext::parse(text, d)) {
        error(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
    if (d.overflow) {
        error(ctx, QStringLiteral("ORA-01426: numeric overflow"));
        return;
    }
    const ColumnInfo &c = columnSpec.column;
    // BINARY_FLOAT and BINARY_DOUBLE skip the precision rounding and check.
    if (c.dataType.startsWith(QLatin1String("BINARY_"))) {
        // Binary floating point keeps a double, whatever digits came.
        fn::resultDouble(ctx, numtext::format(d).toDouble());
        return;
    }
    d = decimal::toNumberPrecision(d);
    // FLOAT columns reach this point too, but the precision and scale check applies only to
    // NUMBER.
    if (c.dataType == QLatin1String("NUMBER") && (c.precision >= 0 || c.scale != kNoScale)) {
        int scale = c.scale == kNoScale ? 0 : c.scale;
        d = numtext::roundToScale(d, scale);
        int precision = c.precision < 0 ? 38 : c.precision;
        // precision - scale is the number of digits allowed before the point. Rounding comes
        // first, so 99.96 in NUMBER(3,1) is checked as 100.0.
        if (!d.isZero() && d.magnitude() + 1 > precision - scale) {
            error(ctx, QStringLiteral("ORA-01438: value larger than specified precision allowed for this column"));
            return;
        }
    }
    fn::resultDecimal(ctx, d);
}

// Text to a date as Oracle converts it implicitly: with NLS_DATE_FORMAT, or
// in the ISO form (YYYY-MM-DD [HH24:MI:SS]) that clients commonly send.
bool textToDate(Engine *engine, const QString &text, QDateTime *out)
{
    DateLanguage nls;
    nls.language = engine->functionContext().nlsDateLanguage;
    nls.territory = engine->functionContext().nlsTerritory;
    QString error;
    const QDateTime now = wallClockNow(engine->functionContext());
    // The NLS parse's error text is dropped. On failure the ISO form is tried, with the current
    // year deciding two-digit years.
    if (parseOracleDate(text, engine->functionContext().nlsDateFormat, nls, now, out, &error))
        return true;
    return parseDateText(text, now.date().year(), out);
}

void storeDate(sqlite3_context *ctx, sqlite3_value *v, bool keepFraction)
{
    int type = sqlite3_value_type(v);
    double jd = 0;
    // Numbers are taken as Julian day numbers already.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        jd = sqlite3_value_double(v);
    } else {
        QDateTime dt;
        if (!textToDate(static_cast<Engine *>(sqlite3_user_data(ctx)), textOf(v).trimmed(), &dt)) {
            error(ctx, QStringLiteral("ORA-01861: literal does not match format string"));
            return;
        }
        jd = julianOf(dt);
    }
    // A DATE keeps whole seconds: the offset from the epoch is rounded to the nearest second,
    // halves away from zero, and turned back into days. A TIMESTAMP keeps the fraction.
    if (!keepFraction)
        jd = kUnixEpochJulian + std::round((jd - kUnixEpochJulian) * 86400.0) / 86400.0;
    sqlite3_result_double(ctx, jd);
}

void storeText(sqlite3_context *ctx, sqlite3_value *v, const ColumnSpec &columnSpec)
{
    int type = sqlite3_value_type(v);
    const ColumnInfo &column = columnSpec.column;
    // A text within a VARCHAR2's byte limit is stored as it came.
    if (type == SQLITE_TEXT && column.charUsed != QLatin1String("C") &&
        (column.dataType == QLatin1String("VARCHAR2") || column.dataType == QLatin1String("NVARCHAR2")) &&
        sqlite3_value_bytes(v) <= (column.charLength > 0 ? column.charLength : column.length)) {
        sqlite3_result_value(ctx, v);
        return;
    }
    QString text;
    // Numbers become their 15-digit text before the length check.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        text = numberText(v);
    else
        text = textOf(v);
    const ColumnInfo &c = columnSpec.column;
    const bool fixed = c.dataType == QLatin1String("CHAR") || c.dataType == QLatin1String("NCHAR");
    const bool chars = c.charUsed == QLatin1String("C");
    const int limit = c.charLength > 0 ? c.charLength : c.length;
    // A zero limit, and CLOB, NCLOB and LONG, skip the length check.
    if (limit > 0 && c.dataType != QLatin1String("CLOB") && c.dataType != QLatin1String("NCLOB") &&
        c.dataType != QLatin1String("LONG")) {
        // CHAR semantics counts UTF-16 units of the QString and BYTE semantics counts UTF-8 bytes,
        // so "é" counts 1 and 2.
        int actual = chars ? int(text.size()) : int(text.toUtf8().size());
        if (actual > limit) {
            // The column name appears as columnSpec.qualified gives it.
            error(ctx, QStringLiteral("ORA-12899: value too large for column %1 (actual: %2, maximum: %3)")
                           .arg(columnSpec.qualified)
                           .arg(actual)
                           .arg(limit));
            return;
        }
        // CHAR and NCHAR are padded with blanks up to the limit; one blank counts 1 in either
        // unit.
        if (fixed && actual < limit)
            text += QString(limit - actual, u' ');
    }
    QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A year-month interval in the text form of the column's leading precision;
// text written as "y-m" converts as Oracle converts it implicitly.
void storeYearMonth(sqlite3_context *ctx, sqlite3_value *v, int precision)
{
    // Only text is read; every other type reports this message.
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        error(ctx, QStringLiteral("ORA-00932: inconsistent datatypes: expected INTERVAL YEAR TO MONTH got NUMBER"));
        return;
    }
    qint64 months = 0;
    const ym::Read r = ym::parse(textOf(v), &months);
    if (r != ym::Read::Ok) {
        error(ctx, ym::readError(r));
        return;
    }
    // A negative precision means the column gave none, so ym's default applies.
    if (precision < 0)
        precision = ym::kDefaultPrecision;
    if (!ym::fits(months, precision)) {
        error(ctx, ym::precisionText());
        return;
    }
    const QByteArray utf8 = ym::format(months, precision).toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void storeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *engine = static_cast<Engine *>(sqlite3_user_data(ctx));
    // The column is an index the translation wrote; anything else is refused.
    if (sqlite3_value_type(argv[1]) != SQLITE_INTEGER || !engine->hasColumnSpec(sqlite3_value_int64(argv[1]))) {
        error(ctx, QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
        return;
    }
    const ColumnSpec &columnSpec = engine->columnSpec(int(sqlite3_value_int64(argv[1])));
    // A non-zero third argument marks an UPDATE, which only changes the NOT NULL message.
    const bool update = argc > 2 && sqlite3_value_int(argv[2]) != 0;
    sqlite3_value *v = argv[0];
    int type = sqlite3_value_type(v);
    // The empty string counts as NULL, as in Oracle, so it never reaches a column.
    bool isNull = type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
    if (isNull) {
        if (!columnSpec.column.nullable) {
            if (update)
                error(ctx, QStringLiteral("ORA-01407: cannot update (%1) to NULL").arg(columnSpec.qualified));
            else
                error(ctx, QStringLiteral("ORA-01400: cannot insert NULL into (%1)").arg(columnSpec.qualified));
            return;
        }
        sqlite3_result_null(ctx);
        return;
    }
    const QString &t = columnSpec.column.dataType;
    // FLOAT and the BINARY_ types share the number path; any type not named below is stored as
    // text.
    if (t == QLatin1String("NUMBER") || t == QLatin1String("FLOAT") || t.startsWith(QLatin1String("BINARY_"))) {
        storeNumber(ctx, v, columnSpec);
    } else if (t == QLatin1String("DATE")) {
        storeDate(ctx, v, false);
    } else if (t.startsWith(QLatin1String("TIMESTAMP"))) {
        storeDate(ctx, v, true);
    } else if (t.startsWith(QLatin1String("INTERVAL YEAR"))) {
        // For interval columns, the precision field carries the leading year precision.
        storeYearMonth(ctx, v, columnSpec.column.precision);
    } else if (t == QLatin1String("RAW") || t == QLatin1String("BLOB") || t == QLatin1String("LONG RAW")) {
        if (type == SQLITE_BLOB) {
            sqlite3_result_value(ctx, v);
        } else {
            // Values that are not blobs are read as hex text, so '0A0B' becomes two bytes.
            QByteArray bytes = QByteArray::fromHex(textOf(v).toLatin1());
            sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
    } else {
        storeText(ctx, v, columnSpec);
    }
}

void sequenceFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool next)
{
    auto *engine = static_cast<Engine *>(sqlite3_user_data(ctx));
    try {
        // currval when next is false; nextval with two arguments; with four, the statement and
        // reference arguments go to nextValueInRow.
        QString value = !next      ? engine->currentValue(textOf(argv[0]), textOf(argv[1]))
                        : argc < 4 ? engine->nextValue(textOf(argv[0]), textOf(argv[1]))
                                   : engine->nextValueInRow(textOf(argv[0]), textOf(argv[1]),
                                                            sqlite3_value_int64(argv[2]), sqlite3_value_int(argv[3]));
        bool ok = false;
        // Values that fit qint64 are stored as INTEGER; longer ones keep their decimal text.
        qint64 n = value.toLongLong(&ok);
        if (ok) {
            sqlite3_result_int64(ctx, n);
        } else {
            // Beyond 64 bits a value keeps its exact decimal text, as stored numbers do.
            const QByteArray exact = value.toLatin1();
            sqlite3_result_text(ctx, exact.constData(), int(exact.size()), SQLITE_TRANSIENT);
        }
    } catch (const DbError &e) {
        // DbError is caught so that no exception passes back through SQLite's C frames; its text
        // becomes the statement's error.
        error(ctx, e.text());
    }
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

double julianOf(const QDateTime &dt)
{
    // Date and time are relabelled as UTC without conversion, so the QDateTime's own zone is
    // ignored and its wall time is stored.
    QDateTime utc(dt.date(), dt.time(), Qt::UTC);
    // toSecsSinceEpoch drops milliseconds, so they are added separately: 1970-01-02 00:00:00.500
    // gives 2440587.5 + 1 + 0.5/86400.
    return kUnixEpochJulian + double(utc.toSecsSinceEpoch()) / 86400.0 + dt.time().msec() / 86400000.0;
}

QDateTime dateOfJulian(double jd)
{
    // Rounded to whole seconds, so any fraction of a second is lost; the result is in UTC.
    qint64 secs = qint64(std::llround((jd - kUnixEpochJulian) * 86400.0));
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

bool parseDateText(const QString &text, int currentYear, QDateTime *out)
{
    // A year of 1 to 4 digits, then month and day, separated by -, / or .; optional hours and
    // minutes, with optional seconds, follow blanks or T.
    static const QRegularExpression full(
        QStringLiteral("^(\\d{1,4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    QRegularExpressionMatch m = full.match(text);
    if (!m.hasMatch())
        return false;
    int year = m.captured(1).toInt();
    // Only one- or two-digit years go through RR; three or four digits are taken as written.
    if (m.captured(1).size() <= 2) {
        // RR: 00-49 this century, 50-99 the previous one (for years 2000-2049).
        int century = currentYear / 100 * 100;
        int yy = currentYear % 100;
        year += century;
        // With current year 2025, "75" gives 1975 and "30" gives 2030. With 2060, "30" gives 2130
        // and "75" gives 2060's century, 2075.
        if (m.captured(1).toInt() >= 50 && yy < 50)
            year -= 100;
        else if (m.captured(1).toInt() < 50 && yy >= 50)
            year += 100;
    }
    QDate d(year, m.captured(2).toInt(), m.captured(3).toInt());
    // Missing time groups read as 0, so a date alone means midnight.
    QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Out-of-range parts such as month 13 or hour 25 fail here.
    if (!d.isValid() || !t.isValid())
        return false;
    *out = QDateTime(d, t, Qt::UTC);
    return true;
}

void registerStoreFunctions(sqlite3 *db, Engine *engine)
{
    // Free of side effects, so that CHECK conditions may use them with the
    // schema untrusted; the sequence functions are not.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    // Registered once for two and once for three arguments, since each registration has a fixed
    // count.
    sqlite3_create_function_v2(db, "veld_store", 2, flags | SQLITE_DETERMINISTIC | fn::kResultSubtype, engine,
                               storeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "veld_store", 3, flags | SQLITE_DETERMINISTIC | fn::kResultSubtype, engine,
                               storeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "veld_text_date", 1, flags, engine,
        [](sqlite3_context *c, int, sqlite3_value **a) {
            // Values that are not text pass through unchanged, so a number already holding a
            // Julian day stays as it is.
            if (sqlite3_value_type(a[0]) != SQLITE_TEXT) {
                sqlite3_result_value(c, a[0]);
                return;
            }
            QDateTime dt;
            if (!textToDate(static_cast<Engine *>(sqlite3_user_data(c)), textOf(a[0]).trimmed(), &dt)) {
                error(c, QStringLiteral("ORA-01861: literal does not match format string"));
                return;
            }
            // Unlike storeDate, no rounding to the second.
            sqlite3_result_double(c, julianOf(dt));
        },
        nullptr, nullptr, nullptr);
    // veld_raise_if(condition, text): fails the statement with `text` when
    // `condition` holds, else 0.
    sqlite3_create_function_v2(
        db, "veld_raise_if", 2, flags, engine,
        [](sqlite3_context *c, int, sqlite3_value **a) {
            // The condition is read as a number: NULL and zero pass, and any other value raises.
            if (sqlite3_value_type(a[0]) != SQLITE_NULL && sqlite3_value_double(a[0]) != 0) {
                error(c, textOf(a[1]));
                return;
            }
            sqlite3_result_int(c, 0);
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "veld_cast_to_raw", 1, flags | SQLITE_DETERMINISTIC, engine,
        [](sqlite3_context *c, int, sqlite3_value **a) {
            if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
                sqlite3_result_null(c);
                return;
            }
            // sqlite3_value_text is called before sqlite3_value_bytes, so the count is the byte
            // length of the text form; a number becomes the bytes of its text.
            const void *text = sqlite3_value_text(a[0]);
            sqlite3_result_blob(c, text, sqlite3_value_bytes(a[0]), SQLITE_TRANSIENT);
        },
        nullptr, nullptr, nullptr);
    // These registrations lack SQLITE_INNOCUOUS and SQLITE_DETERMINISTIC, so SQLite evaluates each
    // call instead of reusing a result.
    sqlite3_create_function_v2(
        db, "veld_nextval", 2, SQLITE_UTF8, engine,
        [](sqlite3_context *c, int n, sqlite3_value **a) { sequenceFunction(c, n, a, true); }, nullptr, nullptr,
        nullptr);
    // veld_nextval(owner, name, statement, reference): one of several
    // references to the same sequence in one statement.
    sqlite3_create_function_v2(
        db, "veld_nextval", 4, SQLITE_UTF8, engine,
        [](sqlite3_context *c, int n, sqlite3_value **a) { sequenceFunction(c, n, a, true); }, nullptr, nullptr,
        nullptr);
    sqlite3_create_function_v2(
        db, "veld_currval", 2, SQLITE_UTF8, engine,
        [](sqlite3_context *c, int n, sqlite3_value **a) { sequenceFunction(c, n, a, false); }, nullptr, nullptr,
        nullptr);
    sqlite3_create_function_v2(
        db, "veld_current_schema", 0, flags, engine,
        [](sqlite3_context *c, int, sqlite3_value **) {
            resultText(c, static_cast<Engine *>(sqlite3_user_data(c))->currentSchema());
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "veld_user", 0, flags, engine,
        [](sqlite3_context *c, int, sqlite3_value **) {
            resultText(c, static_cast<Engine *>(sqlite3_user_data(c))->user());
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "veld_now", 0, flags, engine,
        [](sqlite3_context *c, int, sqlite3_value **) {
            sqlite3_result_double(c, static_cast<Engine *>(sqlite3_user_data(c))->julianNow());
        },
        nullptr, nullptr, nullptr);
}

} // namespace veld::engine
