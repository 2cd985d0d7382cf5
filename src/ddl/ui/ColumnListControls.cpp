/*
 * Hands the names from the loader's ListColumnNames and ListQualifiedColumnNames to combo and list
 * controls, appending them after any items the control already holds.
 */
#include "ddl/ui/ColumnListControls.h"

#include "ddl/TableDefinition.h"

#include <QComboBox>
#include <QListWidget>

namespace veld
{

void ListColumnNames(AppState &state, const ObjectId &table, QComboBox *control)
{
    control->addItems(ListColumnNames(state, table));
}

void ListColumnNames(AppState &state, const ObjectId &table, QListWidget *control)
{
    control->addItems(ListColumnNames(state, table));
}

void ListQualifiedColumnNames(AppState &state, QListWidget *control, const QString &tableName, const QString &alias)
{
    control->addItems(ListQualifiedColumnNames(state, tableName, alias));
}

} // namespace veld
