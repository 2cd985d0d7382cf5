#pragma once
// Lists whose items carry a tick box, as assistive technology meets them: each
// item is a checkable list item whose Toggle action ticks or clears it, the
// same as a click on its box or Space. (Qt's own item-view items toggle their
// selection on Toggle, so a screen reader could not tick an item.)

class QListWidget;

namespace veld
{

// Makes `list` such a list; call before the list is first shown.
void MakeAccessibleCheckList(QListWidget *list);

} // namespace veld
