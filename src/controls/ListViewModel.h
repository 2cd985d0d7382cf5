#pragma once
// The rows of one list view: texts addressed by 0-based row and column, a tag
// per row, an optional tick per row, and the header's texts and alignments.
//
// Rows may be appended without telling the views (`setDeferInserts`), so that
// tens of thousands of rows are announced in one insertion; the views see only
// the published rows (rowCount), while `rowCountAll` and the cell accessors
// cover every row. `publish` announces the pending ones.

#include "controls/ListSortKeys.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <vector>

namespace veld
{

class ListViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListViewModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Columns. `alignment` is Qt's horizontal alignment flag. Inserting or
    // removing a column shifts the cells of every row with it.
    int insertColumnAt(int position, const QString &text, Qt::Alignment alignment);
    bool removeColumnAt(int position);
    void clearColumns();
    QString columnText(int column) const;

    // Rows. `position` beyond the last row appends; the result is the new row's index.
    int insertRowAt(int position, const QString &text, qint64 tag);
    bool removeRowAt(int row);
    // Removes the given rows (any order, duplicates allowed) in blocks.
    void removeRowSet(std::vector<int> rows);
    void clearRows();
    int rowCountAll() const { return int(m_rows.size()); }

    // Cell texts; a missing row or column reads as "" and ignores writes.
    QString cell(int row, int column) const;
    QStringView cellView(int row, int column) const;
    bool setCell(int row, int column, const QString &text);
    qint64 tag(int row) const;
    void setTag(int row, qint64 tag);
    int findTag(qint64 tag, int start) const;

    void setCheckable(bool on);
    bool isCheckable() const { return m_checkable; }
    bool isChecked(int row) const;
    void setChecked(int row, bool on);

    // Sorts every row (pending ones are published first); persistent indexes
    // (selection, current row) follow their rows.
    void sortByColumn(int column, ListSortType type, bool descending);

    void setDeferInserts(bool on);
    void publish();
    bool hasPending() const { return m_published < m_rows.size(); }

private:
    struct Column {
        QString text;
        Qt::Alignment alignment;
    };
    struct Row {
        QList<QString> cells; // never shorter than one cell, at most one per column
        qint64 tag = 0;
        bool checked = false;
    };

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    std::size_t m_published = 0;
    bool m_deferInserts = false;
    bool m_checkable = false;
};

} // namespace veld
