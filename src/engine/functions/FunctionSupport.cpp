/*
 * Registers the engine's SQLite functions under an "ora_" prefix and gives them shared helpers for
 * reading arguments and setting results with Oracle's rules. Each registration carries a Binding
 * as SQLite user data; wrappers read its Entry to apply the NULL-argument rule and the least
 * argument count before calling the entry's function. Argument readers turn INTEGER, REAL or TEXT
 * values into decimals, doubles, integers or dates, and result writers pick a single storage form
 * for each number. On bad input they set an ORA- error on the context and return false or null,
 * and the caller then sets nothing more.
 */
#include "engine/functions/FunctionSupport.h"

#include "engine/functions/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veld::engine::fn
{

namespace
{

// The user data of every function registered here; owned by SQLite, which
// deletes it with the function.
struct Binding {
    // Not owned: deleteBinding frees only the Binding, never the context it points to.
    FunctionContext *context;
    const Entry *entry; // null for aggregates
};

// The destructor handed to sqlite3_create_function_v2, so each registration frees its own copy of
// the Binding.
void deleteBinding(void *p)
{
    delete static_cast<Binding *>(p);
}

bool anyNull(int n, sqlite3_value **a)
{
    for (int i = 0; i < n; ++i)
        if (isNull(a[i]))
            return true;
    return false;
}

// How many leading arguments the NULL rule looks at: FirstTwo with one argument given checks just
// that one, and None checks none.
int checkedArgs(NullArgs nulls, int n)
{
    switch (nulls) {
    case NullArgs::None: return 0;
    case NullArgs::First: return std::min(n, 1);
    case NullArgs::FirstTwo: return std::min(n, 2);
    case NullArgs::Any: return n;
    }
    return 0;
}

// Registered in place of an entry's function when NULL arguments decide its result.
void callWithNullCheck(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    // Only registrations made by registerEntries use this wrapper, so the entry is set here; an
    // aggregate's Binding has a null entry and never reaches it.
    const Entry *e = static_cast<Binding *>(sqlite3_user_data(ctx))->entry;
    // With NullArgs::First and the arguments (NULL, 5), one argument is checked and the result is
    // NULL without the entry's function being called.
    if (anyNull(checkedArgs(e->nulls, n), a)) {
        sqlite3_result_null(ctx);
        return;
    }
    e->fn(ctx, n, a);
}

// A function of any number of arguments still needs its least number.
void callVariadic(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const Entry *e = static_cast<Binding *>(sqlite3_user_data(ctx))->entry;
    // Registered with an argument count of -1, so SQLite passes any number of arguments and the
    // minimum has to be checked here.
    if (n < e->minArgs) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return;
    }
    if (e->nulls == NullArgs::None)
        e->fn(ctx, n, a);
    else
        callWithNullCheck(ctx, n, a);
}

bool createFunction(sqlite3 *db, const QByteArray &name, int n, int flags, Binding binding,
                    void (*fn)(sqlite3_context *, int, sqlite3_value **),
                    void (*step)(sqlite3_context *, int, sqlite3_value **), void (*final)(sqlite3_context *),
                    QString *error)
{
    // SQLite deletes the binding also when it refuses the function.
    const int rc = sqlite3_create_function_v2(db, name.constData(), n, flags, new Binding(binding), fn, step, final,
                                              deleteBinding);
    // `error` may be null; it is written only when SQLite refuses the function.
    if (rc != SQLITE_OK && error)
        *error = QStringLiteral("%1: %2").arg(QString::fromUtf8(name), QString::fromUtf8(sqlite3_errmsg(db)));
    return rc == SQLITE_OK;
}

} // namespace

FunctionContext *context(sqlite3_context *ctx)
{
    // Null user data gives a null context, and every caller then falls back to defaults.
    const auto *binding = static_cast<const Binding *>(sqlite3_user_data(ctx));
    return binding ? binding->context : nullptr;
}

DateLanguage language(sqlite3_context *ctx)
{
    DateLanguage nls;
    if (FunctionContext *c = context(ctx)) {
        nls.language = c->nlsDateLanguage;
        nls.territory = c->nlsTerritory;
    }
    return nls;
}

bool isNull(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    // An empty TEXT or a zero-length BLOB counts as NULL, as Oracle treats ''.
    return t == SQLITE_NULL || ((t == SQLITE_TEXT || t == SQLITE_BLOB) && sqlite3_value_bytes(v) == 0);
}

bool isDate(sqlite3_value *v)
{
    // A TEXT carrying the date subtype is not taken as a date: only numeric Julian values are.
    return sqlite3_value_subtype(v) == kDateSubtype && sqlite3_value_type(v) != SQLITE_TEXT;
}

QString numberText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    // A REAL is shown with 15 significant digits, so the double sum 0.1 + 0.2 gives the text "0.3"
    // rather than its full binary expansion.
    const double d = sqlite3_value_double(v);
    return numtext::normalize(QString::number(d, 'g', 15));
}

QString text(sqlite3_context *ctx, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        if (isDate(v)) {
            const FunctionContext *c = context(ctx);
            QString out, error;
            // With no context the model is "RR-MM-DD"; a formatting error is not reported, and
            // whatever `out` holds is returned.
            formatOracleDate(dateTimeFromJulian(sqlite3_value_double(v)),
                             c ? c->nlsDateFormat : QStringLiteral("RR-MM-DD"), language(ctx), &out, &error);
            return out;
        }
        return oracleNumberText(numberText(v));
    case SQLITE_BLOB:
        // RAW converts to text as upper-case hexadecimal, as in Oracle.
        return QString::fromLatin1(
            QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)).toHex().toUpper());
    default: {
        const QString s =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        // Only TEXT carrying the number subtype is rewritten into Oracle's number text; any other
        // TEXT comes back as stored.
        return sqlite3_value_subtype(v) == kNumberSubtype ? oracleNumberText(s) : s;
    }
    }
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    // An empty string becomes NULL, Oracle's rule for ''.
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since `utf8` is freed on return.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultValue(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNull(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, v);
}

void resultError(sqlite3_context *ctx, const QString &oraText)
{
    const QByteArray utf8 = oraText.toUtf8();
    // The byte length is passed, so the message need not be NUL-terminated.
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

void resultOutOfRange(sqlite3_context *ctx, const QString &value)
{
    resultError(ctx, QStringLiteral("ORA-01428: argument '%1' is out of range").arg(value));
}

void resultOutOfRange(sqlite3_context *ctx, qint64 value)
{
    resultOutOfRange(ctx, QString::number(value));
}

bool getDecimal(sqlite3_context *ctx, sqlite3_value *v, numtext::Decimal &out)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        if (t == SQLITE_FLOAT && !std::isfinite(sqlite3_value_double(v))) {
            resultError(ctx, QStringLiteral("ORA-01426: numeric overflow"));
            return false;
        }
        return numtext::parse(numberText(v), out);
    }
    // Surrounding blanks are dropped first, so ' 12 ' reads as 12.
    const QString s = text(ctx, v).trimmed();
    if (!numtext::parse(s, out)) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return false;
    }
    if (out.overflow) {
        resultError(ctx, QStringLiteral("ORA-01426: numeric overflow"));
        return false;
    }
    return true;
}

bool getDouble(sqlite3_context *ctx, sqlite3_value *v, double &out)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        out = sqlite3_value_double(v);
        return true;
    }
    numtext::Decimal d;
    if (!getDecimal(ctx, v, d))
        return false;
    // A text number reaches the double through its decimal text, so digits beyond double precision
    // are lost here.
    out = numtext::format(d).toDouble();
    return true;
}

bool getInteger(sqlite3_context *ctx, sqlite3_value *v, qint64 &out)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        out = sqlite3_value_int64(v);
        return true;
    }
    double d = 0;
    if (!getDouble(ctx, v, d))
        return false;
    // Clamped to ±9.2e18 so that the qint64 conversion stays in range: 1e19 becomes
    // 9200000000000000000.
    d = std::trunc(d);
    if (d > 9.2e18)
        d = 9.2e18;
    if (d < -9.2e18)
        d = -9.2e18;
    out = qint64(d);
    return true;
}

void resultDecimal(sqlite3_context *ctx, const numtext::Decimal &d)
{
    // The forms are tried in order: error on overflow, INTEGER 0, INTEGER when integral, REAL with
    // at most 15 significant digits, else exact TEXT.
    if (d.overflow) {
        resultError(ctx, QStringLiteral("ORA-01426: numeric overflow"));
        return;
    }
    if (d.isZero()) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    // Nineteen digits can still exceed qint64's maximum; toLongLong then fails and the value falls
    // through to the later forms.
    if (d.exponent >= 0 && d.digits.size() + d.exponent <= 19) {
        bool ok = false;
        const qint64 n = numtext::format(d).toLongLong(&ok);
        if (ok) {
            sqlite3_result_int64(ctx, n);
            return;
        }
    }
    if (d.significantDigits() <= 15) {
        sqlite3_result_double(ctx, numtext::format(d).toDouble());
        return;
    }
    const QByteArray exact = numtext::format(d).toLatin1();
    sqlite3_result_text(ctx, exact.constData(), int(exact.size()), SQLITE_TRANSIENT);
    // The subtype marks this TEXT as a number, so text() gives it Oracle's form.
    sqlite3_result_subtype(ctx, kNumberSubtype);
}

void resultDouble(sqlite3_context *ctx, double d)
{
    if (!std::isfinite(d)) {
        resultError(ctx, QStringLiteral("ORA-01426: numeric overflow"));
        return;
    }
    // An integral value below 9e15 in magnitude is stored as INTEGER, so 3.0 stores as 3.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15) {
        sqlite3_result_int64(ctx, qint64(d));
        return;
    }
    // Through 15 significant digits, so that 0.1 + 0.2 stores as 0.3.
    sqlite3_result_double(ctx, QString::number(d, 'g', 15).toDouble());
}

const DateFormatModel *dateFormatArg(sqlite3_context *ctx, sqlite3_value **a, int index,
                                     std::unique_ptr<DateFormatModel> &owned)
{
    // Kept auxdata is reused while the argument stays the same, so the model is compiled once per
    // statement.
    if (auto *kept = static_cast<const DateFormatModel *>(sqlite3_get_auxdata(ctx, index)))
        return kept;
    QString error;
    const QString format = text(ctx, a[index]);
    owned = DateFormatModel::compile(format, &error);
    if (!owned) {
        resultError(ctx, error);
        return nullptr;
    }
    // release() hands ownership to SQLite, leaving `owned` empty; SQLite may run the deleter at
    // once, which the next lookup detects.
    sqlite3_set_auxdata(ctx, index, owned.release(), [](void *p) { delete static_cast<DateFormatModel *>(p); });
    if (auto *kept = static_cast<const DateFormatModel *>(sqlite3_get_auxdata(ctx, index)))
        return kept;
    // SQLite dropped it at once (out of memory): this call keeps its own.
    owned = DateFormatModel::compile(format, &error);
    return owned.get();
}

bool getDate(sqlite3_context *ctx, sqlite3_value *v, QDateTime &out)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        // Any numeric value is taken as a Julian day, whether or not it carries the date subtype.
        out = dateTimeFromJulian(sqlite3_value_double(v));
        return true;
    }
    const FunctionContext *c = context(ctx);
    QString error;
    // Text is parsed by NLS_DATE_FORMAT together with the wall-clock time from the context, or
    // from a default FunctionContext when there is none.
    if (parseOracleDate(text(ctx, v), c ? c->nlsDateFormat : QStringLiteral("RR-MM-DD"), language(ctx),
                        wallClockNow(c ? *c : FunctionContext()), &out, &error))
        return true;
    resultError(ctx, error);
    return false;
}

void resultJulian(sqlite3_context *ctx, double julian)
{
    sqlite3_result_double(ctx, roundJulianToSecond(julian));
    // The date subtype is what lets isDate and text() treat the result as a date.
    sqlite3_result_subtype(ctx, kDateSubtype);
}

void resultDate(sqlite3_context *ctx, const QDateTime &d)
{
    resultJulian(ctx, julianFromDateTime(d));
}

bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

bool compareAs(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, bool numeric, int *result)
{
    if (numeric) {
        const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
        // Two INTEGERs compare exactly as 64-bit values; any other pair of numeric values compares
        // as doubles.
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const qint64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            *result = x < y ? -1 : (x > y ? 1 : 0);
            return true;
        }
        if (isNumeric(a) && isNumeric(b)) {
            const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
            *result = x < y ? -1 : (x > y ? 1 : 0);
            return true;
        }
        numtext::Decimal x, y;
        // Reached when either side is TEXT; getDecimal has already set the error when it fails.
        if (!getDecimal(ctx, a, x) || !getDecimal(ctx, b, y))
            return false;
        *result = numtext::compare(x, y);
        return true;
    }
    const QByteArray x = text(ctx, a).toUtf8();
    const QByteArray y = text(ctx, b).toUtf8();
    *result = x < y ? -1 : (x > y ? 1 : 0);
    return true;
}

bool registerEntries(sqlite3 *db, FunctionContext *context, const Entry *entries, size_t count, QString *error)
{
    for (size_t i = 0; i < count; ++i) {
        const Entry &e = entries[i];
        // "num_add" is registered as "ora_num_add".
        const QByteArray name = QByteArray("ora_") + e.name;
        // Free of side effects: CHECK conditions and index keys use them
        // with the schema untrusted.
        int flags = SQLITE_UTF8 | SQLITE_SUBTYPE | kResultSubtype | SQLITE_INNOCUOUS;
        if (e.deterministic)
            flags |= SQLITE_DETERMINISTIC;
        // A variadic entry with a minimum above zero goes through callVariadic; otherwise
        // NullArgs::None registers the function itself, and every other rule goes through
        // callWithNullCheck.
        const auto fn = e.maxArgs < 0 && e.minArgs > 0 ? callVariadic
                        : e.nulls == NullArgs::None    ? e.fn
                                                       : callWithNullCheck;
        auto add = [&](int n) {
            return createFunction(db, name, n, flags, Binding{context, &e}, fn, nullptr, nullptr, error);
        };
        // A fixed range registers once per count, so 1 to 3 arguments makes three registrations;
        // the loop stops at the first failure, and the registrations made before it remain.
        if (e.maxArgs < 0) {
            if (!add(-1))
                return false;
        } else {
            for (int n = e.minArgs; n <= e.maxArgs; ++n)
                if (!add(n))
                    return false;
        }
    }
    return true;
}

bool registerAggregate(sqlite3 *db, FunctionContext *context, const char *name,
                       void (*step)(sqlite3_context *, int, sqlite3_value **), void (*final)(sqlite3_context *),
                       QString *error)
{
    // Aggregates are registered without SQLITE_INNOCUOUS or SQLITE_DETERMINISTIC, and no
    // NULL-argument rule or minimum argument count is applied to them.
    return createFunction(db, QByteArray("ora_") + name, -1, SQLITE_UTF8 | SQLITE_SUBTYPE | kResultSubtype,
                          Binding{context, nullptr}, nullptr, step, final, error);
}

} // namespace veld::engine::fn
