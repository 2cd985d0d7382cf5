/*
 * Works on the top-level items of a QListView's model column. An item with check-state data is
 * treated as a tick box; any other item is treated by its selection. Failures go through
 * reportFailure, which warns only when asked to and when Prompts exist.
 */
#include "controls/clsListBoxEX.h"

#include "util/Prompts.h"

#include <QListView>
#include <QItemSelectionModel>

namespace veld
{
namespace
{

// An item shows a tick box when it carries a check state (QListWidgetItem
// flags every item user-checkable, so the flag tells nothing).
bool isTickable(const QModelIndex &item)
{
    return item.data(Qt::CheckStateRole).isValid();
}

} // namespace

clsListBoxEX::clsListBoxEX(Prompts *prompts) : m_prompts(prompts) {}

void clsListBoxEX::reportFailure(bool showError) const
{
    if (showError && m_prompts)
        m_prompts->warning(QStringLiteral("リストの操作に失敗しました。"));
}

int clsListBoxEX::F_LB_GetSelectedNum(QListView *list, bool showError) const
{
    // A list without a model fails in the same way as a missing list.
    if (!list || !list->model()) {
        reportFailure(showError);
        return -1;
    }
    const QAbstractItemModel *model = list->model();
    const QItemSelectionModel *selection = list->selectionModel();
    const QModelIndex root = list->rootIndex();
    int count = 0;
    for (int r = 0, n = model->rowCount(root); r < n; ++r) {
        const QModelIndex item = model->index(r, list->modelColumn(), root);
        // Only Qt::Checked counts, so a partly checked item does not. Without a selection model,
        // items without a tick count as off.
        const bool on = isTickable(item) ? item.data(Qt::CheckStateRole).toInt() == Qt::Checked
                                         : selection && selection->isSelected(item);
        if (on)
            ++count;
    }
    return count;
}

bool clsListBoxEX::F_LB_AllSelect(QListView *list, int mode, bool showError) const
{
    if (!list || !list->model()) {
        reportFailure(showError);
        return false;
    }
    QAbstractItemModel *model = list->model();
    QItemSelectionModel *selection = list->selectionModel();
    const QModelIndex root = list->rootIndex();
    const int rows = model->rowCount(root);
    const bool select = mode != 0;
    // Any mode that allows more than one item to be selected.
    const bool several = list->selectionMode() == QAbstractItemView::MultiSelection ||
                         list->selectionMode() == QAbstractItemView::ExtendedSelection ||
                         list->selectionMode() == QAbstractItemView::ContiguousSelection;
    bool ok = true;
    QItemSelection untickable; // items counted by their selection, in contiguous runs
    for (int r = 0; r < rows; ++r) {
        const QModelIndex item = model->index(r, list->modelColumn(), root);
        if (isTickable(item)) {
            // Ticks are changed through the model even when the call later fails.
            model->setData(item, select ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            continue;
        }
        // Adjacent untickable rows merge into one range. Untickable rows 0 and 1, a tickable row 2
        // and untickable rows 3 and 4 give the ranges 0–1 and 3–4, and one select call covers
        // both.
        if (!untickable.isEmpty() && untickable.last().bottom() == r - 1)
            untickable.last() = QItemSelectionRange(untickable.last().topLeft(), item);
        else
            untickable.append(QItemSelectionRange(item));
    }
    if (selection && !untickable.isEmpty()) {
        if (!select) {
            // Clearing is allowed in every selection mode.
            selection->select(untickable, QItemSelectionModel::Deselect);
        } else if (several) {
            selection->select(untickable, QItemSelectionModel::Select);
        } else if (rows == 1) {
            selection->select(untickable, QItemSelectionModel::ClearAndSelect);
        } else {
            ok = false; // a single-selection list cannot hold every item selected
        }
    }
    if (!ok)
        reportFailure(showError);
    return ok;
}

bool clsListBoxEX::F_LB_TextExists(QListView *list, const QString &text, bool showError) const
{
    if (!list || !list->model()) {
        reportFailure(showError);
        return false;
    }
    const QAbstractItemModel *model = list->model();
    const QModelIndex root = list->rootIndex();
    for (int r = 0, n = model->rowCount(root); r < n; ++r) {
        // The display text is compared. showError matters only when there is no list.
        const QString itemText = model->index(r, list->modelColumn(), root).data().toString();
        if (itemText.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace veld
