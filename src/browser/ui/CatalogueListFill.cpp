/*
 * Puts catalogue lists into controls. Each List… operation passes a kind position to
 * ListObjectsOfKind, which loads the rows through LoadObjectList and hands them to ShowObjectList,
 * which rebuilds the list view's headers and rows with redrawing off. The list and combo box fills
 * share one template that adds the strings LoadFillItems returns. FillUserCombo loads the user
 * list and selects the entry that list marks.
 */
#include "browser/ui/CatalogueListFill.h"

#include "browser/ObjectKinds.h"
#include "controls/clsListViewEX.h"

#include <QComboBox>
#include <QListWidget>

namespace veld
{

void ShowObjectList(clsListViewEX &view, const ObjectList &list)
{
    // Redrawing is off before the rows are cleared and comes back on only after the columns are
    // sized, so the view is drawn once with the whole new list.
    view.AutoRedraw(false);
    view.ListItemsClear();
    // Headers are cleared as well as rows, since each kind brings its own columns.
    view.ColumnHeaderClear();
    for (const ListColumn &c : list.columns)
        view.ColumnHeaderAdd(-1, QString(), c.width, c.header, c.alignment);
    for (const QStringList &row : list.rows) {
        // Column 0 becomes the item text and r is the row it got; later columns become sub-items
        // of r. A row shorter than the headers leaves the rest blank, and an empty row still gets
        // an item with empty text.
        const int r = view.ListItemsAdd(-1, QString(), row.value(0));
        for (int c = 1; c < row.size(); ++c)
            view.ListItemsAddSubItem(r, c, row[c]);
    }
    // Each refill moves the selection to the first row, so the selection from before the refill is
    // not kept.
    view.LV_SetIndex(0);
    view.ListView_AutoHeaderSize();
    view.AutoRedraw(true);
}

void ListObjectsOfKind(clsListViewEX &view, AppState &state, int position, const OwnerSelection &owner)
{
    ShowObjectList(view, LoadObjectList(state, position, owner));
}

void ListTables(clsListViewEX &view, AppState &state, const OwnerSelection &owner)
{
    ListObjectsOfKind(view, state, kTable, owner);
}

void ListViews(clsListViewEX &view, AppState &state, const OwnerSelection &owner)
{
    ListObjectsOfKind(view, state, kView, owner);
}

void ListIndexes(clsListViewEX &view, AppState &state, const OwnerSelection &owner)
{
    ListObjectsOfKind(view, state, kIndex, owner);
}

void ListConstraints(clsListViewEX &view, AppState &state, const OwnerSelection &owner)
{
    ListObjectsOfKind(view, state, kConstraint, owner);
}

void ListProcedures(clsListViewEX &view, AppState &state, const OwnerSelection &owner)
{
    ListObjectsOfKind(view, state, kProcedure, owner);
}

void ListStoredCode(clsListViewEX &view, AppState &state, const QString &code, const OwnerSelection &owner)
{
    // A code that maps to no kind position (a negative result) falls back to the function list.
    const int position = KindPositionOfCode(code);
    ListObjectsOfKind(view, state, position < 0 ? int(kFunction) : position, owner);
}

void ListTriggers(clsListViewEX &view, AppState &state, const OwnerSelection &owner)
{
    ListObjectsOfKind(view, state, kTrigger, owner);
}

void ListSequences(clsListViewEX &view, AppState &state, const OwnerSelection &owner)
{
    ListObjectsOfKind(view, state, kSequence, owner);
}

void ListSynonyms(clsListViewEX &view, AppState &state, const OwnerSelection &owner)
{
    ListObjectsOfKind(view, state, kSynonym, owner);
}

namespace
{

// List and combo boxes alike: not redrawn while filled, emptied first unless
// kept. Drawing is suspended rather than the box hidden: a box filled before its
// window is shown reads as invisible, and hiding it would also take its focus.
template <typename Control>
void fillControl(Control &control, AppState &state, FillKind kind, const OwnerSelection &owner, const QString &code,
                 bool keepItems)
{
    // The earlier update state is put back rather than forced on, so a fill made while an outer
    // caller has updates off leaves them off.
    const bool updates = control.updatesEnabled();
    control.setUpdatesEnabled(false);
    if (!keepItems)
        control.clear();
    // With keepItems the new items follow the old ones, so tables and then views can go into one
    // box.
    control.addItems(LoadFillItems(state, kind, owner, code));
    control.setUpdatesEnabled(updates);
}

} // namespace

void FillItems(QListWidget &list, AppState &state, FillKind kind, const OwnerSelection &owner, const QString &code,
               bool keepItems)
{
    fillControl(list, state, kind, owner, code, keepItems);
}

void FillItems(QComboBox &combo, AppState &state, FillKind kind, const OwnerSelection &owner, const QString &code,
               bool keepItems)
{
    fillControl(combo, state, kind, owner, code, keepItems);
}

void FillUserCombo(QComboBox &combo, AppState &state)
{
    UserList users = LoadUserList(state);
    combo.clear();
    combo.addItems(users.entries);
    // The loaded selection indexes the entries, so it is applied only after they are added;
    // clearing first keeps the combo to exactly this list.
    combo.setCurrentIndex(users.selected);
}

} // namespace veld
