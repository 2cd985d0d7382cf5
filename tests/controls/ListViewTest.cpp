/*
 * Qt tests for clsListViewEX, a list that fills a host frame, is driven by index-based calls for
 * columns, rows, cells, selection and sorting, and re-emits mouse, key, header and row events as
 * its own signals. ListFixture shows the usual order of calls: host frame, Create, view style and
 * selection flags, then columns, with each row added through ListItemsAdd for column 0 and
 * ListItemsAddSubItem for the others. Tests reach through view() to the table view and its model
 * to check what is actually displayed, and watch the list's signals with QSignalSpy. Edge cases
 * covered include calls before Create, a host deleted first, out-of-range indices, and rows held
 * back while redraw is off.
 */
#include "controls/clsListViewEX.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QFrame>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

using namespace veld;

namespace
{

// A shown host frame with a created report list of `columns` columns.
struct ListFixture {
    // Declared before list, so the list is destroyed before the frame it fills.
    QWidget frame;
    clsListViewEX list;

    explicit ListFixture(int columns = 3, bool singleSel = true)
    {
        // Sized before showing so the 300-pixel height decides how many rows fit, which
        // sizesColumnsToContents relies on.
        frame.resize(400, 300);
        // The host must be set before Create, which otherwise makes no view, as
        // doesNothingBeforeCreate checks.
        list.TargetPictureBox(&frame);
        list.Create();
        // Style 1 shows the header and every column; the default style 0 hides all columns but the
        // first (see showsColumnZeroOnlyOutsideReportView).
        list.ViewStyle(1);
        list.FullRowSelect(true);
        list.SingleSel(singleSel);
        for (int c = 0; c < columns; ++c)
            list.ColumnHeaderAdd(-1, QString(), 100, QStringLiteral("C%1").arg(c));
        frame.show();
    }

    // Adds one row per text list, one text per column.
    void addRows(const QList<QStringList> &rows)
    {
        for (const QStringList &cells : rows) {
            // ListItemsAdd returns the new row's index, which addresses the row's remaining cells.
            const int r = list.ListItemsAdd(-1, QString(), cells.value(0));
            for (int c = 1; c < cells.size(); ++c)
                list.ListItemsAddSubItem(r, c, cells[c]);
        }
    }

    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < list.ListItemsCount(); ++r)
            out << list.ListItemsText(r, c);
        return out;
    }

    QPoint cellCentre(int row, int column) const
    {
        // Centre of the cell in viewport coordinates, where QTest mouse events on the viewport are
        // aimed.
        return list.view()->visualRect(list.view()->model()->index(row, column)).center();
    }
};

} // namespace

class ListViewTest : public QObject
{
    Q_OBJECT
private slots:
    void doesNothingBeforeCreate();
    void survivesItsHostGoingFirst();
    void addsAndRemovesColumns();
    void addsRowsAndCells();
    void findsColumnZeroIgnoringCase();
    void selectsByIndex();
    void removesExactlyTheSelectedRows();
    void sortsAndKeepsTheSelectionOnItsRow();
    void sortsByEachType_data();
    void sortsByEachType();
    void findsRowsByTag();
    void announcesRowsAddedWithoutRedrawInOneBlock();
    void reportsMouseAndSelection();
    void reportsKeys();
    void reportsHeaderClicksUnlessSwitchedOff();
    void reportsAddedAndDeletedRows();
    void asksForInfoTips();
    void sizesColumnsToContents();
    void fillsTheHostFrame();
    void showsColumnZeroOnlyOutsideReportView();
    void selectsOnlyFromColumnZeroWithoutFullRowSelect();
    void ticksRowsWithCheckBoxes();
    void keepsTheSelectionVisibleWithoutFocusOnlyWhenAsked();
};

// A screen's frame is often destroyed before the list object that fills it;
// the list still hears the frame's children going, and must not touch them.
void ListViewTest::survivesItsHostGoingFirst()
{
    // The window owns the host, so deleting the window takes the view with it while list lives on;
    // afterwards the list reports no rows.
    auto *window = new QWidget;
    auto *host = new QFrame(window);
    clsListViewEX list;
    list.TargetPictureBox(host);
    list.Create();
    list.ColumnHeaderAdd(-1, QString(), 50, QStringLiteral("A"));
    list.ListItemsAdd(-1, QString(), QStringLiteral("x"));
    window->show();
    list.LV_SetFocus();
    delete window;
    QCOMPARE(list.ListItemsCount(), 0);
}

void ListViewTest::doesNothingBeforeCreate()
{
    clsListViewEX list;
    // Before Create the column count is -1 while the row count is 0, and both adds return -1.
    QCOMPARE(list.ColumnHeaderCount(), -1);
    QCOMPARE(list.ColumnHeaderAdd(-1, QString(), 100, "A"), -1);
    QCOMPARE(list.ListItemsAdd(-1, QString(), "x"), -1);
    QCOMPARE(list.ListItemsCount(), 0);
    QCOMPARE(list.ListItemsSelectIndex(), -1);
    QCOMPARE(list.ItemTopIndex(), -1);
    QCOMPARE(list.SortOrder(), 1);
    list.LV_SetFocus();
    list.LV_Scroll();
    list.Create(); // no host frame: still nothing
    QVERIFY(list.view() == nullptr);
}

void ListViewTest::addsAndRemovesColumns()
{
    ListFixture f(0);
    QCOMPARE(f.list.ColumnHeaderCount(), 0);
    // ColumnHeaderAdd returns where the column landed: -1 appends, 1 inserts before the old column
    // 1, and 99 past the end appends at index 3.
    QCOMPARE(f.list.ColumnHeaderAdd(-1, QString(), 80, "A"), 0);
    QCOMPARE(f.list.ColumnHeaderAdd(-1, QString(), 90, "C", 1), 1);
    QCOMPARE(f.list.ColumnHeaderAdd(1, QString(), 70, "B", 2), 1);
    QCOMPARE(f.list.ColumnHeaderAdd(99, QString(), 60, "D"), 3);
    QCOMPARE(f.list.ColumnHeaderCount(), 4);
    QAbstractItemModel *model = f.list.view()->model();
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("B"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("C"));
    QCOMPARE(f.list.view()->horizontalHeader()->sectionSize(1), 70);
    // The last argument sets alignment: C, added with 1, is right-aligned and B, added with 2, is
    // centred, in the header and in each cell of that column.
    QVERIFY(model->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    f.list.ListItemsAdd(-1, QString(), "row");
    QVERIFY(model->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(model->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter);

    // A removal of a missing column changes nothing, and appends still go to the end.
    f.list.ColumnHeaderRemove(-1);
    f.list.ColumnHeaderRemove(10);
    QCOMPARE(f.list.ColumnHeaderAdd(-1, QString(), 60, "E"), 4);
    // Removing column 0 drops A, so B heads the list and four columns remain after E was appended.
    f.list.ColumnHeaderRemove(0);
    QCOMPARE(f.list.ColumnHeaderCount(), 4);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("B"));
    f.list.ColumnHeaderClear();
    QCOMPARE(f.list.ColumnHeaderCount(), 0);
}

void ListViewTest::addsRowsAndCells()
{
    ListFixture f(3);
    f.addRows({{"a", "a1", "a2"}, {"c", "c1", "c2"}});
    // Inserting at 1 pushes c down; the new row gets text only in the cells set for it, so its
    // column 1 stays empty.
    QCOMPARE(f.list.ListItemsAdd(1, QString(), "b"), 1);
    f.list.ListItemsAddSubItem(1, 2, "b2");
    // ListView_SetItemText and ListView_GetItemText address the same cells as the ListItems calls.
    f.list.ListView_SetItemText(1, 0, "B");
    QCOMPARE(f.list.ListItemsCount(), 3);
    QCOMPARE(f.column(0), (QStringList{"a", "B", "c"}));
    QCOMPARE(f.column(2), (QStringList{"a2", "b2", "c2"}));
    QCOMPARE(f.list.ListItemsText(1, 1), QString());
    QCOMPARE(f.list.ListView_GetItemText(2, 1), QString("c1"));

    // Out of range: nothing read, nothing written.
    QCOMPARE(f.list.ListItemsText(3, 0), QString());
    QCOMPARE(f.list.ListItemsText(0, 3), QString());
    // Column 3 and row 5 lie past the ends, and row 3 equals the row count, so none of these calls
    // change the list.
    f.list.ListItemsAddSubItem(0, 3, "x");
    f.list.ListItemsAddSubItem(5, 1, "x");
    f.list.ListItemsRemove(3);
    QCOMPARE(f.list.ListItemsCount(), 3);

    // A long cell comes back whole, also past 259 bytes of CP932.
    const QString longText = QString(150, QChar(u'漢')) + "end";
    f.list.ListItemsAddSubItem(0, 1, longText);
    QCOMPARE(f.list.ListItemsText(0, 1), longText);
    QCOMPARE(f.list.ListView_GetItemText(0, 1), longText);

    f.list.ListItemsRemove(0);
    QCOMPARE(f.column(0), (QStringList{"B", "c"}));
    f.list.ListItemsClear();
    QCOMPARE(f.list.ListItemsCount(), 0);
    // Clearing rows keeps the columns and their widths.
    QCOMPARE(f.list.ColumnHeaderCount(), 3);
    QCOMPARE(f.list.view()->horizontalHeader()->sectionSize(0), 100);
}

void ListViewTest::findsColumnZeroIgnoringCase()
{
    ListFixture f(2);
    f.addRows({{"EMP_NO", "x"}, {"name", "EMP_NO"}, {"Emp_No", "y"}});
    // The second argument is the row to search after: -1 starts at row 0, 0 finds the next match
    // at 2, and 2 finds none; only column 0 is searched, so row 1's EMP_NO in column 1 is never
    // found.
    QCOMPARE(f.list.ListItemsFind("emp_no", -1), 0);
    QCOMPARE(f.list.ListItemsFind("emp_no", 0), 2);
    QCOMPARE(f.list.ListItemsFind("emp_no", 2), -1);
    QCOMPARE(f.list.ListItemsFind("emp", -1), -1);
    // Full-width letters do not match their ASCII forms, while a plain case difference does.
    QCOMPARE(f.list.ListItemsFind("ＮＡＭＥ", -1), -1);
    QCOMPARE(f.list.ListItemsFind("NAME", -1), 1);
}

void ListViewTest::selectsByIndex()
{
    ListFixture f(2, false);
    QCOMPARE(f.list.ListItemsSelectIndex(), -1);
    f.list.LV_SetIndex(0); // empty list
    QCOMPARE(f.list.ListItemsSelectedCount(), 0);
    f.addRows({{"a"}, {"b"}, {"c"}});
    f.list.LV_SetIndex(3); // equal to the row count
    f.list.LV_SetIndex(-1);
    QCOMPARE(f.list.ListItemsSelectIndex(), -1);
    QCOMPARE(f.list.ListItemsSelectedCount(), 0);

    // In a multi-selection list LV_SetIndex adds to the selection and leaves the current index
    // where it was; with rows 2 and 1 selected, ListItemsSelectIndex returns 1.
    const QModelIndex currentBefore = f.list.view()->currentIndex();
    f.list.LV_SetIndex(2);
    f.list.LV_SetIndex(1);
    QCOMPARE(f.list.ListItemsSelectedCount(), 2);
    QCOMPARE(f.list.ListItemsSelectIndex(), 1);
    QCOMPARE(f.list.view()->currentIndex(), currentBefore);

    // Switching to single selection trims the selection to one row, and a later LV_SetIndex
    // replaces it.
    f.list.SingleSel(true);
    QCOMPARE(f.list.ListItemsSelectedCount(), 1);
    f.list.LV_SetIndex(2);
    QCOMPARE(f.list.ListItemsSelectedCount(), 1);
    QCOMPARE(f.list.ListItemsSelectIndex(), 2);
    QCOMPARE(f.list.ListItemsSelectedItem(), QString("c"));
}

void ListViewTest::removesExactlyTheSelectedRows()
{
    ListFixture f(2, false);
    // Two rows share the text "dup"; only the selected one goes.
    f.addRows({{"dup", "first"}, {"x", "1"}, {"dup", "second"}, {"y", "2"}, {"z", "3"}});
    QSignalSpy deleted(&f.list, &clsListViewEX::DeleteItem);
    // Rows 2, 3 and 4 are selected, and removal goes by row, so of the two dup rows only the
    // second goes; DeleteItem fires once per removed row.
    f.list.LV_SetIndex(2);
    f.list.LV_SetIndex(3);
    f.list.LV_SetIndex(4);
    f.list.ListItemsSelectItemClear();
    QCOMPARE(f.column(1), (QStringList{"first", "1"}));
    QCOMPARE(deleted.size(), 3);
    QCOMPARE(f.list.ListItemsSelectedCount(), 0);
}

void ListViewTest::sortsAndKeepsTheSelectionOnItsRow()
{
    ListFixture f(2);
    f.addRows({{"r0", "10"}, {"r1", "9"}, {"r2", "100"}});
    f.list.LV_SetIndex(0);
    // Sorting column 1 by number ascending puts r0's 10 between 9 and 100, so r0 moves to row 1
    // and the selection moves with it, as it does again after the descending sort.
    f.list.ListView_SortItem(1, 0, 1);
    QCOMPARE(f.column(1), (QStringList{"9", "10", "100"}));
    QCOMPARE(f.list.ListItemsSelectIndex(), 1);
    QCOMPARE(f.list.ListItemsText(f.list.ListItemsSelectIndex(), 0), QString("r0"));
    QCOMPARE(f.list.ListItemsSelectedItem(), QString("r0"));
    f.list.ListView_SortItem(1, 1, 1);
    QCOMPARE(f.column(1), (QStringList{"100", "10", "9"}));
    QCOMPARE(f.list.ListItemsSelectIndex(), 1);
    f.list.ListView_SortItem(5, 0, 0); // missing column: unchanged
    QCOMPARE(f.column(1), (QStringList{"100", "10", "9"}));
    QCOMPARE(f.list.SortOrder(), 1);
}

void ListViewTest::sortsByEachType_data()
{
    // sortKey and sortType go to ListView_SortItem as given; the last row shows a key of 7 sorting
    // descending, like 1 in sortsAndKeepsTheSelectionOnItsRow.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("sortKey");
    QTest::addColumn<int>("sortType");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("text") << QStringList{"b", "A", "a"} << 0 << 0 << QStringList{"A", "a", "b"};
    QTest::newRow("numbers as text") << QStringList{"10", "9", "100"} << 0 << 0 << QStringList{"10", "100", "9"};
    QTest::newRow("numbers") << QStringList{"10", "9", "100"} << 0 << 1 << QStringList{"9", "10", "100"};
    QTest::newRow("numbers with NULL") << QStringList{"NULL", "1,500", "-3"} << 0 << 1
                                       << QStringList{"-3", "1,500", "NULL"};
    QTest::newRow("dates") << QStringList{"2010/06/28", "2009/12/31"} << 0 << 2
                           << QStringList{"2009/12/31", "2010/06/28"};
    QTest::newRow("dates descending") << QStringList{"2009/12/31", "2010/06/28 10:00:00", "2010/06/28"} << 7 << 2
                                      << QStringList{"2010/06/28 10:00:00", "2010/06/28", "2009/12/31"};
}

void ListViewTest::sortsByEachType()
{
    QFETCH(QStringList, cells);
    QFETCH(int, sortKey);
    QFETCH(int, sortType);
    QFETCH(QStringList, expected);
    ListFixture f(2);
    // Column 0 repeats each value, so the check on column 0 proves whole rows moved together.
    for (const QString &c : cells)
        f.addRows({{"row " + c, c}});
    f.list.ListView_SortItem(1, sortKey, sortType);
    QCOMPARE(f.column(1), expected);
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(f.list.ListItemsText(r, 0), "row " + expected[r]);
}

void ListViewTest::findsRowsByTag()
{
    ListFixture f(1);
    f.addRows({{"a"}, {"b"}, {"c"}});
    // After a is removed two rows remain, and d added now carries the same tag 2 as c; the second
    // argument of ListView_FindItemParam is the row to search after, as with ListItemsFind.
    f.list.ListItemsRemove(0);
    f.list.ListItemsAdd(-1, QString(), "d"); // tag 2, like "c"
    QCOMPARE(f.list.ListView_FindItemParam(2, -1), 1);
    QCOMPARE(f.list.ListView_FindItemParam(2, 1), 2);
    QCOMPARE(f.list.ListView_FindItemParam(7, -1), -1);
    // Sorting does not depend on the tags: both tag-2 rows keep their own texts.
    f.list.ListView_SortItem(0, 1, 0);
    QCOMPARE(f.column(0), (QStringList{"d", "c", "b"}));
}

void ListViewTest::announcesRowsAddedWithoutRedrawInOneBlock()
{
    ListFixture f(2);
    f.addRows({{"first", "1"}});
    QAbstractItemModel *model = f.list.view()->model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    // With redraw off the list keeps added rows but holds them back from the model: ListItemsCount
    // and ListItemsText already see 51 rows while the model still has 1.
    f.list.AutoRedraw(false);
    for (int i = 0; i < 50; ++i)
        f.addRows({{QString::number(i), QString::number(i * 2)}});
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(f.list.ListItemsCount(), 51);
    QCOMPARE(f.list.ListItemsText(50, 1), QString("98"));
    // Switching redraw back on inserts all 50 held rows with a single rowsInserted signal.
    f.list.AutoRedraw(true);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(model->rowCount(), 51);
    // The held rows arrive with their cells: row 50 came from i = 49 and holds 49 × 2 = 98.
    QCOMPARE(model->index(50, 1).data().toString(), QString("98"));

    // A screen that never switches drawing on again still gets its rows shown.
    f.list.AutoRedraw(false);
    f.addRows({{"late", "x"}});
    QCOMPARE(model->rowCount(), 51);
    // QTRY_COMPARE runs the event loop, during which the held row reaches the model without
    // AutoRedraw(true).
    QTRY_COMPARE(model->rowCount(), 52);
    f.list.AutoRedraw(true);
}

void ListViewTest::reportsMouseAndSelection()
{
    ListFixture f(2);
    f.addRows({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    QSignalSpy down(&f.list, &clsListViewEX::MouseDown);
    QSignalSpy up(&f.list, &clsListViewEX::MouseUp);
    QSignalSpy click(&f.list, &clsListViewEX::Click);
    QSignalSpy rightClick(&f.list, &clsListViewEX::RightClick);
    QSignalSpy dbClick(&f.list, &clsListViewEX::DBClick);
    QWidget *viewport = f.list.view()->viewport();

    const QPoint p = f.cellCentre(1, 1);
    // MouseDown carries the row, a mask combining button and modifiers, and x, y; left with Shift
    // gives 1 | 4, and the right press with Ctrl below gives 2 | 8.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, p);
    QCOMPARE(down.size(), 1);
    QCOMPARE(down[0][0].toInt(), 1);
    QCOMPARE(down[0][1].toInt(), 1 | 4);
    // The viewport point is mapped into the table view because the list reports positions relative
    // to the whole view, header included.
    const QPoint inList = viewport->mapTo(f.list.view(), p);
    QCOMPARE(down[0][2].toInt(), inList.x());
    QCOMPARE(down[0][3].toInt(), inList.y());
    QCOMPARE(up.size(), 1);
    QCOMPARE(click.size(), 1);
    QCOMPARE(f.list.ListItemsSelectIndex(), 1);
    QCOMPARE(f.list.ListItemsSelectedItem(), QString("b"));

    // MouseDown comes on the press; RightClick needs the release as well.
    QTest::mousePress(viewport, Qt::RightButton, Qt::ControlModifier, f.cellCentre(2, 0));
    QCOMPARE(down.last()[0].toInt(), 2);
    QCOMPARE(down.last()[1].toInt(), 2 | 8);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, f.cellCentre(2, 0));
    QCOMPARE(rightClick.size(), 1);

    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, f.cellCentre(0, 0));
    QCOMPARE(dbClick.size(), 1);
}

void ListViewTest::reportsKeys()
{
    ListFixture f(1);
    f.addRows({{"a"}, {"b"}});
    QSignalSpy keyDown(&f.list, &clsListViewEX::KeyDown);
    QSignalSpy keyUp(&f.list, &clsListViewEX::KeyUp);
    QSignalSpy keyPress(&f.list, &clsListViewEX::KeyPress);
    QSignalSpy notifyKey(&f.list, &clsListViewEX::NotifyKeyDown);
    QSignalSpy returnKey(&f.list, &clsListViewEX::ReturnKey);
    QSignalSpy focusIn(&f.list, &clsListViewEX::SetFocus);
    // QTRY_VERIFY waits because focus arrives through the event loop once the fixture's frame is
    // shown.
    f.list.LV_SetFocus();
    QTRY_VERIFY(f.list.view()->hasFocus());
    QVERIFY(focusIn.size() >= 1);

    QTest::keyClick(f.list.view(), Qt::Key_Return);
    // One Return keystroke produces KeyDown, NotifyKeyDown, ReturnKey and KeyUp once each, with a
    // modifier mask of 0.
    QCOMPARE(keyDown.size(), 1);
    QCOMPARE(keyDown[0][0].toInt(), int(Qt::Key_Return));
    QCOMPARE(keyDown[0][1].toInt(), 0);
    QCOMPARE(notifyKey.size(), 1);
    QCOMPARE(returnKey.size(), 1);
    QCOMPARE(keyUp.size(), 1);

    QTest::keyClick(f.list.view(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    // Key modifiers use their own mask: Ctrl with Shift gives 1 | 2, and Alt gives 4.
    QCOMPARE(keyDown.last()[1].toInt(), 1 | 2);
    QTest::keyClick(f.list.view(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(keyDown.last()[1].toInt(), 4);
    // KeyPress is cleared first since the earlier keystrokes may have produced some; typing q then
    // gives exactly one, carrying the character code.
    keyPress.clear();
    QTest::keyClicks(f.list.view(), "q");
    QCOMPARE(keyPress.size(), 1);
    QCOMPARE(keyPress[0][0].toInt(), int('q'));
}

void ListViewTest::reportsHeaderClicksUnlessSwitchedOff()
{
    ListFixture f(3);
    QSignalSpy columnClick(&f.list, &clsListViewEX::ColumnClick);
    QHeaderView *header = f.list.view()->horizontalHeader();
    // Clicks 10 pixels into the section, halfway down the header.
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    };
    clickHeader(2);
    QCOMPARE(columnClick.size(), 1);
    QCOMPARE(columnClick[0][0].toInt(), 2);
    // With NoSortHeader on, header clicks no longer emit ColumnClick.
    f.list.NoSortHeader(true);
    clickHeader(1);
    QCOMPARE(columnClick.size(), 1);
}

void ListViewTest::reportsAddedAndDeletedRows()
{
    ListFixture f(1);
    QSignalSpy added(&f.list, &clsListViewEX::ItemAdd);
    QSignalSpy deleted(&f.list, &clsListViewEX::DeleteItem);
    f.addRows({{"a"}, {"b"}});
    f.list.ListItemsAdd(0, QString(), "c");
    QCOMPARE(added.size(), 3);
    // Inserting c at 0 reports index 0; after one removal two rows remain, so ListItemsClear emits
    // DeleteItem twice, for 3 in total.
    QCOMPARE(added[2][0].toInt(), 0);
    f.list.ListItemsRemove(1);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted[0][0].toInt(), 1);
    f.list.ListItemsClear();
    QCOMPARE(deleted.size(), 3);
}

void ListViewTest::asksForInfoTips()
{
    ListFixture f(1);
    f.addRows({{"a"}, {"b"}});
    int askedRow = -1;
    // The handler gets a pointer to the tip text to fill in and the row under the pointer.
    connect(&f.list, &clsListViewEX::NotifyInfoTip, this, [&](QString *tip, int row) {
        askedRow = row;
        *tip = QStringLiteral("tip");
    });
    const QPoint p = f.cellCentre(1, 0);
    // A ToolTip help event at row 1's centre is delivered to the viewport directly, so no hover
    // delay is involved.
    QHelpEvent help(QEvent::ToolTip, p, f.list.view()->viewport()->mapToGlobal(p));
    QApplication::sendEvent(f.list.view()->viewport(), &help);
    QCOMPARE(askedRow, 1);
}

void ListViewTest::sizesColumnsToContents()
{
    ListFixture f(3);
    f.addRows({{"x", "a much longer cell text than the header", "y"}, {"x", "short", "y"}});
    f.list.ListView_AutoHeaderSize();
    QHeaderView *header = f.list.view()->horizontalHeader();
    const QFontMetrics metrics(f.list.view()->font());
    // Column 1 widens to its longest cell, while column 0, with short texts, shrinks under the
    // fixture's 100 pixels but not below the header's size hint.
    QVERIFY(header->sectionSize(1) >= metrics.horizontalAdvance("a much longer cell text than the header"));
    QVERIFY(header->sectionSize(0) >= header->sectionSizeHint(0));
    QVERIFY(header->sectionSize(0) < 100);
    // A text of double-width characters counts by its width, not by its length.
    const QString wide = QString(12, QChar(u'漢'));
    // Twenty rows of 15 ASCII letters come first, so a count of characters would favour them over
    // the 12-character wide text.
    for (int i = 0; i < 20; ++i)
        f.addRows({{"x", "y", QString(15, QChar(u'a'))}});
    f.addRows({{"x", "y", wide}});
    f.list.ListView_AutoHeaderSize();
    QVERIFY(header->sectionSize(2) >= metrics.horizontalAdvance(wide));
    // A frame much wider than all contents leaves room for the last column to stretch.
    f.frame.resize(2000, 300);
    f.list.ListView_AutoHeaderSize();
    // The last column takes the width left over, beside the vertical scroll bar
    // that 22 rows in 300 pixels call for (not on view yet: the list is not shown).
    QScrollBar *bar = f.list.view()->verticalScrollBar();
    QVERIFY(!bar->isVisible());
    QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
             f.list.view()->viewport()->width() - bar->sizeHint().width());
}

void ListViewTest::fillsTheHostFrame()
{
    ListFixture f(1);
    // The view fills the frame's contents rectangle and follows it when the frame is resized.
    QCOMPARE(f.list.view()->geometry(), f.frame.contentsRect());
    f.frame.resize(250, 120);
    QCOMPARE(f.list.view()->geometry(), f.frame.contentsRect());
}

void ListViewTest::showsColumnZeroOnlyOutsideReportView()
{
    QWidget frame;
    clsListViewEX list;
    list.TargetPictureBox(&frame);
    list.Create();
    // Without ViewStyle the list starts in style 0, with the header and every column after 0
    // hidden; style 1 shows them again.
    QCOMPARE(list.ViewStyle(), 0);
    list.ColumnHeaderAdd(-1, QString(), 50, "A");
    list.ColumnHeaderAdd(-1, QString(), 50, "B");
    QVERIFY(list.view()->horizontalHeader()->isHidden());
    QVERIFY(list.view()->isColumnHidden(1));
    list.ViewStyle(1);
    QVERIFY(!list.view()->horizontalHeader()->isHidden());
    QVERIFY(!list.view()->isColumnHidden(1));
}

void ListViewTest::selectsOnlyFromColumnZeroWithoutFullRowSelect()
{
    ListFixture f(2);
    // With full-row select off, only a click on column 0 selects; a click on column 1 still emits
    // MouseDown.
    f.list.FullRowSelect(false);
    f.addRows({{"a", "1"}, {"b", "2"}});
    QSignalSpy down(&f.list, &clsListViewEX::MouseDown);
    QTest::mouseClick(f.list.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.cellCentre(1, 1));
    QCOMPARE(down.size(), 1);
    QCOMPARE(f.list.ListItemsSelectIndex(), -1);
    QTest::mouseClick(f.list.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.cellCentre(1, 0));
    QCOMPARE(f.list.ListItemsSelectIndex(), 1);
}

void ListViewTest::ticksRowsWithCheckBoxes()
{
    ListFixture f(1);
    f.addRows({{"a"}, {"b"}});
    QAbstractItemModel *model = f.list.view()->model();
    // Rows carry no check state until CheckBox(true); then each starts unchecked, and itemChecked
    // reads ticks set through the model.
    QVERIFY(!model->index(0, 0).data(Qt::CheckStateRole).isValid());
    f.list.CheckBox(true);
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(f.list.itemChecked(1));
    QVERIFY(!f.list.itemChecked(0));
    f.list.setItemChecked(0, true);
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void ListViewTest::keepsTheSelectionVisibleWithoutFocusOnlyWhenAsked()
{
    ListFixture f(1);
    // The lambda rereads the palette on each call, since ShowSelAlways changes it.
    const auto inactiveHighlight = [&] {
        return f.list.view()->palette().color(QPalette::Inactive, QPalette::Highlight);
    };
    const QColor base = f.list.view()->palette().color(QPalette::Inactive, QPalette::Base);
    // By default the inactive highlight equals the base colour, so the selection vanishes without
    // focus; ShowSelAlways(true) gives it its own colour and false brings back the base.
    QCOMPARE(inactiveHighlight(), base);
    f.list.ShowSelAlways(true);
    QVERIFY(inactiveHighlight() != base);
    f.list.ShowSelAlways(false);
    QCOMPARE(inactiveHighlight(), base);
}

QTEST_MAIN(ListViewTest)
#include "ListViewTest.moc"
