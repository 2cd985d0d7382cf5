/*
 * Looks up top-level windows by name and switches a window's stay-on-top flag.
 */
#include "controls/clsForm.h"

#include <QApplication>
#include <QWidget>

namespace veld
{

bool clsForm::F_CheckDispForm(const QString &formName) const
{
    if (formName.isEmpty())
        return false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == formName)
            return true;
        const QString className = QString::fromLatin1(w->metaObject()->className());
        // The "::" prefix lets a namespaced class match by its bare name, while "MyForm" does not
        // match "Form"; hidden windows count too.
        if (className == formName || className.endsWith(QStringLiteral("::") + formName))
            return true;
    }
    return false;
}

int clsForm::F_SetFormTop(QWidget *window, int mode) const
{
    if (!window || (mode != 0 && mode != 1))
        return 0;
    const bool visible = window->isVisible();
    // Changing the window flags hides the window; it is shown again as it was.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, mode == 0);
    // A window that was hidden stays hidden.
    if (visible)
        window->show();
    return 1;
}

} // namespace veld
