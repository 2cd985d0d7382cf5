#pragma once
// What assistive technology reads of a screen's controls: every control's tip
// becomes its accessible description, so a screen sets names only where no
// caption, label or buddy says what a control is.

class QWidget;

namespace veld
{

// Gives every widget under `root` (and `root` itself) that has a tip its tip
// as its accessible description. Call once a screen's controls exist, and
// again after tips change.
void DescribeControlsByTips(QWidget *root);

} // namespace veld
