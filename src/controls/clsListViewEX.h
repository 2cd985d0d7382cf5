#pragma once
// The multi-column list of every screen that shows rows: a table of texts in a
// host frame, with operations on columns, rows, selection and sorting, and the
// list's notifications as signals. Rows and columns are 0-based.
//
// The rows live in a ListViewModel shown by one QTableView that fills the host
// frame; nothing exists per cell but its text. Before Create there is no list:
// operations do nothing and counts read 0 (ColumnHeaderCount -1).
//
// Texts come back whole: a cell is never cut to a byte limit, since screens copy
// cells to the clipboard and hand them to the record editor.

#include "controls/ListSortKeys.h"

#include <QFont>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTableView>

class QEvent;

namespace veld
{

class ListViewModel;

class clsListViewEX : public QObject
{
    Q_OBJECT
public:
    explicit clsListViewEX(QObject *parent = nullptr);
    // Stops listening to the list and destroys it (the host frame stays).
    ~clsListViewEX() override;

    // The host frame; set before Create. The list is kept filling it.
    void TargetPictureBox(QWidget *frame);

    // Style switches: each keeps the last value set and applies it at once.
    // ViewStyle: 0 large icons, 1 report (columns with header), 2 small icons,
    // 3 list; every mode but 1 shows column 0 only, without header.
    int ViewStyle() const { return m_viewStyle; }
    void ViewStyle(int style);
    bool GlidLine() const { return m_gridLine; }
    void GlidLine(bool on);
    // Off: only a press on column 0 selects the row.
    bool FullRowSelect() const { return m_fullRowSelect; }
    void FullRowSelect(bool on);
    bool SingleSel() const { return m_singleSel; }
    void SingleSel(bool on);
    bool ShowSelAlways() const { return m_showSelAlways; }
    void ShowSelAlways(bool on);
    // On: the headers do not respond to clicks (no ColumnClick).
    bool NoSortHeader() const { return m_noSortHeader; }
    void NoSortHeader(bool on);
    bool CheckBox() const { return m_checkBox; }
    void CheckBox(bool on);
    // Off suspends drawing and announces added rows to the view in one block
    // when switched on again (or when control returns to the event loop).
    void AutoRedraw(bool on);
    // Kept for the screens that alternate the sort direction; never read here. Starts at 1.
    int SortOrder() const { return m_sortOrder; }
    void SortOrder(int order) { m_sortOrder = order; }

    // Creates the list in the host frame (large-icon view until ViewStyle is
    // set) with the font "ＭＳ ゴシック" 12 px; a second call does nothing.
    void Create();

    // index -1 (or beyond the last) appends; `key` and `icon` are not used;
    // width in pixels; alignment 0 left, 1 right, 2 centre. Result: the position, -1 without a list.
    int ColumnHeaderAdd(int index, const QString &key, int width, const QString &text, int alignment = 0,
                        int icon = -1);
    void ColumnHeaderRemove(int index);
    void ColumnHeaderClear();
    int ColumnHeaderCount() const;
    // The width that shows every column whole beside a vertical scroll bar (0 without a list).
    int ColumnsWidth() const;

    // Inserts a row with `text` in column 0 (index -1 or beyond the last
    // appends); the row's tag is its index at this moment. Icons are not used.
    // Result: the row's index, -1 without a list.
    int ListItemsAdd(int index, const QString &key, const QString &text, int smallIcon = -1, int icon = -1);
    void ListItemsAddSubItem(int row, int column, const QString &text);
    void ListItemsRemove(int row);
    void ListItemsClear();
    // Removes exactly the selected rows.
    void ListItemsSelectItemClear();
    int ListItemsCount() const;
    int ListItemsSelectedCount() const;
    // The first selected row, -1 when none.
    int ListItemsSelectIndex() const;
    // Column 0 of the row whose selection or focus changed last ("" when gone).
    QString ListItemsSelectedItem() const;
    // The first row after `start` (-1: from the first row) whose column-0 text
    // equals `text` ignoring case; -1 when none.
    int ListItemsFind(const QString &text, int start) const;
    QString ListItemsText(int row, int column) const;

    // Every column as wide as the wider of its header and its longest cell
    // (by CP932 byte length); the last column also takes the width left over.
    void ListView_AutoHeaderSize();
    // sortKey 0 ascending, other descending; sortType 0 text (by character
    // code), 1 number, 2 date (see ListSortKeys.h). Selection follows the rows.
    void ListView_SortItem(int column, int sortKey, int sortType);
    QString ListView_GetItemText(int row, int column) const;
    void ListView_SetItemText(int row, int column, const QString &text);
    // A row's tag (-1 for a missing row), and a tag a screen chooses itself, so
    // that a row keeps what the screen holds for it through sorting.
    qint64 ListItemsTag(int row) const;
    void ListItemsSetTag(int row, qint64 tag);
    // The first row after `start` carrying `tag`, -1 when none.
    int ListView_FindItemParam(qint64 tag, int start) const;

    // Focus to the host frame, then to the list.
    void LV_SetFocus();
    // Selects the row (added to the selection unless SingleSel) without
    // scrolling and without moving the current-row mark; ignores an index outside the rows.
    void LV_SetIndex(int row);
    // Scrolls until the first selected row is the top visible row.
    void LV_Scroll();
    // The top visible row; -1 before Create.
    int ItemTopIndex() const;

    // The tick of a row while CheckBox is on.
    bool itemChecked(int row) const;
    void setItemChecked(int row, bool on);
    // The list itself (null before Create), for placing popups and for tests.
    QTableView *view() const { return m_view; }

signals:
    void Click();
    void RightClick();
    void DBClick();
    void ReturnKey();
    void SetFocus();
    void KillFocus();
    // button: 1 left, 2 right, 4 middle. shift: the buttons and keys held, as
    // 1 left button, 2 right button, 4 Shift, 8 Ctrl, 16 middle button.
    // x, y: pixels from the list's top-left corner (header included).
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    // keyCode: Qt::Key; shift: 1 Shift, 2 Ctrl, 4 Alt, added.
    void KeyDown(int keyCode, int shift);
    // The Unicode code of the character typed.
    void KeyPress(int charCode);
    void KeyUp(int keyCode, int shift);
    void ColumnClick(int column);
    // Before the row is removed, with its index at that moment.
    void DeleteItem(int row);
    void ItemAdd(int row);
    // The list asks for a row's tooltip: a receiver connected directly may
    // write the text; a non-empty text is shown.
    void NotifyInfoTip(QString *tipText, int row);
    void NotifyKeyDown(int keyCode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The viewport's width less a vertical scroll bar about to appear.
    int availableWidth() const;
    bool hasList() const { return m_view != nullptr; }
    void applyViewStyle();
    void applySelectionColours();
    void emitDeleteForAllRows();
    void scheduleFlush();
    bool handleMouse(QEvent *event);
    bool handleKey(QEvent *event);

    QPointer<QWidget> m_host;
    QPointer<QTableView> m_view;
    // The list and its viewport as plain widgets, for telling which one an
    // event is for: events still arrive while a parent destroys the list, when
    // it is no longer a QTableView and must not be reached through m_view.
    QPointer<QWidget> m_viewWidget;
    QPointer<QWidget> m_viewport;
    ListViewModel *m_model = nullptr; // child of this object, made by Create
    QFont m_font;
    QPersistentModelIndex m_lastChanged;
    int m_viewStyle = 0;
    bool m_gridLine = false;
    bool m_fullRowSelect = false;
    bool m_singleSel = false;
    bool m_showSelAlways = false;
    bool m_noSortHeader = false;
    bool m_checkBox = false;
    bool m_flushScheduled = false;
    int m_sortOrder = 1;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
};

} // namespace veld
