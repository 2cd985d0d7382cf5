#include "designers/ui/TableDesignUi.h"

#include "controls/clsListViewEX.h"

namespace veld
{

void SetupAttributeList(clsListViewEX &list, QWidget *host, bool sortable)
{
    list.TargetPictureBox(host);
    list.Create();
    list.ViewStyle(1);
    list.FullRowSelect(true);
    list.GlidLine(true);
    list.SingleSel(true);
    list.ShowSelAlways(true);
    list.NoSortHeader(!sortable);
    list.ColumnHeaderAdd(-1, {}, 170, QStringLiteral("カラム名"), 0);
    list.ColumnHeaderAdd(-1, {}, 150, QStringLiteral("データ型"), 0);
    list.ColumnHeaderAdd(-1, {}, 80, QStringLiteral("サイズ"), 1);
    list.ColumnHeaderAdd(-1, {}, 45, QStringLiteral("NULL"), 2);
    list.ColumnHeaderAdd(-1, {}, 100, QStringLiteral("DEFAULT"), 2);
    list.ColumnHeaderAdd(-1, {}, 45, QStringLiteral("一意"), 2);
}

ColumnAttributes AttributeRow(const clsListViewEX &list, int row)
{
    QStringList cells;
    for (int c = 0; c < 6; ++c)
        cells << list.ListItemsText(row, c);
    return ColumnAttributes::fromCells(cells);
}

std::vector<ColumnAttributes> AttributeRows(const clsListViewEX &list)
{
    std::vector<ColumnAttributes> rows;
    for (int r = 0; r < list.ListItemsCount(); ++r)
        rows.push_back(AttributeRow(list, r));
    return rows;
}

void SetAttributeRow(clsListViewEX &list, int row, const ColumnAttributes &a)
{
    const QStringList cells = a.cells();
    for (int c = 0; c < 6; ++c)
        list.ListView_SetItemText(row, c, cells[c]);
}

int AppendAttributeRow(clsListViewEX &list, const ColumnAttributes &a)
{
    const QStringList cells = a.cells();
    const int row = list.ListItemsAdd(-1, {}, cells[0]);
    for (int c = 1; c < 6; ++c)
        list.ListItemsAddSubItem(row, c, cells[c]);
    return row;
}

void RemoveRowKeepingPlace(clsListViewEX &list, int row)
{
    if (row < 0)
        return;
    list.ListItemsRemove(row);
    const int count = list.ListItemsCount();
    if (count > 0)
        list.LV_SetIndex(std::min(row, count - 1));
}

void SortAttributeList(clsListViewEX &list, int column)
{
    const int type = column == 2 ? 1 : 0;
    if (list.SortOrder() == 1) {
        list.ListView_SortItem(column, 0, type);
        list.SortOrder(0);
    } else {
        list.ListView_SortItem(column, 1, type);
        list.SortOrder(1);
    }
}

} // namespace veld
