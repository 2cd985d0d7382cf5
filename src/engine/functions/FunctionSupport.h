#pragma once
// Reading arguments and setting results in the storage forms the engine uses
// (see OracleFunctions.h), shared by the function groups.

#include "engine/functions/DateFormat.h"
#include "engine/functions/OracleFunctions.h"
#include "util/NumberText.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

namespace veld::engine::fn
{

constexpr unsigned kDateSubtype = 'D';
// On a number in its exact text form (see resultDecimal), so that its text is
// Oracle's (".5" rather than "0.5").
constexpr unsigned kNumberSubtype = 'N';
#ifdef SQLITE_RESULT_SUBTYPE
// Newer SQLite wants to know which functions may set a subtype.
constexpr int kResultSubtype = SQLITE_RESULT_SUBTYPE;
#else
constexpr int kResultSubtype = 0;
#endif

// The connection's settings, for every function registered here.
FunctionContext *context(sqlite3_context *ctx);
DateLanguage language(sqlite3_context *ctx);

// NULL, or an empty text (Oracle's NULL).
bool isNull(sqlite3_value *v);
bool isDate(sqlite3_value *v);
// The text form: TEXT as stored, numbers in Oracle's plain form (".5"),
// dates by NLS_DATE_FORMAT when they carry the date subtype.
QString text(sqlite3_context *ctx, sqlite3_value *v);
// Plain decimal text of a number (15 significant digits for REAL).
QString numberText(sqlite3_value *v);

void resultText(sqlite3_context *ctx, const QString &s);  // "" gives NULL
void resultValue(sqlite3_context *ctx, sqlite3_value *v); // an argument as it is; "" gives NULL
void resultError(sqlite3_context *ctx, const QString &oraText);
// ORA-01428 for an argument outside the function's domain, showing `value`.
void resultOutOfRange(sqlite3_context *ctx, const QString &value);
void resultOutOfRange(sqlite3_context *ctx, qint64 value);

// Numbers: INTEGER, REAL, or text that reads as a number; else ORA-01722 is
// set on `ctx` and false comes back.
bool getDecimal(sqlite3_context *ctx, sqlite3_value *v, numtext::Decimal &out);
bool getDouble(sqlite3_context *ctx, sqlite3_value *v, double &out);
// Truncated toward zero, as Oracle takes integer arguments.
bool getInteger(sqlite3_context *ctx, sqlite3_value *v, qint64 &out);
// A number in its storage form: INTEGER when integral within 64 bits, REAL
// when it has at most 15 significant digits (the REAL's 15-digit text is then
// the number), else TEXT of every digit in the plain form ("0.3333...", as
// the engine has always stored such numbers) with the number subtype.
// Each number has exactly one form, so equal numbers compare equal as stored.
// ORA-01426 when `d` overflowed.
void resultDecimal(sqlite3_context *ctx, const numtext::Decimal &d);
// A number as a 64-bit integer `n` at decimal `scale` (19.99 is 1999 at 2):
// INTEGER values, and REAL values of at most 15 significant digits; false
// for others (text, longer fractions).
bool scaledOf(sqlite3_value *v, qint64 &n, int &scale);
// Sets `n` * 10^-scale in its storage form; false (nothing set) for a scale
// outside 0 to 22.
bool resultScaled(sqlite3_context *ctx, qint64 n, int scale);
// A time span of whole seconds as days, the NUMBER that DATE - DATE gives.
void resultDayFraction(sqlite3_context *ctx, qint64 seconds);
void resultDouble(sqlite3_context *ctx, double d);

// Dates: REAL or INTEGER Julian days, or text by NLS_DATE_FORMAT.
bool getDate(sqlite3_context *ctx, sqlite3_value *v, QDateTime &out);
void resultDate(sqlite3_context *ctx, const QDateTime &d);
void resultJulian(sqlite3_context *ctx, double julian); // rounded to the second

bool isNumeric(sqlite3_value *v); // INTEGER or REAL (numbers and dates)

// The date format model of argument `index` (a text), read once per statement
// and kept with it while the argument stays the same. Null with ORA-01821 set
// on `ctx` for a bad model. `owned` keeps a model SQLite could not keep.
const DateFormatModel *dateFormatArg(sqlite3_context *ctx, sqlite3_value **a, int index,
                                     std::unique_ptr<DateFormatModel> &owned);

// Oracle's ordering of two values compared as numbers (`numeric`) or as text
// (by UTF-8 bytes, as binary comparison does); false with ORA-01722 set when a
// value does not read as a number.
bool compareAs(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, bool numeric, int *result);

// ROUND and TRUNC of a date (the numeric forms hand dates over to these, with
// no argument NULL).
void roundDate(sqlite3_context *ctx, int n, sqlite3_value **a);
void truncDate(sqlite3_context *ctx, int n, sqlite3_value **a);

// Registration of each group.

// Which arguments give a NULL result, without calling the function, when they
// are NULL (or ''): Oracle's rule for most functions.
enum class NullArgs {
    None,     // the function sees every NULL (NVL, DECODE, CONCAT, ...)
    First,    // the first argument
    FirstTwo, // the first, and the second when given
    Any,      // any argument
};

struct Entry {
    const char *name;
    int minArgs;
    int maxArgs; // -1: any number
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
    NullArgs nulls;
};
bool registerEntries(sqlite3 *db, FunctionContext *context, const Entry *entries, size_t count, QString *error);
// An aggregate of any number of arguments, as "ora_" + `name`.
bool registerAggregate(sqlite3 *db, FunctionContext *context, const char *name,
                       void (*step)(sqlite3_context *, int, sqlite3_value **), void (*final)(sqlite3_context *),
                       QString *error);

bool registerTextFunctions(sqlite3 *db, FunctionContext *context, QString *error);
bool registerNumberFunctions(sqlite3 *db, FunctionContext *context, QString *error);
bool registerExactNumberFunctions(sqlite3 *db, FunctionContext *context, QString *error);
bool registerDateFunctions(sqlite3 *db, FunctionContext *context, QString *error);
bool registerIntervalFunctions(sqlite3 *db, FunctionContext *context, QString *error);
bool registerRegexpFunctions(sqlite3 *db, FunctionContext *context, QString *error);

} // namespace veld::engine::fn
