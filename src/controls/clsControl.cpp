/*
 * Builds a two-button spin widget beside a QLineEdit and keeps it in step with the box. A
 * SpinRange holds the value; each step first adopts a valid typed number, then steps, then writes
 * the formatted value back. An event filter on the box passes on its enable and show changes and
 * turns the Up and Down keys into steps. clsControl creates spins sized against the box's geometry
 * and deletes them.
 */
#include "controls/clsControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace veld
{

UpDownControl::UpDownControl(QLineEdit *buddy, const SpinRange &range, QWidget *parent)
    : QWidget(parent), m_buddy(buddy), m_range(range), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *button : {m_up, m_down}) {
        // Auto-repeat keeps stepping while a button is held down; taking no focus keeps typing in
        // the box.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(QStringLiteral("値を増やす"));
    m_down->setAccessibleName(QStringLiteral("値を減らす"));
    connect(m_up, &QToolButton::clicked, this, &UpDownControl::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDownControl::stepDown);
    if (m_buddy)
        m_buddy->installEventFilter(this);
    // The box's text is replaced at once by the formatted start value.
    showValue();
}

QLineEdit *UpDownControl::buddy() const
{
    return qobject_cast<QLineEdit *>(m_buddy.data());
}

void UpDownControl::takeTypedValue()
{
    QLineEdit *box = buddy();
    if (!box)
        return;
    // Text that does not parse leaves the last position in place; a parsed value outside the range
    // is clamped.
    if (auto typed = SpinRange::readText(box->text()))
        m_range.setPosition(*typed);
}

void UpDownControl::showValue()
{
    if (QLineEdit *box = buddy())
        box->setText(m_range.text());
}

void UpDownControl::stepUp()
{
    takeTypedValue();
    m_range.stepUp();
    showValue();
}

void UpDownControl::stepDown()
{
    takeTypedValue();
    m_range.stepDown();
    showValue();
}

bool UpDownControl::eventFilter(QObject *watched, QEvent *event)
{
    // The spin is enabled, shown and hidden with its box.
    if (watched == m_buddy && event->type() == QEvent::EnabledChange)
        setEnabled(m_buddy->isEnabled());
    if (watched == m_buddy && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setVisible(!m_buddy->isHidden());
    // Up and Down are consumed so that the box does not act on them; every other event passes on.
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up) {
            stepUp();
            return true;
        }
        if (key == Qt::Key_Down) {
            stepDown();
            return true;
        }
    }
    return false;
}

QPointer<UpDownControl> clsControl::F_UpDownCreate(QWidget *window, QLineEdit *textBox, int upper, int lower,
                                                   int position, bool)
{
    if (!textBox)
        return nullptr;
    QWidget *parent = textBox->parentWidget() ? textBox->parentWidget() : window;
    if (!parent)
        return nullptr;
    auto *spin = new UpDownControl(textBox, SpinRange(upper, lower, position), parent);
    // The width is capped at the box's width so the narrowed box never gets a negative width. With
    // an extent of 16 and a 100-wide box at x 10, the spin is 18 wide at x 92 and the box becomes
    // 82 wide.
    const int spinWidth = std::min(textBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2, textBox->width());
    const QRect box = textBox->geometry();
    textBox->resize(box.width() - spinWidth, box.height());
    spin->setGeometry(box.x() + box.width() - spinWidth, box.y(), spinWidth, box.height());
    // The filter sees only later changes, so the box's current state is copied here.
    spin->setEnabled(textBox->isEnabled());
    spin->setVisible(!textBox->isHidden());
    return spin;
}

void clsControl::S_UpDownDestroy(const QPointer<UpDownControl> &handle)
{
    delete handle.data();
}

} // namespace veld
