#pragma once

#include <QAccessibleWidget>

class QAbstractButton;
class QMenu;

// What assistive tools see of a check box or a tool button. Qt's own
// interface toggles a checkable button without clicking it, so a screen
// reader's "Toggle" changed the box and ran none of its command, and it
// offers no action at all for a tool button that only opens a menu. Here
// each action is the click a mouse would make: Toggle and Press click the
// button, ShowMenu opens its menu as a click on it does.
class AccessibleButton final : public QAccessibleWidget
{
public:
    // button is not owned; the interface lives no longer than it.
    explicit AccessibleButton(QAbstractButton *button);

    // Every check box and tool button asked for its interface from now on
    // gets this one. Call before the first is asked (interfaces are kept
    // once made); calling again changes nothing.
    static void install();

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QAbstractButton *button() const;
    // The menu a click opens at once; null when a click does something else.
    QMenu *instantMenu() const;
    // The menu of a tool button, its own or its action's; null when none.
    QMenu *menu() const;
};
