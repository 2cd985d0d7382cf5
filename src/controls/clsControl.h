#pragma once
// Numeric spin controls attached to text boxes. A spin sits at the right edge
// of its text box, which it narrows by its own width; it steps by 1, wraps from
// one bound to the other and writes its value into the box with thousands
// separators ("4,000"). The Up and Down keys in the box step it too. Before a
// step it takes over a valid number typed in the box. It is enabled, shown and
// hidden with its box.

#include "controls/SpinRange.h"

#include <QPointer>
#include <QWidget>

#include <QLineEdit>
class QToolButton;

namespace veld
{

// The spin widget; its parent (the text box's parent) owns it.
class UpDownControl : public QWidget
{
    Q_OBJECT
public:
    UpDownControl(QLineEdit *buddy, const SpinRange &range, QWidget *parent);

    const SpinRange &range() const { return m_range; }
    QLineEdit *buddy() const;
    void stepUp();
    void stepDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeTypedValue();
    void showValue();

    // Held as a widget: the box may be half destroyed when its last events arrive.
    QPointer<QWidget> m_buddy;
    SpinRange m_range;
    QToolButton *m_up;
    QToolButton *m_down;
};

class clsControl
{
public:
    // Attaches a new spin to `textBox`; `window` holds it when the box has no
    // parent. Returns the spin, or null when there is no text box. The handle
    // turns null by itself when the spin's window is destroyed first.
    QPointer<UpDownControl> F_UpDownCreate(QWidget *window, QLineEdit *textBox, int upper, int lower, int position,
                                           bool showError);
    // Removes the spin; the text box keeps its narrowed width. Null is ignored.
    void S_UpDownDestroy(const QPointer<UpDownControl> &handle);
};

} // namespace veld
