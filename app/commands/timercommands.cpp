/*
 * Turns the timer grid's context menu and the seven weekday boxes into edits of the timer table.
 * The constructor wires each menu entry and box to a handler that runs through the command runner,
 * and the handlers end their edits with a post. Switching off and the day boxes act on the table's
 * current record, so which timer changes depends on the grid's position. The way back, from record
 * to boxes, is showCurrentDays, which no handler here calls.
 */
#include "timercommands.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QSignalBlocker>

#include "DataModule_7zi.h"
#include "commandrunner.h"
#include "datagrid.h"
#include "timerpage.h"

using vantrel::AlarmF::alarmDays;
using vantrel::AlarmF::alarmMode;

TimerCommands::TimerCommands(vantrel::TDM_7zi &db, TimerPage *page, CommandRunner &runner, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_page(page)
    , m_runner(runner)
{
    m_menu = new QMenu(page);
    m_menu->setObjectName(QStringLiteral("AlarmPopupMenu"));
    QAction *add = m_menu->addAction(QStringLiteral("Добавить таймер"), this, [this] {
        m_runner.run(QStringLiteral("Add timer"), [this] { TBXItem20Click(); });
    });
    add->setObjectName(QStringLiteral("TBXItem20"));
    QAction *off = m_menu->addAction(QStringLiteral("Удалить таймер"), this, [this] {
        m_runner.run(QStringLiteral("Switch timer off"), [this] { TBXItem21Click(); });
    });
    off->setObjectName(QStringLiteral("TBXItem21"));
    m_page->grid()->setContextMenu(m_menu);
    // The grid's keys add a timer too, as "Добавить таймер" does; the window
    // keeps it only once the user changed it.
    m_page->grid()->setAppendOnDown(true);
    m_page->grid()->setAppendOnInsert(true);

    const auto &boxes = m_page->weekdayBoxes();
    for (int day = 1; day <= 7; ++day) {
        // Days count from 1 and the array from 0; the lambda below copies day, so each box keeps
        // its own number.
        QCheckBox *box = boxes[static_cast<std::size_t>(day - 1)];
        connect(box, &QCheckBox::clicked, this, [this, day](bool checked) {
            m_runner.run(QStringLiteral("Weekday"), [this, day, checked] { DBCheckBoxEh_1Click(day, checked); });
        });
    }
}

void TimerCommands::TBXItem20Click()
{
    m_db.AlarmTable.append();
    m_db.AlarmTable.post();
}

void TimerCommands::TBXItem21Click()
{
    vantrel::Table &timers = m_db.AlarmTable;
    if (timers.current().isNull())
        return;
    timers.edit();
    timers.setInt(alarmMode, 0);
    timers.post();
}

void TimerCommands::DBCheckBoxEh_1Click(int day, bool checked)
{
    vantrel::Table &timers = m_db.AlarmTable;
    if (timers.current().isNull() || day < 1 || day > 7)
        return;
    const std::int32_t old = timers.asInt(alarmDays);
    // Only the low 16 bits are kept. The comparison below uses the untrimmed value, so a record
    // with higher bits set is rewritten even if the day's own bit already agrees.
    std::int32_t mask = old & 0xFFFF;
    // Day 3 is bit 8: checking it on a mask of 2 (Monday alone) gives 10, unchecking it gives 2
    // again. Bit 0 belongs to no day and passes through.
    const std::int32_t bit = 1 << day;
    mask = checked ? (mask | bit) : (mask & ~bit);
    if (old == mask)
        return;
    timers.edit();
    timers.setInt(alarmDays, mask);
    timers.post();
}

void TimerCommands::showCurrentDays()
{
    const vantrel::Table &timers = m_db.AlarmTable;
    const std::int32_t mask = timers.current().isNull() ? 0 : timers.asInt(alarmDays);
    const auto &boxes = m_page->weekdayBoxes();
    for (int day = 1; day <= 7; ++day) {
        QCheckBox *box = boxes[static_cast<std::size_t>(day - 1)];
        // setChecked emits toggled on a change; blocking it keeps a mere display from looking like
        // a switch to listeners.
        const QSignalBlocker blocker(box);
        box->setChecked((mask & (1 << day)) != 0);
    }
}
