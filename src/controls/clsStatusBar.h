#pragma once
// A one-part status bar along the bottom of a window that has none of its own
// (a dialog); the bar goes when this object goes.

#include <QPointer>
#include <QString>

class QStatusBar;
class QWidget;

namespace veld
{

class clsStatusBar
{
public:
    clsStatusBar() = default;
    ~clsStatusBar();
    clsStatusBar(const clsStatusBar &) = delete;
    clsStatusBar &operator=(const clsStatusBar &) = delete;

    // False when this object already has a bar or there is no window.
    bool F_CreateStatusBar(QWidget *window, bool sizeGrip);
    // The empty text clears the bar.
    void S_SetTextStatusBar(const QString &text);
    // Moves the bar to the bottom edge of the window, across its whole width.
    void S_ReSizeStatusBar(QWidget *window);

    QStatusBar *bar() const { return m_bar; }

private:
    QPointer<QStatusBar> m_bar;
};

} // namespace veld
