#pragma once
// Counting, (de)selecting and searching the items of a list whose items can be
// selected or ticked several at a time (a QListWidget or another QListView). An item that can be ticked counts by its
// tick, any other item by its selection.
//
// With the show-error flag set, a failure is also shown as a warning (when
// Prompts were given); without it, failures are silent and give the result shown.

#include <QString>

class QListView;

namespace veld
{

class Prompts;

class clsListBoxEX
{
public:
    explicit clsListBoxEX(Prompts *prompts = nullptr);

    // The number of selected (ticked) items; -1 when there is no list.
    int F_LB_GetSelectedNum(QListView *list, bool showError) const;
    // mode 0 clears every item, any other mode selects (ticks) every item.
    // False when there is no list, or when a single-selection list would have
    // to select several items.
    bool F_LB_AllSelect(QListView *list, int mode, bool showError) const;
    // True when an item's text equals `text` ignoring case; false for an empty list.
    bool F_LB_TextExists(QListView *list, const QString &text, bool showError) const;

private:
    void reportFailure(bool showError) const;
    Prompts *m_prompts;
};

} // namespace veld
