/*
 * Holds the list view's rows and columns as a table model. Rows live in m_rows, but views see only
 * the first m_published of them. With deferred inserts on, rows appended at the end are stored
 * silently. publish() then announces them in one insert block, before any other row change or a
 * sort, or when deferral is switched off. Each row keeps its cell texts, a tag and a checked flag.
 * Only column 0 shows a check box, and only while the model is checkable. A row's cell list may be
 * shorter than the column count, and missing cells read as empty.
 */
#include "controls/ListViewModel.h"

#include <algorithm>

namespace veld
{

ListViewModel::ListViewModel(QObject *parent) : QAbstractTableModel(parent) {}

int ListViewModel::rowCount(const QModelIndex &parent) const
{
    // Counts only published rows, so deferred rows stay invisible to views until publish().
    return parent.isValid() ? 0 : int(m_published);
}

int ListViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= m_published)
        return {};
    switch (role) {
    case Qt::DisplayRole: return cell(index.row(), index.column());
    case Qt::TextAlignmentRole: return int(m_columns[index.column()].alignment | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (m_checkable && index.column() == 0)
            return m_rows[index.row()].checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default: return {};
    }
}

bool ListViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !m_checkable || !index.isValid() || index.column() != 0)
        return false;
    // Any value other than Qt::Checked, partial included, unticks the row.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || std::size_t(section) >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].text;
    if (role == Qt::TextAlignmentRole)
        return int(m_columns[section].alignment | Qt::AlignVCenter);
    return {};
}

int ListViewModel::insertColumnAt(int position, const QString &text, Qt::Alignment alignment)
{
    const int count = int(m_columns.size());
    // Out-of-range positions, including -1, append at the end.
    if (position < 0 || position > count)
        position = count;
    // With no column yet, the rows' first texts already belong to column 0.
    const bool shiftCells = count > 0;
    beginInsertColumns({}, position, position);
    m_columns.insert(m_columns.begin() + position, Column{text, alignment});
    if (shiftCells) {
        for (Row &r : m_rows) {
            // Rows shorter than the insertion point get nothing, because their missing cells
            // already read as empty in the new column.
            if (position < r.cells.size())
                r.cells.insert(position, QString());
        }
    }
    endInsertColumns();
    return position;
}

bool ListViewModel::removeColumnAt(int position)
{
    if (position < 0 || std::size_t(position) >= m_columns.size())
        return false;
    beginRemoveColumns({}, position, position);
    m_columns.erase(m_columns.begin() + position);
    for (Row &r : m_rows) {
        if (position < r.cells.size())
            r.cells.removeAt(position);
    }
    endRemoveColumns();
    return true;
}

void ListViewModel::clearColumns()
{
    if (m_columns.empty())
        return;
    beginRemoveColumns({}, 0, int(m_columns.size()) - 1);
    m_columns.clear();
    for (Row &r : m_rows)
        r.cells.clear();
    endRemoveColumns();
}

QString ListViewModel::columnText(int column) const
{
    if (column < 0 || std::size_t(column) >= m_columns.size())
        return {};
    return m_columns[column].text;
}

int ListViewModel::insertRowAt(int position, const QString &text, qint64 tag)
{
    const int count = int(m_rows.size());
    if (position < 0 || position > count)
        position = count;
    Row row;
    // Room for one cell per column, and at least one. Only the first is filled; the rest read as
    // empty until setCell writes them.
    row.cells.reserve(std::max<qsizetype>(1, qsizetype(m_columns.size())));
    row.cells.append(text);
    row.tag = tag;
    // Only appends are deferred. An insert elsewhere would shift rows, so the pending rows are
    // published first and the insert is shown at once.
    if (position == count && m_deferInserts) {
        m_rows.push_back(std::move(row));
        return position;
    }
    publish();
    beginInsertRows({}, position, position);
    m_rows.insert(m_rows.begin() + position, std::move(row));
    ++m_published;
    endInsertRows();
    return position;
}

bool ListViewModel::removeRowAt(int row)
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return false;
    publish();
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    --m_published;
    endRemoveRows();
    return true;
}

void ListViewModel::removeRowSet(std::vector<int> rows)
{
    publish();
    // Sorted in descending order, with duplicates and out-of-range rows dropped: {5,2,3,3,9} with
    // 6 rows becomes {5,3,2}.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || std::size_t(r) >= m_rows.size(); }),
        rows.end());
    // From the bottom up, one contiguous block at a time, so indexes below stay valid.
    std::size_t i = 0;
    while (i < rows.size()) {
        int last = rows[i];
        int first = last;
        // Gathers descending runs: with {5,3,2}, the first block is row 5 alone and the next is
        // rows 2 to 3, each removed in one call.
        while (i + 1 < rows.size() && rows[i + 1] == first - 1) {
            ++i;
            first = rows[i];
        }
        ++i;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        m_published -= std::size_t(last - first + 1);
        endRemoveRows();
    }
}

void ListViewModel::clearRows()
{
    // Row removal rather than a model reset: a reset would also reset the
    // header's column widths.
    m_rows.resize(m_published);
    if (m_rows.empty())
        return;
    beginRemoveRows({}, 0, int(m_rows.size()) - 1);
    m_rows.clear();
    m_published = 0;
    endRemoveRows();
}

QString ListViewModel::cell(int row, int column) const
{
    return cellView(row, column).toString();
}

QStringView ListViewModel::cellView(int row, int column) const
{
    if (row < 0 || std::size_t(row) >= m_rows.size() || column < 0)
        return {};
    const QList<QString> &cells = m_rows[row].cells;
    if (column >= cells.size())
        return {};
    return cells[column];
}

bool ListViewModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || std::size_t(row) >= m_rows.size() || column < 0)
        return false;
    // Column 0 may be written even before any column exists; past that, the column must exist.
    if (column > 0 && std::size_t(column) >= m_columns.size())
        return false;
    QList<QString> &cells = m_rows[row].cells;
    // A short cell list is padded with empty strings up to the column being written.
    if (column >= cells.size())
        cells.resize(column + 1);
    cells[column] = text;
    // Views hear of the change only for published rows; a deferred row's new text shows once the
    // row is published.
    if (std::size_t(row) < m_published) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    return true;
}

qint64 ListViewModel::tag(int row) const
{
    // Gives -1 for a row outside m_rows; deferred rows count here, since m_rows holds them.
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return -1;
    return m_rows[row].tag;
}

void ListViewModel::setTag(int row, qint64 tag)
{
    if (row >= 0 && std::size_t(row) < m_rows.size())
        m_rows[std::size_t(row)].tag = tag;
}

int ListViewModel::findTag(qint64 tag, int start) const
{
    // The search starts after `start`, and a start of -1 or less searches from row 0: findTag(t,
    // 3) first looks at row 4.
    for (std::size_t r = std::size_t(std::max(start + 1, 0)); r < m_rows.size(); ++r) {
        if (m_rows[r].tag == tag)
            return int(r);
    }
    return -1;
}

void ListViewModel::setCheckable(bool on)
{
    if (m_checkable == on)
        return;
    m_checkable = on;
    // There is nothing to repaint without published rows or a column to hold the boxes.
    if (m_published > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(int(m_published) - 1, 0), {Qt::CheckStateRole});
}

bool ListViewModel::isChecked(int row) const
{
    return row >= 0 && std::size_t(row) < m_rows.size() && m_rows[row].checked;
}

void ListViewModel::setChecked(int row, bool on)
{
    if (row < 0 || std::size_t(row) >= m_rows.size() || m_rows[row].checked == on)
        return;
    m_rows[row].checked = on;
    if (std::size_t(row) < m_published && !m_columns.empty()) {
        const QModelIndex i = index(row, 0);
        emit dataChanged(i, i, {Qt::CheckStateRole});
    }
}

void ListViewModel::sortByColumn(int column, ListSortType type, bool descending)
{
    // Publishing first lets rows appended under deferral take part in the sort, and keeps
    // m_published equal to the row count while the layout changes.
    publish();
    if (m_rows.size() < 2 || column < 0)
        return;
    std::vector<QStringView> cells(m_rows.size());
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        cells[r] = cellView(int(r), column);
    const std::vector<int> order = sortedRowOrder(cells, type, descending);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newPosition(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // order[i] is the old index of the row that goes to position i, and newPosition records
        // the reverse: order {2,0,1} gives newPosition {1,2,0}.
        sorted.push_back(std::move(m_rows[order[i]]));
        newPosition[order[i]] = int(i);
    }
    m_rows = std::move(sorted);
    // Persistent indexes that views hold, such as the current and selected rows, are moved to
    // their rows' new places so they follow the rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from)
        to.append(index(newPosition[i.row()], i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListViewModel::setDeferInserts(bool on)
{
    m_deferInserts = on;
    // Turning deferral off shows every pending row at once.
    if (!on)
        publish();
}

void ListViewModel::publish()
{
    if (m_published >= m_rows.size())
        return;
    // The pending rows are already stored; views learn of them only now, and
    // until now rowCount() and data() have answered as if they were absent.
    beginInsertRows({}, int(m_published), int(m_rows.size()) - 1);
    m_published = m_rows.size();
    endInsertRows();
}

} // namespace veld
