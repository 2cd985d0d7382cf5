#pragma once
// Fills list and combo controls with the column names the loader reads.

#include "startup/AppState.h"
#include "startup/ObjectNames.h"

class QComboBox;
class QListWidget;

namespace veld
{

// Appends every column name of a table or view, in column order.
void ListColumnNames(AppState &state, const ObjectId &table, QComboBox *control);
void ListColumnNames(AppState &state, const ObjectId &table, QListWidget *control);

// Appends the table item and one qualified item per column.
void ListQualifiedColumnNames(AppState &state, QListWidget *control, const QString &tableName, const QString &alias);

} // namespace veld
