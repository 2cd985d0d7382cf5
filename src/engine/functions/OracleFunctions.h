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
// maps Oracle's names to them.

#include <QString>

struct sqlite3;

namespace veld::engine {

// Per-connection settings the functions read (ALTER SESSION SET ...).
struct FunctionContext {
    QString user;                                       // USER
    QString nlsDateFormat = QStringLiteral("RR-MM-DD");  // NLS_DATE_FORMAT
    QString nlsDateLanguage = QStringLiteral("JAPANESE");
    QString nlsTerritory = QStringLiteral("JAPAN");
};

// Registers every function on `db`; `context` must outlive the connection.
// Returns false (and leaves a message in `error`) when SQLite refuses one.
bool registerOracleFunctions(sqlite3 *db, FunctionContext *context, QString *error = nullptr);

}  // namespace veld::engine
