/*
 * Gives menu items whose text holds a tab their own accessibility object, so that caption and
 * shortcut are reported apart. Once InstallMenuAccessibility has registered the factory, Qt calls
 * it with an object that needs an interface, and it answers for an action that belongs to a menu.
 * The resulting object keeps no copy of the item: each query reads the live menu and action, and
 * the press action triggers the same QAction a click does.
 */
#include "ui/MenuAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>

namespace {

// A menu item as a screen reader names it: its text up to the tab that puts the shortcut
// beside it, without the '&' of the mnemonic; the shortcut is its accelerator.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItemAccessible(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    bool isValid() const override { return !menu_.isNull() && !action_.isNull(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return MenuItemName(action_->text());
        if (kind == QAccessible::Accelerator)
            return MenuItemShortcut(action_->text());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid() || !menu_->isVisible())
            return {};
        const QRect local = menu_->actionGeometry(action_);
        return QRect(menu_->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // The frame applies the enabling rules only while the popup is open, so an item of a
        // closed menu reports itself enabled.
        state.disabled = !action_->isEnabled();
        state.invisible = !menu_->isVisible() || !action_->isVisible();
        state.offscreen = state.invisible;
        state.focusable = true;
        if (menu_->activeAction() == action_) {
            state.focused = true;
            state.selected = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result is a void pointer: the action interface is the
        // second base, and its address can differ from that of this object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Triggering reaches the frame's RunCommand, which checks the command's enabling again.
        if (name == pressAction() && isValid() && action_->isEnabled())
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction() && isValid() && !MenuItemShortcut(action_->text()).isEmpty())
            return {MenuItemShortcut(action_->text())};
        return {};
    }

private:
    // Guarded pointers that own nothing: they turn null when the menu or the action is destroyed,
    // which isValid reports.
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

QAccessibleInterface* MenuItemAccessibleFactory(const QString& className, QObject* object)
{
    // Qt also tries the names of base classes, so subclasses of QAction arrive here too, and the
    // name match justifies the static cast below.
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto* action = static_cast<QAction*>(object);
    if (!action->text().contains(u'\t'))
        return nullptr; // the toolkit's own item says it right
    for (QObject* owner : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            return new MenuItemAccessible(menu, action);
    return nullptr;
}

} // namespace

QString MenuItemName(const QString& text)
{
    QString name = text.section(u'\t', 0, 0);
    // "&&" is a shown '&'; a lone '&' marks the mnemonic.
    QString plain;
    // "&Open" gives "Open" and "A && B" gives "A & B". The extra step consumes the character after
    // the '&', so the second '&' of a pair is not taken for a new mnemonic; a lone '&' at the end
    // is dropped.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'&') {
            if (i + 1 < name.size() && name[i + 1] == u'&')
                plain += u'&';
            ++i;
            if (i < name.size() && name[i] != u'&')
                plain += name[i];
            continue;
        }
        plain += name[i];
    }
    return plain;
}

QString MenuItemShortcut(const QString& text)
{
    return text.contains(u'\t') ? text.section(u'\t', 1) : QString();
}

void InstallMenuAccessibility()
{
    // The static initialiser runs on the first call only, so a further frame does not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(MenuItemAccessibleFactory);
        return true;
    }();
    static_cast<void>(installed);
}
