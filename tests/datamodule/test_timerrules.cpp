/*
 * Checks the rules of the timer table: the defaults of a new timer, the end time derived from
 * start and duration, the weekday text and the weekday boxes on the display. Tests that need a
 * timer build the module on a fixed clock, so date and time defaults are exact. Times are seconds
 * since midnight and dates are day numbers. The clock is declared before the module that holds its
 * address and so outlives it.
 */
#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "recordingdisplay.h"
#include "text1251.h"

using namespace vantrel;
using vantrel::testing::FixedClock;
using vantrel::testing::RecordingDisplay;

namespace
{

// Counts days from 1970-01-01.
constexpr std::int32_t Day = 20000;  // 2024-10-04

// Gives seconds since midnight, for example 22:15:07 as 80107. Nothing is wrapped at 24 hours, so
// callers pass the time already wrapped.
std::int32_t hms(int h, int m, int s = 0)
{
    return h * 3600 + m * 60 + s;
}

TEST(TimerRules, NewTimerDefaultsFollowTheClock)
{
    struct Case
    {
        int hour, minute, second;
        std::int32_t end;
    };
    const Case cases[] = {
        {21, 15, 7, hms(22, 15, 7)},
        {23, 30, 0, hms(0, 30)},  // wraps past midnight
    };
    for (const Case &c : cases) {
        FixedClock clock(Day, c.hour, c.minute, c.second);
        // Without a display the rules must still run, so a null one is passed.
        TDM_7zi db(nullptr, &clock);
        Table &t = db.AlarmTable;
        t.append();
        EXPECT_EQ(t.asInt(AlarmF::STime), hms(c.hour, c.minute, c.second));
        EXPECT_EQ(t.asInt(AlarmF::LongTime), hms(1, 0));
        EXPECT_EQ(t.asInt(AlarmF::ETime), c.end);
        EXPECT_EQ(t.asInt(AlarmF::SDate), Day);
        EXPECT_EQ(cp1251ToUtf8(t.asText(AlarmF::alarmModeName)), "Один раз");
        EXPECT_EQ(t.asText(AlarmF::alarmTypeName), "Recording");
        EXPECT_EQ(t.asText(AlarmF::alarmDaysName), "");
        EXPECT_EQ(t.asInt(AlarmF::SvcIdx), 0);
        t.post();
    }
}

TEST(TimerRules, EndTimeFollowsStartAndDuration)
{
    FixedClock clock(Day, 12, 0, 0);
    TDM_7zi db(nullptr, &clock);
    Table &t = db.AlarmTable;
    t.append();
    t.setInt(AlarmF::STime, hms(20, 0));
    t.setInt(AlarmF::LongTime, hms(2, 45));
    EXPECT_EQ(t.asInt(AlarmF::ETime), hms(22, 45));
    // Moving the start keeps the duration and shifts the end: 21:00 plus 2:45 gives 23:45.
    t.setInt(AlarmF::STime, hms(21, 0));
    EXPECT_EQ(t.asInt(AlarmF::ETime), hms(23, 45));
    // Setting the end itself changes nothing else.
    t.setInt(AlarmF::ETime, hms(1, 0));
    EXPECT_EQ(t.asInt(AlarmF::STime), hms(21, 0));
    EXPECT_EQ(t.asInt(AlarmF::LongTime), hms(2, 45));
    t.setInt(AlarmF::alarmMode, 0);
    EXPECT_EQ(t.asText(AlarmF::alarmModeName), "Off");
    // The mode list has Codes 0 to 3 only, so 7 finds no row and the name becomes empty instead of
    // keeping "Off".
    t.setInt(AlarmF::alarmMode, 7);
    EXPECT_EQ(t.asText(AlarmF::alarmModeName), "");
    t.post();
}

// Bits 1 to 7 stand for Monday to Sunday; bit 0 and bits from 8 up add nothing. So 130, which is
// 128 + 2, gives Monday and Sunday.
TEST(TimerRules, WeekdayTextRunsTheSetDaysTogether)
{
    const std::pair<std::int32_t, const char *> cases[] = {
        {254, "Mo.Tu.We.Th.Fr.Sa.Su."},
        {1, ""},
        {130, "Mo.Su."},
        {2 | 8 | 32, "Mo.We.Fr."},
        {0x100 | 4, "Tu."},
    };
    for (const auto &[mask, text] : cases)
        EXPECT_EQ(TDM_7zi::weekdayNames(mask), text) << mask;
}

TEST(TimerRules, WeekdayBoxesFollowTheCurrentTimerOnlyWhileThePanelShows)
{
    RecordingDisplay display;
    FixedClock clock(Day, 8, 0, 0);
    TDM_7zi db(&display, &clock);
    Table &t = db.AlarmTable;
    // Mask 2 is Monday, shown in box 1; the second timer has no days.
    for (std::int32_t days : {2, 0}) {
        t.append();
        t.setInt(AlarmF::alarmDays, days);
        t.post();
    }
    t.first();
    EXPECT_TRUE(display.weekdays[1]);
    t.next();
    EXPECT_FALSE(display.weekdays[1]);
    // Filling the boxes while scrolling must not write their state back into either timer.
    EXPECT_EQ(t.row(0).asInt(AlarmF::alarmDays), 2);
    EXPECT_EQ(t.row(1).asInt(AlarmF::alarmDays), 0);

    // With the panel hidden, returning to the Monday timer leaves box 1 as the second timer set
    // it.
    display.panelVisible = false;
    t.first();
    EXPECT_FALSE(display.weekdays[1]);
}

}  // namespace
