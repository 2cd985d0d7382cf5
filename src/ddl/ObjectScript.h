#pragma once
// The CREATE script of the object selected in the main screen's list, for
// any of the eleven object kinds: the one call behind "CREATE SQL 文を表示(&O)".

#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QString>
#include <QStringList>

namespace veld
{

struct ObjectScript {
    bool available = false; // false: nothing is shown (constraints, unknown kinds)
    QString text;
    QString title; // the display's caption; "" keeps "SQL文"
};

// `kindPosition` is the position in the main screen's kinds list (0 table,
// 1 view, 2 index, 3 constraint, 4 procedure, ... 10 synonym). `row` holds the
// selected row's column texts: column 0 the QualifiedName; for an index the
// uniqueness, the type and the table follow. Tables and views load the current
// table definition (IsTable set as their kind); failures have been shown by the
// time this returns.
// The listed names are the catalogue's own: each OWNER.NAME text is split at
// its first "." and used exactly (a listed "Member2" is not MEMBER2).
ObjectScript BuildObjectCreateScript(AppState &state, int kindPosition, const QStringList &row);
// The same for `object` as it was listed; `row` still gives an index's
// uniqueness, type and table (columns 1 to 3).
ObjectScript BuildObjectCreateScript(AppState &state, int kindPosition, const ObjectId &object, const QStringList &row);

} // namespace veld
