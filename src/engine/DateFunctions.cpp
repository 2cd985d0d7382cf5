/*
 * Registers Oracle-style date functions on SQLite: veld_to_char_date, veld_trunc_date and
 * veld_round_date, each taking one or two arguments, with the Engine as user data. Dates arrive as
 * numeric Julian day values and are turned into QDateTime. The DateFormat helpers then format,
 * truncate or round them using the engine's NLS settings, and trunc and round return Julian days
 * again. A NULL argument gives NULL, and a helper's error text becomes the SQL error.
 */
#include "engine/Engine.h"
#include "engine/functions/DateFormat.h"

#include <sqlite3.h>

namespace veld::engine
{
namespace
{

DateLanguage languageOf(Engine *engine)
{
    // Language and territory are read from the engine's function context on every call, so a
    // session change is seen by the next call.
    DateLanguage nls;
    nls.language = engine->functionContext().nlsDateLanguage;
    nls.territory = engine->functionContext().nlsTerritory;
    return nls;
}

QString textArg(sqlite3_value *v)
{
    const unsigned char *p = sqlite3_value_text(v);
    // A NULL value has no text pointer and yields a null QString.
    return p ? QString::fromUtf8(reinterpret_cast<const char *>(p), sqlite3_value_bytes(v)) : QString();
}

void fail(sqlite3_context *ctx, const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    // SQLite copies the message, so the local buffer may be freed right after this call.
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// Only numbers count as dates here; text, even a date literal, fails with ORA-01861. When false
// comes back the result is already set, so callers only return.
bool dateArg(sqlite3_context *ctx, sqlite3_value *v, QDateTime *out)
{
    int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        fail(ctx, QStringLiteral("ORA-01861: literal does not match format string"));
        return false;
    }
    *out = dateTimeFromJulian(sqlite3_value_double(v));
    return true;
}

// veld_to_char_date(date [, format])
void toCharDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *engine = static_cast<Engine *>(sqlite3_user_data(ctx));
    QDateTime value;
    if (!dateArg(ctx, argv[0], &value))
        return;
    // Without a format argument, the session's NLS date format from the function context is used.
    QString format = engine->functionContext().nlsDateFormat;
    if (argc > 1) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        format = textArg(argv[1]);
    }
    QString out;
    QString error;
    if (!formatOracleDate(value, format, languageOf(engine), &out, &error)) {
        fail(ctx, error);
        return;
    }
    // An empty formatted text is returned as NULL, the way Oracle treats an empty string.
    if (out.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    QByteArray utf8 = out.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when the function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void truncOrRound(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool round)
{
    auto *engine = static_cast<Engine *>(sqlite3_user_data(ctx));
    QDateTime value;
    if (!dateArg(ctx, argv[0], &value))
        return;
    // With one argument the unit stays an empty string, and it is passed to the helpers as such.
    QString unit;
    if (argc > 1) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        unit = textArg(argv[1]);
    }
    QDateTime out;
    QString error;
    bool ok = round ? roundOracleDate(value, unit, languageOf(engine), &out, &error)
                    : truncOracleDate(value, unit, languageOf(engine), &out, &error);
    if (!ok) {
        fail(ctx, error);
        return;
    }
    sqlite3_result_double(ctx, julianFromDateTime(out));
}

} // namespace

void registerDateFunctions(sqlite3 *db, Engine *engine)
{
    // Each name is registered for one and for two arguments. Lambdas without captures convert to
    // the C function pointers SQLite needs.
    for (int args : {1, 2}) {
        sqlite3_create_function_v2(db, "veld_to_char_date", args, SQLITE_UTF8, engine, toCharDate, nullptr, nullptr,
                                   nullptr);
        sqlite3_create_function_v2(
            db, "veld_trunc_date", args, SQLITE_UTF8, engine,
            [](sqlite3_context *c, int n, sqlite3_value **a) { truncOrRound(c, n, a, false); }, nullptr, nullptr,
            nullptr);
        sqlite3_create_function_v2(
            db, "veld_round_date", args, SQLITE_UTF8, engine,
            [](sqlite3_context *c, int n, sqlite3_value **a) { truncOrRound(c, n, a, true); }, nullptr, nullptr,
            nullptr);
    }
}

} // namespace veld::engine
