#pragma once

#include <QObject>

class CommandRunner;
class QMenu;
class TimerPage;

namespace vantrel
{
class TDM_7zi;
}

// The timer tab's commands: the menu "Добавить таймер" / "Удалить таймер"
// of the timer grid and the seven weekday boxes.
class TimerCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimerCommands)

public:
    // Nothing is owned; all outlive the commands.
    TimerCommands(vantrel::TDM_7zi &db, TimerPage *page, CommandRunner &runner, QObject *parent = nullptr);

    QMenu *menu() const { return m_menu; }

    // Adds a timer with the defaults of a new one, posted at once.
    void TBXItem20Click();
    // Switches the current timer off (mode 0); it stays in the table.
    void TBXItem21Click();
    // Box of day (1 Monday ... 7 Sunday) clicked to checked: sets or clears
    // that bit of the current timer's weekday mask; nothing without a timer
    // or when the mask already says so.
    void DBCheckBoxEh_1Click(int day, bool checked);
    // The boxes show the current timer's days (when the tab comes up).
    void showCurrentDays();

private:
    vantrel::TDM_7zi &m_db;
    TimerPage *m_page;
    CommandRunner &m_runner;
    QMenu *m_menu;
};
