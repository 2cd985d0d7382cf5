#include "ddl/ui/ColumnListControls.h"

#include "ddl/TableDefinition.h"

#include <QComboBox>
#include <QListWidget>

namespace veld
{

void ListColumnNames(AppState &state, const QString &qualifiedName, QComboBox *control)
{
    control->addItems(ListColumnNames(state, qualifiedName));
}

void ListColumnNames(AppState &state, const QString &qualifiedName, QListWidget *control)
{
    control->addItems(ListColumnNames(state, qualifiedName));
}

void ListQualifiedColumnNames(AppState &state, QListWidget *control, const QString &tableName, const QString &alias)
{
    control->addItems(ListQualifiedColumnNames(state, tableName, alias));
}

} // namespace veld
