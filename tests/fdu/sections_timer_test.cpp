/*
 * Checks how timers load into AlarmTable and are saved again. The block holds hours, minutes and a
 * day number, while the table holds seconds, a duration and a day count. A timer names its service
 * by kind and number, which the load turns into a service code and the save turns back, so
 * loadTimers puts the services ahead of the timers. Saved timer i starts at 16 + 20 * i. Further
 * tests cover the rule tying the end to start and duration, blocks of more than 64 timers, and
 * values that stop the load.
 */
#include <gtest/gtest.h>

#include "block.h"
#include "fdufixture.h"
#include "sectionrecords.h"

using namespace vantrel;
using namespace fdutest;

namespace
{

constexpr std::uint16_t Mjd2008 = 54466;  // 2008-01-01
// Dates in the table count from 1970-01-01, which is Modified Julian Date 40587, so this is 54466
// - 40587 = 13879.
constexpr std::int32_t Days2008 = Mjd2008 - 40587;

// Gives seconds, the unit of the table's times and durations; hm(24, 0) stands for a whole day.
std::int32_t hm(int h, int m)
{
    return h * 3600 + m * 60;
}

// loadTimers gives the tests the same services, codes 0 to 2 for TV and 3 and 4 for radio, with
// the timer block third. A count of 0 means the number of timers passed in; another value goes
// into the header as it is.
class TimerSection : public FduFixture
{
protected:
    // Three TV services and two radio services, then the timers.
    FduLoadOutcome loadTimers(const std::vector<Bytes> &timers, std::uint32_t count = 0)
    {
        const Bytes tv = records({serviceRecord({.svcId = 1}), serviceRecord({.svcId = 2}), serviceRecord({.svcId = 3})});
        const Bytes radio = records({serviceRecord({.svcId = 4}), serviceRecord({.svcId = 5})});
        return loadBlocks({storedBlock(TvServiceBlockId, recordSection(3, tv)),
                           storedBlock(RadioServiceBlockId, recordSection(2, radio)),
                           storedBlock(TimerBlockId,
                                       recordSection(count ? count : static_cast<std::uint32_t>(timers.size()),
                                                     records(timers)))});
    }
};

TEST_F(TimerSection, TimesDatesAndDurations)
{
    struct Case
    {
        TimerRecord rec;
        std::int32_t start, end, duration;
        std::uint16_t endDate;
    };
    // Duration is end minus start, plus 24 hours when that is not above zero: 23:00 to 01:00 gives
    // -22 + 24 = 2 hours and an end date one day on. Equal times mean a full 24 hours, but the end
    // date is still written as the start's.
    const Case cases[] = {
        {{.startMinute = 30, .startHour = 21, .endMinute = 15, .endHour = 23}, hm(21, 30), hm(23, 15), hm(1, 45),
         Mjd2008},
        {{.startMinute = 0, .startHour = 23, .endMinute = 0, .endHour = 1}, hm(23, 0), hm(1, 0), hm(2, 0),
         Mjd2008 + 1},
        {{.startMinute = 10, .startHour = 8, .endMinute = 10, .endHour = 8}, hm(8, 10), hm(8, 10), hm(24, 0),
         Mjd2008},
    };
    std::vector<Bytes> recs;
    for (const Case &c : cases)
        recs.push_back(timerRecord(c.rec));
    // The start date of 0 alone makes the slot empty, so its end hour of 99 does not stop the load
    // and no row is added for it.
    recs.push_back(timerRecord({.startDate = 0, .endHour = 99}));  // an empty slot, whatever else it holds
    ASSERT_TRUE(loadTimers(recs).loaded());
    ASSERT_EQ(db.AlarmTable.totalRecordCount(), 3);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const RecordView t = db.AlarmTable.atPosition(static_cast<int>(i) + 1);
        EXPECT_EQ(t.asInt(AlarmF::STime), cases[i].start) << i;
        EXPECT_EQ(t.asInt(AlarmF::ETime), cases[i].end) << i;
        EXPECT_EQ(t.asInt(AlarmF::LongTime), cases[i].duration) << i;
        EXPECT_EQ(t.asInt(AlarmF::SDate), Days2008) << i;
    }
    const Bytes block = saveAndGetBlock(TimerBlockId);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::size_t at = 16 + 20 * i;
        EXPECT_EQ(getU16(block, at + 2), Mjd2008) << i;
        EXPECT_EQ(getU16(block, at + 6), cases[i].endDate) << i;
        EXPECT_EQ(getU16(block, at + 8), 255u);
        EXPECT_EQ(block[at + 19], 1);
        EXPECT_EQ(block[at + 1], cases[i].rec.startHour);
        EXPECT_EQ(block[at + 4], cases[i].rec.endMinute);
    }
}

TEST_F(TimerSection, LoadedTimersFollowTheEndTimeRuleAndItStillListensToEdits)
{
    // The reader writes start, end and duration in one step, without the
    // rule that keeps the end at start plus duration; what it writes must
    // agree with that rule, and editing a loaded timer must still run it.
    const TimerRecord recs[] = {
        {.startMinute = 30, .startHour = 21, .endMinute = 15, .endHour = 23},
        {.startMinute = 0, .startHour = 23, .endMinute = 0, .endHour = 1},
        {.startMinute = 10, .startHour = 8, .endMinute = 10, .endHour = 8},
        {.startMinute = 59, .startHour = 23, .endMinute = 0, .endHour = 0},
        {.startMinute = 0, .startHour = 0, .endMinute = 59, .endHour = 23},
    };
    std::vector<Bytes> blocks;
    for (const TimerRecord &r : recs)
        blocks.push_back(timerRecord(r));
    ASSERT_TRUE(loadTimers(blocks).loaded());
    Table &timers = db.AlarmTable;
    ASSERT_EQ(timers.totalRecordCount(), static_cast<int>(std::size(recs)));
    for (int pos = 1; pos <= timers.totalRecordCount(); ++pos) {
        const RecordView t = timers.atPosition(pos);
        // The remainder brings an end past midnight back into the day: 23:00 plus 2 hours is
        // 25:00, held as 01:00.
        EXPECT_EQ((t.asInt(AlarmF::STime) + t.asInt(AlarmF::LongTime)) % hm(24, 0), t.asInt(AlarmF::ETime)) << pos;
    }

    timers.setCurrentRow(1);  // 23:00 to 01:00
    timers.edit();
    // A new duration moves the end. A new start moves it as well while the duration stays: 23:30
    // plus 45 minutes is 24:15, so 00:15.
    timers.setInt(AlarmF::LongTime, hm(0, 45));
    EXPECT_EQ(timers.asInt(AlarmF::ETime), hm(23, 45));
    timers.setInt(AlarmF::STime, hm(23, 30));
    EXPECT_EQ(timers.asInt(AlarmF::ETime), hm(0, 15));
    timers.post();
    EXPECT_EQ(timers.atPosition(2).asInt(AlarmF::ETime), hm(0, 15));
}

TEST_F(TimerSection, ModeKindAndServiceLookups)
{
    struct Case
    {
        std::uint8_t modeKind;
        std::uint16_t number;
        int mode, svcType, svcIdx;
        std::uint8_t written;
    };
    // The high digit of modeKind is the mode, the low one the kind, 0 for TV. The table turns the
    // kind round: 1 is TV and 0 is radio. Numbers count from 0 within the kind, so radio number 1
    // is Code 3 + 1 = 4. The exact kind digit is not kept: 0x25 is written back as 0x21.
    const Case cases[] = {
        {0x21, 1, 2, 0, 4, 0x21},  // radio service N 2
        {0x30, 2, 3, 1, 2, 0x30},  // TV service N 3
        {0x25, 0, 2, 0, 3, 0x21},  // any nonzero kind digit is radio
        {0x10, 4, 1, 1, 0, 0x10},  // TV N 5 does not exist: Code 0, TV N 1
        {0x10, 0xFFFF, 1, 1, 0, 0x10},  // the highest number a timer names, N 65536
    };
    std::vector<Bytes> recs;
    for (const Case &c : cases)
        recs.push_back(timerRecord({.serviceNumber = c.number, .modeKind = c.modeKind, .days = 0x82}));
    ASSERT_TRUE(loadTimers(recs).loaded());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const RecordView t = db.AlarmTable.atPosition(static_cast<int>(i) + 1);
        EXPECT_EQ(t.asInt(AlarmF::alarmMode), cases[i].mode) << i;
        EXPECT_EQ(t.asInt(AlarmF::alarmSvcType), cases[i].svcType) << i;
        EXPECT_EQ(t.asInt(AlarmF::SvcIdx), cases[i].svcIdx) << i;
        EXPECT_EQ(t.asText(AlarmF::alarmDaysName), "Mo.Su.") << i;
    }
    EXPECT_EQ(db.ServiceTable.filter(), "");
    const Bytes block = saveAndGetBlock(TimerBlockId);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(block[16 + 20 * i + 16], cases[i].written) << i;
}

TEST_F(TimerSection, MovedServiceAndOrphanTimerAreWrittenWithTheirNewPlaces)
{
    ASSERT_TRUE(loadTimers({timerRecord({.serviceNumber = 2, .modeKind = 0x10}),
                            timerRecord({.serviceNumber = 1, .modeKind = 0x11})})
                    .loaded());
    // Move the TV service of the first timer (stored position 3) to the front.
    ASSERT_TRUE(db.ServiceTable.moveRecord(3, 1));
    // Delete the radio service of the second timer.
    ASSERT_TRUE(db.ServiceTable.locate(4));
    db.ServiceTable.remove();
    // Service numbers are worked out at the save from where the services stand now. The first
    // timer was loaded with TV number 2; its service now leads the TV list, so 0 is written.
    const Bytes block = saveAndGetBlock(TimerBlockId);
    EXPECT_EQ(getU16(block, 16 + 10), 0u);
    EXPECT_EQ(block[16 + 16], 0x10);
    // The orphan keeps its own kind (radio) and names service number 0.
    EXPECT_EQ(getU16(block, 16 + 20 + 10), 0u);
    EXPECT_EQ(block[16 + 20 + 16], 0x11);
}

TEST_F(TimerSection, MoreThan64TimersLoadButTheBlockReportsFalse)
{
    const std::vector<Bytes> recs(70, timerRecord({}));
    ASSERT_TRUE(loadTimers(recs).loaded());
    EXPECT_EQ(db.AlarmTable.totalRecordCount(), 70);
    // The blocks are listed in file order, so index 2 is the timers. accepted is separate from the
    // outcome: all 70 rows are in the table and the load succeeds, though the block is marked as
    // not accepted.
    ASSERT_EQ(doc.RootBlocks.size(), 3u);
    EXPECT_TRUE(doc.RootBlocks[1].accepted);
    EXPECT_FALSE(doc.RootBlocks[2].accepted);
}

TEST_F(TimerSection, FieldsThatDoNotConvertEndTheLoad)
{
    struct Case
    {
        TimerRecord bad;
        const char *message;
    };
    // An hour of 24 or a minute of 60 is out of range, and a hex letter in either digit of
    // modeKind is no number, so A as mode and F as kind both fail.
    const Case cases[] = {
        {{.startHour = 24}, "Invalid argument to time encode"},
        {{.endMinute = 60}, "Invalid argument to time encode"},
        {{.modeKind = 0xA0}, "'A' is not a valid integer value"},
        {{.modeKind = 0x1F}, "'F' is not a valid integer value"},
    };
    for (const Case &c : cases) {
        const FduLoadOutcome outcome = loadTimers({timerRecord({}), timerRecord(c.bad), timerRecord({})});
        EXPECT_EQ(outcome.status, FduLoadOutcome::Status::Error);
        EXPECT_EQ(outcome.message, c.message);
        // The bad timer is the second of three: the first stays in the table, the third adds no
        // row, and no half-made row is left open. The count is 1 on each pass, so a load does not
        // add to the rows of the one before.
        EXPECT_EQ(db.AlarmTable.totalRecordCount(), 1);
        EXPECT_EQ(db.AlarmTable.state(), Table::State::Browse);
        // The load ended before the container's end, so no names were resolved.
        EXPECT_EQ(db.ServiceTable.atPosition(1).asText(SvcF::Name), "New Channel");
    }
}

}  // namespace
