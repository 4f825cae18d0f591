/*
 * Keeps a tray icon for the main window and moves the window between hidden and shown. The icon's
 * double click and its menu's first entry both end in restoreWindow(), while the window reports
 * its own minimising through windowMinimised().
 */
#include "trayicon.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

TrayIcon::TrayIcon(QMainWindow *window, const QString &hint)
    : QObject(window)
    , m_window(window)
{
    // Owned by the window, as setContextMenu() does not take ownership.
    m_menu = new QMenu(window);
    m_menu->setObjectName(QStringLiteral("TrayPopupMenu"));
    QAction *openItem = m_menu->addAction(QStringLiteral("Открыть"), this, &TrayIcon::restoreWindow);
    openItem->setObjectName(QStringLiteral("TBXItem8"));
    m_menu->addSeparator();
    QAction *closeItem = m_menu->addAction(QStringLiteral("Закрыть"), window, &QWidget::close);
    closeItem->setObjectName(QStringLiteral("TBXItem10"));

    m_icon = new QSystemTrayIcon(window->windowIcon(), this);
    m_icon->setToolTip(hint);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            restoreWindow();
    });
    if (isAvailable())
        m_icon->show();
}

bool TrayIcon::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::restoreWindow()
{
    m_window->show();
    // Clears only the minimised flag, so a maximised window comes back maximised.
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->raise();
    m_window->activateWindow();
}

void TrayIcon::windowMinimised()
{
    if (!isAvailable())
        return;
    // Hiding inside the state change itself would be undone by the window
    // manager's own handling of it.
    QTimer::singleShot(0, m_window, [window = m_window] {
        // Checked again because the window may have been restored before the timer fired. With the
        // window as context, the call is dropped if the window is destroyed first.
        if (window->isMinimized())
            window->hide();
    });
}
