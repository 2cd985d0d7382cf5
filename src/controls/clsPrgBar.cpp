/*
 * Keeps a progress bar's range, value and colours on this object and hands them to a QProgressBar
 * whenever one exists. Create builds the bar from whatever was recorded, so SetParentObject must
 * come first, and setters called before Create still take effect. Bounds are always passed to the
 * bar as the smaller and larger of the two, so lower may exceed upper.
 */
#include "controls/clsPrgBar.h"

#include <QProgressBar>

#include <algorithm>

namespace veld
{

clsPrgBar::~clsPrgBar()
{
    Destroy();
}

void clsPrgBar::SetParentObject(QWidget *window)
{
    m_window = window;
}

void clsPrgBar::Create(int left, int top, int width, int height, bool smooth, bool vertical)
{
    if (!m_window)
        return;
    // Removing the earlier bar first means a second Create replaces it instead of leaving two bars
    // in the window.
    Destroy();
    m_smooth = smooth;
    m_bar = new QProgressBar(m_window);
    m_bar->setTextVisible(false);
    m_bar->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    m_bar->setGeometry(left, top, width, height);
    // SetRange(10, 50) stores upper 10 and lower 50, and this still gives the bar the range 10 to
    // 50.
    m_bar->setRange(std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    m_bar->setValue(m_value);
    applyLook();
    m_bar->show();
}

void clsPrgBar::applyLook()
{
    if (!m_bar)
        return;
    // A segmented bar draws its progress as separate blocks.
    const QString chunk = m_smooth ? QString() : QStringLiteral(" width: 8px; margin: 1px;");
    // The whole sheet is rebuilt on every call, so both colours and the segmented look are always
    // applied together.
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: 1px solid gray; }"
                                        " QProgressBar::chunk { background-color: %2;%3 }")
                             .arg(m_back.name(), m_barColour.name(), chunk));
}

void clsPrgBar::SetBackColor(const QColor &colour)
{
    m_back = colour;
    applyLook();
}

void clsPrgBar::SetBarColor(const QColor &colour)
{
    m_barColour = colour;
    applyLook();
}

void clsPrgBar::SetRange(int upper, int lower)
{
    if (upper <= 0)
        return;
    m_upper = upper;
    m_lower = lower;
    // The kept value is brought into the new range, e.g. value 80 with SetRange(50, 0) becomes 50.
    m_value = std::clamp(m_value, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (m_bar) {
        m_bar->setRange(std::min(m_lower, m_upper), std::max(m_lower, m_upper));
        m_bar->setValue(m_value);
    }
}

void clsPrgBar::Value(int value)
{
    m_value = std::clamp(value, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (m_bar)
        m_bar->setValue(m_value);
}

void clsPrgBar::Destroy()
{
    // The QPointer reads null once the bar is gone, including when the window deleted it, so a
    // repeated Destroy deletes nothing.
    delete m_bar.data();
}

} // namespace veld
