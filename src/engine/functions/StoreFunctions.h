#pragma once
// The engine's own SQLite functions, registered on every connection beside
// the Oracle function library:
// - veld_store(value, columnSpec, isUpdate): converts a value to the storage form of
//   a column (NUMBER rounded to its scale, DATE to the second, CHAR padded)
//   and raises ORA-01400/01407/01438/12899/01722/01861 as Oracle does;
// - veld_nextval(owner, name), veld_currval(owner, name): sequence values;
// - veld_current_schema(), veld_user(): the session's schema and user.

#include <QDateTime>
#include <QString>

struct sqlite3;

namespace veld::engine
{

class Engine;

void registerStoreFunctions(sqlite3 *db, Engine *engine);

// Julian day (REAL, as SQLite's julianday()) <-> date and time (to the second).
double julianOf(const QDateTime &dt);
QDateTime dateOfJulian(double jd);
// Reads a date written as text in one of the forms clients commonly send
// (YYYY-MM-DD, YYYY/MM/DD, with optional HH24:MI:SS, or RR-MM-DD, whose
// century follows `currentYear`); false when none fits.
bool parseDateText(const QString &text, int currentYear, QDateTime *out);

} // namespace veld::engine
