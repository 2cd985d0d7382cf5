/*
 * Gives marked list widgets an accessibility interface whose items are checkable.
 * MakeAccessibleCheckList sets a property on the list and installs checkListFactory, which answers
 * only for a QListWidget carrying that property. The CheckListAccessible it returns makes a
 * CheckItemAccessible per row on demand, registers it with Qt and caches its id by row. It
 * unregisters those ids when it is itself destroyed. Each item keeps only a guarded list pointer
 * and a row number, so it reports whatever item is now at that row. A connection on itemChanged
 * announces check changes while assistive technology is active.
 */
#include "controls/CheckListAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QListWidget>
#include <QPointer>
#include <QWindow>

namespace veld
{
namespace
{

constexpr char kCheckListMark[] = "veldCheckList";

// One row of the list, read afresh on every question: an interface outlives
// changes of the list's rows and then speaks of the row at its position.
class CheckItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CheckItemAccessible(QListWidget *list, int row) : m_list(list), m_row(row) {}

    // Valid while the list lives and the row is still within it; after rows are removed, a row
    // number past the end turns invalid instead of naming a missing item.
    bool isValid() const override { return m_list && m_row < m_list->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    // The parent is looked up through Qt, so for a marked list it is the CheckListAccessible the
    // factory made.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        QListWidgetItem *i = item();
        return i && t == QAccessible::Name ? i->text() : QString();
    }

    QRect rect() const override
    {
        QListWidgetItem *i = item();
        if (!i)
            return {};
        const QRect r = m_list->visualItemRect(i);
        return QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        QListWidgetItem *i = item();
        if (!i)
            return s;
        s.selectable = true;
        s.focusable = true;
        s.checkable = true;
        s.checked = i->checkState() == Qt::Checked;
        s.selected = i->isSelected();
        s.focused = m_list->hasFocus() && m_list->currentRow() == m_row;
        // Hidden when the list is hidden, or when the row's rectangle lies wholly outside the
        // viewport, for example when it has been scrolled away.
        s.invisible = !m_list->isVisible() || !m_list->viewport()->rect().intersects(m_list->visualItemRect(i));
        s.disabled = !m_list->isEnabled();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; a screen reader reaches doAction through this
        // cast.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction(), setFocusAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &action) override
    {
        QListWidgetItem *i = item();
        if (!i || !m_list->isEnabled())
            return;
        if (action == toggleAction()) {
            // Toggle flips between checked and unchecked. The item's change then emits
            // itemChanged, whose connection announces the new state.
            i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        } else if (action == setFocusAction()) {
            m_list->setCurrentItem(i);
            m_list->setFocus();
        }
    }

    int row() const { return m_row; }

private:
    QListWidgetItem *item() const { return m_list ? m_list->item(m_row) : nullptr; }

    QPointer<QListWidget> m_list;
    int m_row;
};

class CheckListAccessible final : public QAccessibleWidget
{
public:
    explicit CheckListAccessible(QListWidget *list) : QAccessibleWidget(list, QAccessible::List) {}

    // Each item interface was registered in child(); unregistering it here deletes it, so no item
    // interface outlives the list's interface.
    ~CheckListAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= list()->count())
            return nullptr;
        // A cached id may name an interface Qt has already deleted. accessibleInterface then gives
        // null, and a new interface is made for that row, replacing the cache entry.
        if (const auto found = m_items.constFind(index); found != m_items.cend())
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(*found))
                return known;
        auto *item = new CheckItemAccessible(list(), index);
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *item = dynamic_cast<const CheckItemAccessible *>(child);
        // Only a valid item whose parent is this interface has an index, and its stored row is
        // that index.
        return item && item->isValid() && item->parent() == this ? item->row() : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint p = list()->viewport()->mapFromGlobal(QPoint(x, y));
        QListWidgetItem *i = list()->itemAt(p);
        return i ? child(list()->row(i)) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        // A child has focus only while the list has keyboard focus and a current row exists;
        // currentRow is -1 when there is none.
        return list()->hasFocus() && list()->currentRow() >= 0 ? child(list()->currentRow()) : nullptr;
    }

private:
    QListWidget *list() const { return static_cast<QListWidget *>(widget()); }
    // Mutable because the const child() fills the cache.
    mutable QHash<int, QAccessible::Id> m_items;
};

QAccessibleInterface *checkListFactory(const QString &className, QObject *object)
{
    // Every other object gets null, so Qt gives it the interface it would make anyway.
    if (className != QLatin1String("QListWidget") || !object || !object->property(kCheckListMark).toBool())
        return nullptr;
    return new CheckListAccessible(static_cast<QListWidget *>(object));
}

} // namespace

void MakeAccessibleCheckList(QListWidget *list)
{
    list->setProperty(kCheckListMark, true);
    // Installed once for the program: a second install would ask twice.
    QAccessible::removeFactory(checkListFactory);
    QAccessible::installFactory(checkListFactory);
    // With assistive technology on, Qt may already have made the list's usual
    // interface (when the list was created); it gives way to this one.
    if (QAccessible::isActive()) {
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(list);
        // Deleting the old interface and querying again makes Qt ask the factories anew, which now
        // gives a CheckListAccessible.
        if (made && !dynamic_cast<CheckListAccessible *>(made)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
            QAccessible::queryAccessibleInterface(list);
        }
    }
    QObject::connect(list, &QListWidget::itemChanged, list, [list](QListWidgetItem *item) {
        if (!QAccessible::isActive())
            return;
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(list, changed);
        // The child index is the row, matching how CheckListAccessible numbers its children.
        event.setChild(list->row(item));
        QAccessible::updateAccessibility(&event);
    });
}

} // namespace veld
