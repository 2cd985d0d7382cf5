/*
 * Puts one QStatusBar on a window by plain geometry, not a layout, so S_ReSizeStatusBar must be
 * called again whenever the window changes size.
 */
#include "controls/clsStatusBar.h"

#include <QStatusBar>

namespace veld
{

clsStatusBar::~clsStatusBar()
{
    delete m_bar.data();
}

bool clsStatusBar::F_CreateStatusBar(QWidget *window, bool sizeGrip)
{
    if (m_bar || !window)
        return false;
    m_bar = new QStatusBar(window);
    m_bar->setSizeGripEnabled(sizeGrip);
    S_ReSizeStatusBar(window);
    m_bar->show();
    return true;
}

void clsStatusBar::S_SetTextStatusBar(const QString &text)
{
    if (!m_bar)
        return;
    if (text.isEmpty())
        m_bar->clearMessage();
    else
        m_bar->showMessage(text);
}

void clsStatusBar::S_ReSizeStatusBar(QWidget *window)
{
    if (!m_bar || !window)
        return;
    // With a window 300 px tall and a hinted height of 20, the bar's top edge lands at 280.
    const int height = m_bar->sizeHint().height();
    m_bar->setGeometry(0, window->height() - height, window->width(), height);
}

} // namespace veld
