#pragma once
// What the SQL input assistance lists: the names of one kind's objects for an
// owner, ready to paste, and the columns of a table or view.

#include "browser/CatalogueStatements.h"
#include "startup/AppState.h"

#include <QStringList>

namespace veld
{

// True for the kinds whose objects have columns (tables and views).
bool AssistKindHasColumns(int kindPosition);

// A fill item reduced to the name pasted: indexes and triggers their first
// field, constraints their second, each without surrounding blanks; other
// kinds are already OWNER.NAME texts.
QString AssistItemName(int kindPosition, const QString &item);

// The pasteable names of the kind's objects for the owner ("*" every owner).
QStringList AssistObjectNames(AppState &state, int kindPosition, const OwnerSelection &owner);

// The columns of a listed OWNER.NAME object, in column order.
QStringList AssistColumnNames(AppState &state, const QString &objectName);

} // namespace veld
