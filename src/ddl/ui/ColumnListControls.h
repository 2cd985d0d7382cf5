#pragma once
// Fills list and combo controls with the column names the loader reads.

#include "startup/AppState.h"

class QComboBox;
class QListWidget;

namespace veld
{

// Appends every column name of a table or view, in column order.
void ListColumnNames(AppState &state, const QString &qualifiedName, QComboBox *control);
void ListColumnNames(AppState &state, const QString &qualifiedName, QListWidget *control);

// Appends the table item and one qualified item per column.
void ListQualifiedColumnNames(AppState &state, QListWidget *control, const QString &tableName, const QString &alias);

} // namespace veld
