#pragma once
// What the table design screens share: naming a control for the keyboard and
// for assistive tools, the controls the designer and the alteration screen
// both build, the six-column attribute list, and moving rows between that
// list and ColumnAttributes.

#include "designers/ColumnAttribute.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QPushButton;

namespace veld
{

class Prompts;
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

// A button whose accessible name is its caption without the accelerator
// ("終了(&X)" reads "終了").
QPushButton *CaptionButton(QWidget *parent, const char *objectName, const QString &caption);

// Esc closes `window`.
void CloseOnEscape(QWidget *window);

// The frame "picLV" that hosts a screen's column list "カラム一覧".
QFrame *ColumnListFrame(QWidget *parent, int minimumWidth, int minimumHeight);

// The list style of every designer list: report view, full-row selection,
// grid lines, one selected row, the selection always shown; header clicks
// only when `sortable`. Adds no headers.
void SetupDesignList(clsListViewEX &list, QWidget *host, bool sortable);

// Names the list "カラム一覧"; a click gives it the focus and a double-click
// calls `onChange` (in `receiver`'s lifetime).
void ConnectColumnList(clsListViewEX &list, QObject *receiver, const std::function<void()> &onChange);

// The row of flat template buttons "lblPK", "lblFK", ...: each shows its
// template text as tip and calls `onClick` with its label.
QHBoxLayout *TemplateButtonRow(QWidget *parent, std::initializer_list<const char *> labels,
                               const std::function<QString(const QString &label)> &templateText,
                               const std::function<void(const QString &label)> &onClick);

// The column the column dialog returned, or nothing when it was cancelled or
// when `taken` says a column of that name is already set (after the warning).
std::optional<ColumnAttributes> AcceptDialogColumn(Prompts &prompts, const QString &result,
                                                   const std::function<bool(const QString &name)> &taken);

// The list of the designer, the dictionary editor and the picker: headers
// "カラム名" ... "一意", full-row selection, grid lines, one selected row,
// the selection always shown; header clicks only when `sortable`.
void SetupAttributeList(clsListViewEX &list, QWidget *host, bool sortable);
// Widens the list's host frame until every column shows whole.
void FitFrameToColumns(const clsListViewEX &list, QWidget *host);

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
