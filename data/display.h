#pragma once

#include <cstdint>

namespace vantrel
{

// The number fields of the panel toolbars that the record rules keep up to date.
enum class SpinEdit : std::uint8_t
{
    TBXSpinEditItem1  // " Номер канала", TV tab
    , TBXSpinEditItem2  // " Номер канала", radio tab
    , TBXSpinEditItem3  // " Номер ", satellite panel
    , TBXSpinEditItem4  // " Номер", transponder panel
};

// What the record rules show in the editor window: status-bar panels, number
// fields and the weekday check boxes. The window implements it; tests record it.
// Values are whole numbers; the window shows them as plain decimal text.
class Display
{
public:
    virtual ~Display() = default;
    virtual void setStatusValue(int panel, std::int64_t value) = 0;
    virtual void setSpinValue(SpinEdit field, std::int64_t value) = 0;
    // Whether the panel "Дни недели" with the weekday check boxes is visible.
    virtual bool weekdayPanelVisible() const = 0;
    // Check box day (1 Monday ... 7 Sunday).
    virtual void setWeekdayChecked(int day, bool checked) = 0;
};

// Local date and time, as the timer defaults read them.
struct LocalDateTime
{
    std::int32_t days = 0;  // days since 1970-01-01
    std::int32_t seconds = 0;  // seconds since midnight
};

class Clock
{
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// The machine's local clock.
class SystemClock final : public Clock
{
public:
    LocalDateTime now() const override;
};

}  // namespace vantrel
