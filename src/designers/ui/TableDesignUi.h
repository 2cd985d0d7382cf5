#pragma once
// What the table design screens share: naming a control for the keyboard and
// for assistive tools, the six-column attribute list, and moving rows between
// that list and ColumnAttributes.

#include "designers/ColumnAttribute.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace veld
{

class clsListViewEX;

// Sets the object name, the accessible name and the tip (also the accessible description).
template <typename T>
T *named(T *widget, const char *objectName, const QString &accessibleName, const QString &tip = {})
{
    widget->setObjectName(QLatin1String(objectName));
    widget->setAccessibleName(accessibleName);
    if (!tip.isEmpty()) {
        widget->setToolTip(tip);
        widget->setAccessibleDescription(tip);
    }
    return widget;
}

// The list of the designer, the dictionary editor and the picker: headers
// "カラム名" ... "一意", full-row selection, grid lines, one selected row,
// the selection always shown; header clicks only when `sortable`.
void SetupAttributeList(clsListViewEX &list, QWidget *host, bool sortable);

ColumnAttributes AttributeRow(const clsListViewEX &list, int row);
std::vector<ColumnAttributes> AttributeRows(const clsListViewEX &list);
void SetAttributeRow(clsListViewEX &list, int row, const ColumnAttributes &a);
int AppendAttributeRow(clsListViewEX &list, const ColumnAttributes &a);
// Removes the row and selects the one now at its place, or the new last row.
void RemoveRowKeepingPlace(clsListViewEX &list, int row);
// The header-click sort of the dictionary lists: "サイズ" as numbers, the
// direction alternating with every click.
void SortAttributeList(clsListViewEX &list, int column);

// The column definition dialog as the screens open it; tests put a stand-in here.
using ColumnDialogFn = std::function<QString(const QString &text)>;
// The dictionary picker: the chosen entry's text, "" when cancelled.
using DictionaryPickerFn = std::function<QString()>;

} // namespace veld
