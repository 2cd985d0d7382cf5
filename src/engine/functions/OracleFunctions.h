#pragma once
// Oracle's SQL functions and value semantics as SQLite functions, registered on
// every connection of the embedded engine.
//
// Storage forms shared by the engine and these functions (SQLite values):
// - DATE and TIMESTAMP: REAL, the Julian day number as SQLite's julianday()
//   gives it; a DATE is always rounded to the whole second when stored.
// - NUMBER: INTEGER when the value is integral and fits 64 bits, else REAL;
//   shown with at most 15 significant digits when converted to text.
// - Character types: TEXT; the empty string is never stored or returned (it is
//   NULL, as in Oracle).
// - RAW and BLOB: BLOB.
// Every function is registered under the name "ora_" + the Oracle name in
// lower case (ora_to_char, ora_nvl, ora_substr, ...); the engine's rewriter
// maps Oracle's names to them. Failures are reported through
// sqlite3_result_error with Oracle's text ("ORA-01722: invalid number").
//
// DATE and NUMBER share the REAL storage form, so functions that take either
// tell them apart by the SQLite subtype 'D' (68) that every date-returning
// function sets on its result; a column value carries no subtype, so where
// the engine knows an argument is a DATE it calls the date forms:
//   ora_to_char_date(date [, format [, nls]]), ora_round_date(date [, unit]),
//   ora_trunc_date(date [, unit]), ora_as_date(value) (marks a stored DATE).
// ora_to_char, ora_round and ora_trunc take a date when the argument carries
// the subtype or (to_char) the format holds date elements.
//
// Forms that differ from Oracle's call syntax:
// - TRIM(LEADING|TRAILING|BOTH c FROM s) is ora_trim(mode, c, s) with mode
//   'LEADING', 'TRAILING' or 'BOTH'; TRIM(s) is ora_trim(s).
// - || is ora_concat(a, b, ...): NULL counts as ''.
// - ora_listagg(value [, separator]) is an aggregate joining non-NULL values
//   in input order; the engine orders the rows (WITHIN GROUP).
// Helpers of the engine:
// - ora_date_add(date, days): date + days, rounded to the second.
// - ora_date_diff(d1, d2): d1 - d2 in days, from whole seconds (1 hour gives
//   exactly 3600/86400).
// - ora_check_number(value, precision, scale, column): the value rounded to
//   NUMBER(p,s), or ORA-01438; NULL precision means NUMBER (no check), NULL
//   scale means 0.
// - ora_check_length(value, max, 'CHAR'|'BYTE', 'OWNER.TABLE.COLUMN'): the
//   value, or ORA-12899 with the quoted column name and both lengths.
// - ora_char_pad(value, size, 'CHAR'|'BYTE'): a CHAR column's value padded
//   with blanks to its size.
// - ora_single_value(value), an aggregate: a scalar subquery's one value,
//   NULL over no rows, or ORA-01427 as soon as a second row arrives.

#include <QDateTime>
#include <QString>

struct sqlite3;

namespace veld
{
class Clock;
}

namespace veld::engine
{

// Per-connection settings the functions read (ALTER SESSION SET ...).
struct FunctionContext {
    QString user;                                       // USER
    QString nlsDateFormat = QStringLiteral("RR-MM-DD"); // NLS_DATE_FORMAT
    QString nlsDateLanguage = QStringLiteral("JAPANESE");
    QString nlsTerritory = QStringLiteral("JAPAN");
    // SYSDATE, SYSTIMESTAMP and the catalogue's times; the system's clock when null.
    const Clock *clock = nullptr;
};

// The clock's time as the wall time of the local time zone (the server's),
// held as UTC so that no zone shifts it again.
QDateTime wallClockNow(const FunctionContext &context);

// Registers every function on `db`; `context` must outlive the connection.
// Returns false (and leaves a message in `error`) when SQLite refuses one.
bool registerOracleFunctions(sqlite3 *db, FunctionContext *context, QString *error = nullptr);

} // namespace veld::engine
