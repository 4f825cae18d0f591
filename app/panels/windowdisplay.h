#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QObject>

#include "display.h"

class QCheckBox;
class QLabel;
class NumberField;
class QWidget;

namespace vantrel
{
class TDM_7zi;
}

// What the record rules show in the window: the three value panels of the
// status bar, the four number fields and the weekday boxes. A load runs the
// rules for every record it reads, so the number texts are kept and shown
// once the event loop runs again (or at flush()), never once per record.
class WindowDisplay final : public QObject, public vantrel::Display
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowDisplay)

public:
    explicit WindowDisplay(QObject *parent = nullptr);

    // The widgets are not owned; each may be null until the window made it.
    void setStatusLabel(int panel, QLabel *label);
    void setSpinBox(vantrel::SpinEdit field, NumberField *spin);
    void setWeekdayPanel(QWidget *panel, const std::array<QCheckBox *, 7> &boxes);

    // Shows the values set since the last flush.
    void flush();
    // Shows the current records of db again in the number fields and the
    // weekday boxes, at once. The rules show them only when another record
    // becomes current; an undo, a redo or a move keeps the record current
    // and changes what these show of it.
    void showCurrentRecords(const vantrel::TDM_7zi &db);

    // The last value set for a number field, shown or not yet.
    std::optional<std::int64_t> spinValue(vantrel::SpinEdit field) const;
    // The last value set for a status panel (0-5), shown or not yet.
    std::optional<std::int64_t> statusValue(int panel) const;

    void setStatusValue(int panel, std::int64_t value) override;
    void setSpinValue(vantrel::SpinEdit field, std::int64_t value) override;
    bool weekdayPanelVisible() const override;
    void setWeekdayChecked(int day, bool checked) override;

private:
    void scheduleFlush();

    std::array<QLabel *, 6> m_labels{};
    std::array<std::optional<std::int64_t>, 6> m_pendingStatus{};
    std::array<std::optional<std::int64_t>, 6> m_lastStatus{};
    std::array<NumberField *, 4> m_spins{};
    std::array<std::optional<std::int64_t>, 4> m_pendingSpin{};
    std::array<std::optional<std::int64_t>, 4> m_lastSpin{};
    QWidget *m_weekdayPanel = nullptr;
    std::array<QCheckBox *, 7> m_weekdayBoxes{};
    bool m_flushScheduled = false;
};
