#include "controls/AccessibleTexts.h"

#include <QWidget>

namespace veld
{

void DescribeControlsByTips(QWidget *root)
{
    if (!root)
        return;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets)
        if (!w->toolTip().isEmpty() && w->accessibleDescription() != w->toolTip())
            w->setAccessibleDescription(w->toolTip());
}

} // namespace veld
