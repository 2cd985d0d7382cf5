/*
 * Copies each widget's tooltip into its accessible description and gives named combo boxes hidden
 * buddy labels. DescribeControlsByTips ends by calling LabelNamedComboBoxes, and SetTabOrder links
 * focus order pair by pair over the non-null entries.
 */
#include "controls/AccessibleTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace veld
{
namespace
{

bool hasLabel(QWidget *control)
{
    QWidget *parent = control->parentWidget();
    if (!parent)
        return false;
    // Qt reports a label as labelling a control only when both share a parent.
    const QList<QLabel *> labels = parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    for (QLabel *label : labels)
        if (label->buddy() == control)
            return true;
    return false;
}

} // namespace

void DescribeControlsByTips(QWidget *root)
{
    if (!root)
        return;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // The root is not among its own children, so it is added first to get its own tip copied too.
    widgets.prepend(root);
    for (QWidget *w : widgets)
        if (!w->toolTip().isEmpty() && w->accessibleDescription() != w->toolTip())
            w->setAccessibleDescription(w->toolTip());
    LabelNamedComboBoxes(root);
}

void LabelNamedComboBoxes(QWidget *root)
{
    if (!root)
        return;
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        // The skip on hasLabel is what makes a second call add nothing: the hidden buddy label
        // made below is found next time.
        if (combo->accessibleName().isEmpty() || !combo->parentWidget() || hasLabel(combo))
            continue;
        auto *label = new QLabel(combo->accessibleName(), combo->parentWidget());
        label->setObjectName(combo->objectName() + QStringLiteral("Label"));
        label->setBuddy(combo);
        label->hide();
    }
}

void SetTabOrder(std::initializer_list<QWidget *> order)
{
    QWidget *previous = nullptr;
    for (QWidget *w : order) {
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace veld
