#pragma once
// A progress bar placed at a given spot of a window. Range, value and colours
// are kept by this object and applied when the bar is created; every operation
// without a bar only records. A new object has the range 0 to 100 and no bar.

#include <QColor>
#include <QPointer>

class QProgressBar;
class QWidget;

namespace veld
{

class clsPrgBar
{
public:
    clsPrgBar() = default;
    ~clsPrgBar();
    clsPrgBar(const clsPrgBar &) = delete;
    clsPrgBar &operator=(const clsPrgBar &) = delete;

    void SetParentObject(QWidget *window);
    // Position and size in pixels of the window. Without a window nothing
    // happens; a bar made earlier is replaced.
    void Create(int left, int top, int width, int height, bool smooth, bool vertical);
    void SetBackColor(const QColor &colour);
    void SetBarColor(const QColor &colour);
    // An upper bound of 0 or less leaves the range unchanged.
    void SetRange(int upper, int lower);
    // Brought into the range.
    void Value(int value);
    int Value() const { return m_value; }
    void Destroy();

    QProgressBar *bar() const { return m_bar; }
    int upper() const { return m_upper; }
    int lower() const { return m_lower; }

private:
    void applyLook();

    QPointer<QWidget> m_window;
    QPointer<QProgressBar> m_bar;
    QColor m_back = Qt::white;
    QColor m_barColour = QColor(0, 0, 255);
    bool m_smooth = true;
    int m_upper = 100;
    int m_lower = 0;
    int m_value = 0;
};

} // namespace veld
