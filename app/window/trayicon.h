#pragma once

#include <QObject>

class QMainWindow;
class QMenu;
class QSystemTrayIcon;

// The notification-area icon: hint, double click restores the window, a menu
// with "Открыть" and "Закрыть". Minimising hides the window from the task
// bar only when the icon can be shown; without a notification area the
// window stays in the task bar so the user can always get it back.
class TrayIcon final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayIcon)

public:
    // window is not owned and outlives the icon.
    TrayIcon(QMainWindow *window, const QString &hint);

    bool isAvailable() const;
    QMenu *menu() const { return m_menu; }

    // Brings the window back and to the foreground (TBXItem8Click).
    void restoreWindow();
    // Called by the window when it was minimised.
    void windowMinimised();

private:
    QMainWindow *m_window;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
};
