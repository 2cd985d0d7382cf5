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
// 1 view, 2 index, 3 constraint, 4 procedure, ... 10 synonym); `object` the
// listed object exactly as the catalogue names it. For an index `row` holds the
// selected row's column texts (column 1 the uniqueness, 2 the type) and `table`
// its table. Tables and views load the current table definition (IsTable set
// as their kind); failures have been shown by the time this returns.
ObjectScript BuildObjectCreateScript(AppState &state, int kindPosition, const ObjectId &object,
                                     const QStringList &row = {}, const ObjectId &table = {});

} // namespace veld
