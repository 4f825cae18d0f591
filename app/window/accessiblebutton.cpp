/*
 * Gives check boxes and tool buttons an accessibility interface whose actions go through the
 * button's real click. install() registers a factory that Qt consults when an object needs an
 * interface; the factory declines other classes. The role, the popup state and the action list
 * rest on two questions asked afresh at each call: is there a menu, and does a click open it at
 * once. actionNames() and doAction() must stay in step, since a tool asks for what was listed.
 */
#include "accessiblebutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

namespace
{

QAccessibleInterface *buttonInterface(const QString &, QObject *object)
{
    // Null sends Qt on to its other factories, so other classes keep their usual interface. The
    // casts accept subclasses too.
    if (qobject_cast<QCheckBox *>(object) == nullptr && qobject_cast<QToolButton *>(object) == nullptr)
        return nullptr;
    return new AccessibleButton(qobject_cast<QAbstractButton *>(object));
}

// "&Open" is read "Open"; "&&" stands for one ampersand.
QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character as it is, so "A && B" gives "A & B". An
        // "&" at the very end marks nothing and is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

}  // namespace

AccessibleButton::AccessibleButton(QAbstractButton *button)
    : QAccessibleWidget(button)
{
    // What the button controls changes on these, as with Qt's own interface.
    addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)")
                                               : QStringLiteral("clicked()"));
}

void AccessibleButton::install()
{
    QAccessible::installFactory(buttonInterface);
}

QAbstractButton *AccessibleButton::button() const
{
    return qobject_cast<QAbstractButton *>(object());
}

QMenu *AccessibleButton::menu() const
{
    const auto *tool = qobject_cast<const QToolButton *>(object());
    if (tool == nullptr)
        return nullptr;
    if (QMenu *own = tool->menu())
        return own;
    // A toolbar's button is driven by its default action, so a menu set on the action is looked up
    // there.
    return tool->defaultAction() != nullptr ? tool->defaultAction()->menu<QMenu *>() : nullptr;
}

QMenu *AccessibleButton::instantMenu() const
{
    const auto *tool = qobject_cast<const QToolButton *>(object());
    return tool != nullptr && tool->popupMode() == QToolButton::InstantPopup ? menu() : nullptr;
}

QAccessible::Role AccessibleButton::role() const
{
    // Asked before checkability: a click on such a button opens the menu and toggles nothing, even
    // if it is checkable.
    if (instantMenu() != nullptr)
        return QAccessible::ButtonMenu;
    if (qobject_cast<const QCheckBox *>(object()) != nullptr || button()->isCheckable())
        return QAccessible::CheckBox;
    return QAccessible::Button;
}

QString AccessibleButton::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        QString name = widget()->accessibleName();
        if (name.isEmpty())
            name = withoutMnemonic(button()->text());
        if (!name.isEmpty())
            return name;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QAbstractButton *b = button();
    state.checkable = b->isCheckable();
    state.checked = b->isChecked();
    if (const auto *box = qobject_cast<const QCheckBox *>(b); box != nullptr && !b->isChecked())
        state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
    state.pressed = b->isDown();
    state.hasPopup = menu() != nullptr;
    return state;
}

QStringList AccessibleButton::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled()) {
        if (instantMenu() != nullptr)
            names << showMenuAction();
        else if (button()->isCheckable())
            names << toggleAction();
        else
            names << pressAction();
        // For a menu that a plain click does not open: a checkable tool button with one lists
        // Toggle, then ShowMenu.
        if (menu() != nullptr && instantMenu() == nullptr)
            names << showMenuAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void AccessibleButton::doAction(const QString &actionName)
{
    if (!widget()->isEnabled())
        return;
    auto *tool = qobject_cast<QToolButton *>(object());
    // On a check box tool is null, so ShowMenu falls through to the base class.
    if (actionName == showMenuAction() && tool != nullptr && menu() != nullptr) {
        tool->showMenu();
        return;
    }
    if (actionName == pressAction() || actionName == toggleAction()) {
        // A click on a button whose menu opens at once opens it.
        if (instantMenu() != nullptr)
            tool->showMenu();
        else
            button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
