// Rules of the timer table: defaults of a new timer, the end time that
// follows start and duration, and the weekday check boxes.
#include "DataModule_7zi.h"

namespace vantrel
{

namespace
{

constexpr std::int32_t SecondsPerDay = 24 * 60 * 60;

}  // namespace

void TDM_7zi::installTimerRules()
{
    AlarmTable.afterInsert = [this](Table &t) {
        static const SystemClock systemClock;
        const LocalDateTime now = (m_clock ? m_clock : &systemClock)->now();
        t.setInt(AlarmF::STime, now.seconds);
        t.setInt(AlarmF::LongTime, 60 * 60);
        t.setInt(AlarmF::SDate, now.days);
        t.setInt(AlarmF::alarmDays, 0);
        t.setInt(AlarmF::alarmType, 1);
        t.setInt(AlarmF::alarmMode, 1);
        t.setInt(AlarmF::SvcIdx, 0);
    };
    AlarmTable.onFieldChange = [](Table &t, int field) {
        if (field != AlarmF::STime && field != AlarmF::LongTime)
            return;
        // A time of day: a sum of a day or more wraps past midnight.
        const std::int64_t end = static_cast<std::int64_t>(t.asInt(AlarmF::STime)) + t.asInt(AlarmF::LongTime);
        std::int64_t wrapped = end % SecondsPerDay;
        if (wrapped < 0)
            wrapped += SecondsPerDay;
        t.setInt(AlarmF::ETime, static_cast<std::int32_t>(wrapped));
    };
    AlarmTable.afterScroll = [this](Table &t) {
        if (!m_display || !m_display->weekdayPanelVisible() || t.current().isNull())
            return;
        const std::int32_t mask = t.asInt(AlarmF::alarmDays);
        for (int day = 1; day <= 7; ++day)
            m_display->setWeekdayChecked(day, (mask & (1 << day)) != 0);
    };
}

}  // namespace vantrel
