// Filling and sorting the list view with 100,000 rows of 10 columns, against
// the same fill into a plain QStandardItemModel shown by a QTableView, and that
// model's own sort, measured in the same run. Run with QT_QPA_PLATFORM=offscreen.

#include "controls/clsListViewEX.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace veld;

namespace
{

// A hundred thousand rows of ten columns is a million cells in each view, which is what both the
// list view fill and the model fill below create on every run.
constexpr int rowCount = 100000;
constexpr int columnCount = 10;
constexpr int repeats = 3;
// Column 3 holds the signed decimal texts made by makeRows; both sorts use it, and its header
// alone gets 1 as the last argument of ColumnHeaderAdd.
constexpr int numericColumn = 3;

// Texts of the kind a data browser shows: names, numbers, dates.
std::vector<QStringList> makeRows()
{
    // A fixed seed gives the same texts on every run of the program, so results of different
    // builds compare over identical data.
    QRandomGenerator random(20261212);
    std::vector<QStringList> rows;
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QStringList cells;
        cells << QStringLiteral("NAME_%1").arg(random.bounded(1000000));
        cells << QString::number(r);
        cells << QStringLiteral("社員%1").arg(random.bounded(5000));
        // The whole part spans -5,000,000 to 4,999,999 and the part after the point has one or two
        // digits, so as text "-10.5" sorts before "-9.25" but not numerically; this is the column
        // where a text sort and a numeric sort disagree.
        cells << QString::number(random.bounded(10000000) - 5000000) + "." + QString::number(random.bounded(100));
        cells << QStringLiteral("2026/%1/%2 12:34:56").arg(1 + random.bounded(12)).arg(1 + random.bounded(28));
        // Columns 5 to 9 are padded with VALUE_c_n texts, so every row has exactly columnCount
        // cells, which the fill loops rely on when they index cells[c].
        for (int c = cells.size(); c < columnCount; ++c)
            cells << QStringLiteral("VALUE_%1_%2").arg(c).arg(random.bounded(100000));
        rows.push_back(cells);
    }
    return rows;
}

double milliseconds(const std::function<void()> &work)
{
    // Each measure is the fastest of `repeats` runs; with VELD_BENCH_VERBOSE set, every run's time
    // is also written to stderr.
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (qEnvironmentVariableIsSet("VELD_BENCH_VERBOSE"))
            std::fprintf(stderr, "  run %d: %.1f ms\n", i, ms);
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::vector<QStringList> rows = makeRows();

    QWidget frame;
    frame.resize(800, 600);
    clsListViewEX list;
    list.TargetPictureBox(&frame);
    list.Create();
    list.ViewStyle(1);
    list.FullRowSelect(true);
    list.SingleSel(true);
    for (int c = 0; c < columnCount; ++c)
        list.ColumnHeaderAdd(-1, QString(), 100, QStringLiteral("COL%1").arg(c), c == numericColumn ? 1 : 0);
    frame.show();

    const auto fillList = [&] {
        list.AutoRedraw(false);
        // Clearing first makes each repeat fill from an empty list, just as model.clear() does for
        // the baseline.
        list.ListItemsClear();
        for (const QStringList &cells : rows) {
            const int r = list.ListItemsAdd(-1, QString(), cells[0]);
            for (int c = 1; c < columnCount; ++c)
                list.ListItemsAddSubItem(r, c, cells[c]);
        }
        list.AutoRedraw(true);
        // Pending events are handled inside the timed work, so painting caused by the fill is
        // counted in the list view's time.
        QApplication::processEvents();
    };
    const double listFill = milliseconds(fillList);
    int sortKey = 0;
    const double listSort = milliseconds([&] {
        list.ListView_SortItem(numericColumn, sortKey, 1);
        // The second argument flips between 0 and 1 on every run, as the model's order flips
        // below, so consecutive runs do not start from the same order.
        sortKey = 1 - sortKey;
        QApplication::processEvents();
    });
    const double listAutoSize = milliseconds([&] {
        list.ListView_AutoHeaderSize();
        QApplication::processEvents();
    });

    QWidget baseFrame;
    baseFrame.resize(800, 600);
    QStandardItemModel model;
    QTableView table(&baseFrame);
    table.resize(800, 600);
    table.setModel(&model);
    baseFrame.show();
    const auto fillModel = [&] {
        table.setUpdatesEnabled(false);
        model.clear();
        // clear() also removes the columns, so the column count has to be set again on every run
        // before rows are appended.
        model.setColumnCount(columnCount);
        for (const QStringList &cells : rows) {
            QList<QStandardItem *> items;
            items.reserve(columnCount);
            for (const QString &text : cells)
                items.append(new QStandardItem(text));
            model.appendRow(items);
        }
        table.setUpdatesEnabled(true);
        QApplication::processEvents();
    };
    const double modelFill = milliseconds(fillModel);
    // The model's own sort compares the cells as they are stored: texts.
    Qt::SortOrder order = Qt::AscendingOrder;
    const double modelSort = milliseconds([&] {
        model.sort(numericColumn, order);
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        QApplication::processEvents();
    });

    std::printf("rows %d x columns %d, best of %d runs\n", rowCount, columnCount, repeats);
    // A ratio above 1 means the list view took longer than the plain model for the same rows.
    std::printf("fill    clsListViewEX %9.1f ms   QStandardItemModel %9.1f ms   ratio %.2f\n", listFill, modelFill,
                listFill / modelFill);
    std::printf("sort    clsListViewEX %9.1f ms   QStandardItemModel %9.1f ms   ratio %.2f  (numeric / text sort)\n",
                listSort, modelSort, listSort / modelSort);
    std::printf("autosize clsListViewEX %8.1f ms\n", listAutoSize);
    // Both streams are flushed by hand because _Exit ends the process without flushing stdio
    // buffers; without this the printed figures could be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    // Destroying a QStandardItemModel of a million items takes minutes (each item
    // looks up its own index as it goes); the baseline is not worth that wait.
    std::_Exit(0);
}
