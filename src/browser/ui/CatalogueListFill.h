#pragma once
// Filling controls with catalogue lists: the list view operations of the main
// screen and the fill operations of list and combo boxes.

#include "browser/CatalogueLists.h"

class QComboBox;
class QListWidget;

namespace veld
{

class clsListViewEX;

// Replaces the list view's columns and rows with `list`, redrawing suspended,
// then selects row 0 and sizes the columns to their contents.
void ShowObjectList(clsListViewEX &view, const ObjectList &list);

// The list view operations by their names.
void ListTables(clsListViewEX &view, AppState &state, const OwnerSelection &owner);
void ListViews(clsListViewEX &view, AppState &state, const OwnerSelection &owner);
void ListIndexes(clsListViewEX &view, AppState &state, const OwnerSelection &owner);
void ListConstraints(clsListViewEX &view, AppState &state, const OwnerSelection &owner);
void ListProcedures(clsListViewEX &view, AppState &state, const OwnerSelection &owner);
void ListStoredCode(clsListViewEX &view, AppState &state, const QString &code, const OwnerSelection &owner);
void ListTriggers(clsListViewEX &view, AppState &state, const OwnerSelection &owner);
void ListSequences(clsListViewEX &view, AppState &state, const OwnerSelection &owner);
void ListSynonyms(clsListViewEX &view, AppState &state, const OwnerSelection &owner);
// The operation of a kind position.
void ListObjectsOfKind(clsListViewEX &view, AppState &state, int position, const OwnerSelection &owner);

// Adds the items of a fill operation, hiding the control meanwhile; the
// control is emptied first unless `keepItems` (tables and views can share one).
void FillItems(QListWidget &list, AppState &state, FillKind kind, const OwnerSelection &owner, const QString &code = {},
               bool keepItems = false);
void FillItems(QComboBox &combo, AppState &state, FillKind kind, const OwnerSelection &owner, const QString &code = {},
               bool keepItems = false);

// "全ユーザ" and the users, the login user selected.
void FillUserCombo(QComboBox &combo, AppState &state);

} // namespace veld
