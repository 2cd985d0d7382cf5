#pragma once
// Helpers of the screen tests: finding a control by its name, typing into a
// text box and clicking a button, and checking that every prompt was expected.

#include "support/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace veld::test
{

template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

inline void type(QWidget &w, const char *name, const QString &text)
{
    auto *e = child<QLineEdit>(w, name);
    e->clear();
    e->setFocus();
    e->insert(text); // key events carry ASCII only
}

inline void click(QWidget &w, const char *name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// The controls under `root` that a screen reader could not name: each as its
// class and object name. Buttons, text boxes, lists, combo and spin boxes count; a
// combo box needs a label (a buddy, shown or not).
inline QStringList UnnamedControls(QWidget &root)
{
    QStringList unnamed;
    for (QWidget *w : root.findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                             (qobject_cast<QAbstractItemView *>(w) && !qobject_cast<QHeaderView *>(w)) ||
                             qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                             qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
        if (!control)
            continue;
        // Qt's own helpers (the menu bar's overflow button, a table's corner) are not the screen's controls.
        if (w->objectName().startsWith(QLatin1String("qt_")) || w->inherits("QTableCornerButton"))
            continue;
        // A combo box's own line edit and list are named through the combo box.
        if (qobject_cast<QComboBox *>(w->parentWidget()) || w->inherits("QComboBoxPrivateContainer") ||
            (w->parentWidget() && w->parentWidget()->inherits("QComboBoxPrivateContainer")))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // On Linux a combo box reports its current item as its name: only a label names it.
        const bool named = a && (qobject_cast<QComboBox *>(w) ? !a->relations(QAccessible::Label).isEmpty()
                                                              : !a->text(QAccessible::Name).trimmed().isEmpty());
        if (!named)
            unnamed << QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->objectName());
    }
    return unnamed;
}

// The controls under `root` that Tab visits, by object name, in the order it
// visits them from `first` round to the one before it (disabled ones too: they
// take their turn once enabled).
inline QStringList TabOrder(QWidget &root, const char *first)
{
    QStringList names;
    for (QWidget *w = root.nextInFocusChain(); w != &root; w = w->nextInFocusChain())
        if (root.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&root) &&
            !w->objectName().startsWith(QLatin1String("qt_")))
            names << w->objectName();
    const qsizetype start = names.indexOf(QLatin1String(first));
    if (start > 0)
        names = names.mid(start) + names.mid(0, start);
    return names;
}

namespace detail
{
inline void collectHidden(QLayout *layout, QStringList &hidden)
{
    // A stacked layout shows one page at a time by design.
    if (!layout || qobject_cast<QStackedLayout *>(layout))
        return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *inner = item->layout())
            collectHidden(inner, hidden);
        else if (QWidget *w = item->widget(); w && !w->isVisible())
            hidden << (w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName());
    }
}
} // namespace detail

// The controls that a layout of a shown screen holds but that are not on view,
// by object name (class name when unnamed): in a shown window every control
// placed in a layout should be visible, unless the screen hides it on purpose.
// Only layouts whose widget is itself visible count (a hidden page, a closed
// frame are the screen's choice, not a fault).
inline QStringList HiddenLayoutControls(QWidget &screen)
{
    QStringList hidden;
    QList<QWidget *> widgets = screen.findChildren<QWidget *>();
    widgets.prepend(&screen);
    for (QWidget *w : widgets)
        if (w->isVisible() && !qobject_cast<QStackedWidget *>(w))
            detail::collectHidden(w->layout(), hidden);
    hidden.sort();
    return hidden;
}

// The captions of a shown screen that do not fit their control, as "name:
// text": buttons, check boxes, labels and frame titles narrower than their
// text needs, and list headings narrower than their caption.
inline QStringList CutCaptions(QWidget &screen)
{
    QStringList cut;
    for (QWidget *w : screen.findChildren<QWidget *>()) {
        if (!w->isVisible() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString text;
        if (auto *p = qobject_cast<QPushButton *>(w)) {
            // A push button's size hint has a style's minimum width: only its text counts.
            const QString plain = QString(p->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
            if (!plain.isEmpty() && p->width() < p->fontMetrics().horizontalAdvance(plain) + 6)
                cut << QStringLiteral("%1: %2").arg(w->objectName(), p->text());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && l->textFormat() != Qt::RichText)
            text = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        if (!text.isEmpty() && w->width() < w->minimumSizeHint().width())
            cut << QStringLiteral("%1: %2").arg(w->objectName(), text);
        if (auto *h = qobject_cast<QHeaderView *>(w); h && h->orientation() == Qt::Horizontal && h->model())
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i) && h->sectionSize(i) < h->sectionSizeHint(i))
                    cut << QStringLiteral("%1: %2").arg(w->parentWidget() ? w->parentWidget()->objectName() : QString(),
                                                        h->model()->headerData(i, Qt::Horizontal).toString());
    }
    return cut;
}

// Runs an accessibility action (QAccessibleActionInterface::toggleAction(),
// pressAction(), ...) on a control, or on the child `child` of it (a list's
// item) when child >= 0, as assistive technology does: without a mouse click.
// False when the control offers no such action.
inline bool AccessibleAction(QWidget *control, const QString &action, int child = -1)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(control);
    if (a && child >= 0)
        a = a->child(child);
    QAccessibleActionInterface *actions = a ? a->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

// Acts in the middle of a screen's run: polls `ready` on every pass of the
// event loop the run lets through, and calls `act` (a press of the stop
// button, Esc) the first time it holds. Polls from construction until it goes.
class ActDuringRun
{
public:
    ActDuringRun(std::function<bool()> ready, std::function<void()> act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, ready = std::move(ready), act = std::move(act)] {
            if (ready() && m_ready++ == 0)
                act();
        });
        m_timer.start(0);
    }
    // How often `ready` held: 1 when the run ended at the act, as a stop should.
    int timesReady() const { return m_ready; }

private:
    QTimer m_timer;
    int m_ready = 0;
};

} // namespace veld::test

// Fails the Qt test when a control of the screen has no accessible name.
#define VERIFY_NAMED_CONTROLS(widget)                                                                                  \
    do {                                                                                                               \
        const QStringList unnamed_ = veld::test::UnnamedControls(widget);                                              \
        QVERIFY2(unnamed_.isEmpty(), qPrintable(QStringLiteral("unnamed: ") + unnamed_.join(QStringLiteral(", "))));   \
    } while (false)

// Fails the Qt test when a shown screen's layouts hold a control that is not
// on view, other than those named in `expected` (a QStringList, sorted).
#define VERIFY_LAYOUT_VISIBLE(widget, expected)                                                                        \
    do {                                                                                                               \
        const QStringList hidden_ = veld::test::HiddenLayoutControls(widget);                                          \
        QVERIFY2(hidden_ == QStringList(expected),                                                                     \
                 qPrintable(QStringLiteral("hidden: ") + hidden_.join(QStringLiteral(", "))));                         \
    } while (false)

// Fails the Qt test when a prompt was shown that nobody expected, or an expected one never came.
#define VERIFY_PROMPTS(prompts)                                                                                        \
    do {                                                                                                               \
        const QStringList problems_ = (prompts).problems();                                                            \
        QVERIFY2(problems_.isEmpty(), qPrintable(problems_.join('\n')));                                               \
    } while (false)
