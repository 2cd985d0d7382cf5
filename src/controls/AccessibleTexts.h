#pragma once
// What assistive technology reads of a screen's controls: every control's tip
// becomes its accessible description, so a screen sets names only where no
// caption, label or buddy says what a control is.

#include <initializer_list>

class QWidget;

namespace veld
{

// Gives every widget under `root` (and `root` itself) that has a tip its tip
// as its accessible description, and labels the named combo boxes (see
// LabelNamedComboBoxes). Call once a screen's controls exist, and again after
// tips change.
void DescribeControlsByTips(QWidget *root);

// On Linux a combo box tells assistive technology its current item as its
// name, and a screen reader names it by the label it is labelled by. Every
// combo box under `root` with an accessible name and no label of its own gets
// a label that is never shown, with that name as its text. Calling it again
// adds nothing.
void LabelNamedComboBoxes(QWidget *root);

// Makes Tab visit the controls in this order (a screen's reading order); null
// entries are skipped.
void SetTabOrder(std::initializer_list<QWidget *> order);

} // namespace veld
