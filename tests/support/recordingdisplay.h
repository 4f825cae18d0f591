/*
 * Gives the record rules a display and a clock that a test controls. The setters store the latest
 * value per panel, field or day in maps, so a missing key means it was never set, and numbers are
 * kept as decimal text.
 */
#pragma once

#include <map>
#include <string>

#include "display.h"

namespace vantrel::testing
{

// Records what the record rules show, as the window would show it.
class RecordingDisplay final : public Display
{
public:
    void setStatusValue(int panel, std::int64_t value) override { status[panel] = std::to_string(value); }
    void setSpinValue(SpinEdit field, std::int64_t value) override { spins[field] = std::to_string(value); }
    bool weekdayPanelVisible() const override { return panelVisible; }
    void setWeekdayChecked(int day, bool checked) override { weekdays[day] = checked; }

    std::map<int, std::string> status;
    std::map<SpinEdit, std::string> spins;
    std::map<int, bool> weekdays;
    bool panelVisible = true;
};

class FixedClock final : public Clock
{
public:
    // The time of day is held as seconds since midnight: 20:30:15 becomes 73815.
    FixedClock(std::int32_t days, int hour, int minute, int second)
        : m_now{days, hour * 3600 + minute * 60 + second}
    {
    }
    LocalDateTime now() const override { return m_now; }

private:
    LocalDateTime m_now;
};

}  // namespace vantrel::testing
