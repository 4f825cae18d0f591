/*
 * Gathers numbers for labels and number fields and writes them to the widgets in one pass. A
 * setter stores its value twice, as pending and as last, and queues a flush on a zero timer; the
 * flush shows the pending values and clears them, while the last ones stay for the getters.
 * Weekday boxes skip this queue and change at once.
 */
#include "windowdisplay.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include "DataModule_7zi.h"
#include "numberfield.h"

namespace
{

// The result indexes four-element arrays unchecked, so an enumerator's value must lie in 0 to 3.
std::size_t spinSlot(vantrel::SpinEdit field)
{
    return static_cast<std::size_t>(field);
}

}  // namespace

WindowDisplay::WindowDisplay(QObject *parent)
    : QObject(parent)
{
}

void WindowDisplay::setStatusLabel(int panel, QLabel *label)
{
    if (panel >= 0 && panel < 6)
        m_labels[static_cast<std::size_t>(panel)] = label;
}

void WindowDisplay::setSpinBox(vantrel::SpinEdit field, NumberField *spin)
{
    m_spins[spinSlot(field)] = spin;
}

void WindowDisplay::setWeekdayPanel(QWidget *panel, const std::array<QCheckBox *, 7> &boxes)
{
    m_weekdayPanel = panel;
    m_weekdayBoxes = boxes;
}

void WindowDisplay::setStatusValue(int panel, std::int64_t value)
{
    if (panel < 0 || panel >= 6)
        return;
    m_pendingStatus[static_cast<std::size_t>(panel)] = value;
    m_lastStatus[static_cast<std::size_t>(panel)] = value;
    scheduleFlush();
}

void WindowDisplay::setSpinValue(vantrel::SpinEdit field, std::int64_t value)
{
    m_pendingSpin[spinSlot(field)] = value;
    m_lastSpin[spinSlot(field)] = value;
    scheduleFlush();
}

std::optional<std::int64_t> WindowDisplay::statusValue(int panel) const
{
    if (panel < 0 || panel >= 6)
        return std::nullopt;
    return m_lastStatus[static_cast<std::size_t>(panel)];
}

std::optional<std::int64_t> WindowDisplay::spinValue(vantrel::SpinEdit field) const
{
    return m_lastSpin[spinSlot(field)];
}

bool WindowDisplay::weekdayPanelVisible() const
{
    // Qt's isVisible() is also false when a parent is hidden, so a panel on a tab that is not
    // showing counts as not visible.
    return m_weekdayPanel != nullptr && m_weekdayPanel->isVisible();
}

void WindowDisplay::setWeekdayChecked(int day, bool checked)
{
    if (day < 1 || day > 7)
        return;
    // Days run from 1 to 7, the boxes from index 0; a box is null until setWeekdayPanel() has
    // passed it in.
    QCheckBox *box = m_weekdayBoxes[static_cast<std::size_t>(day - 1)];
    if (box == nullptr)
        return;
    // The rules show the mask; that must not count as the user's click.
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

void WindowDisplay::scheduleFlush()
{
    // However many values arrive before the event loop runs, one timer serves them all.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, &WindowDisplay::flush);
}

void WindowDisplay::flush()
{
    // Cleared before the widgets are touched, so a value set from here on can queue another flush.
    // After a direct call the queued timer still fires and finds nothing left, or shows newer
    // values early.
    m_flushScheduled = false;
    for (std::size_t panel = 0; panel < m_labels.size(); ++panel) {
        if (!m_pendingStatus[panel])
            continue;
        if (m_labels[panel] != nullptr)
            m_labels[panel]->setText(QString::number(*m_pendingStatus[panel]));
        // Dropped even without a label: one attached later shows nothing until the next set.
        m_pendingStatus[panel].reset();
    }
    for (std::size_t slot = 0; slot < m_spins.size(); ++slot) {
        if (!m_pendingSpin[slot])
            continue;
        // Showing a position must not run the field's own move handling.
        if (NumberField *spin = m_spins[slot])
            spin->showValue(static_cast<int>(*m_pendingSpin[slot]));
        m_pendingSpin[slot].reset();
    }
}

void WindowDisplay::showCurrentRecords(const vantrel::TDM_7zi &db)
{
    using vantrel::SpinEdit;
    // What the rules show when the record becomes current: positions of
    // the satellite and the transponder, the service's N.
    if (const int position = db.SatelliteTable.recNo(); position > 0)
        setSpinValue(SpinEdit::TBXSpinEditItem3, position);
    if (const int position = db.TrTable.recNo(); position > 0)
        setSpinValue(SpinEdit::TBXSpinEditItem4, position);
    // Without a current record the fields keep their earlier numbers.
    if (db.ServiceTable.recNo() > 0) {
        const std::int32_t n = db.ServiceTable.asInt(vantrel::SvcF::N);
        setSpinValue(SpinEdit::TBXSpinEditItem1, n);
        setSpinValue(SpinEdit::TBXSpinEditItem2, n);
    }
    // No timer: no day ticked, as the tab shows it.
    const vantrel::Table &timers = db.AlarmTable;
    const std::int32_t days = timers.current().isNull() ? 0 : timers.asInt(vantrel::AlarmF::alarmDays);
    // Bit 0 of the mask is unused; day 1 is bit 1. A mask of 10 (2 + 8) ticks days 1 and 3, Monday
    // and Wednesday.
    for (int day = 1; day <= 7; ++day)
        setWeekdayChecked(day, (days & (1 << day)) != 0);
    flush();
}
