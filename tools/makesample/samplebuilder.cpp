/*
 * Writes transponders, services, favourite groups and timers into the tables of the channel
 * database. Each record is appended, filled and posted, and the Code it has after the append is
 * what other records use to point at it: a transponder holds its satellite's code, a service those
 * of its transponder and satellite, a timer that of its service. Satellite codes are looked up by
 * orbital position, services for timers by name, so both must exist before they are asked for. The
 * TV and radio counters run on across all services that one builder adds.
 */
#include "samplebuilder.h"

#include <array>
#include <stdexcept>

#include "DataModule_7zi.h"
#include "favouritegroups.h"
#include "receivername.h"
#include "text1251.h"

namespace makesample
{

using namespace vantrel;

namespace
{

constexpr std::size_t NetworkNameBytes = 32;
constexpr std::size_t GroupNameBytes = 127;
constexpr std::int32_t Minute = 60;
constexpr std::int32_t Hour = 60 * Minute;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil); no clock or time zone is involved.
std::int32_t daysSinceEpoch(int year, unsigned month, unsigned day)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 2022-12-17 the era is 5, the year of the era 22, the day of the year 291 and the day of
    // the era 8326, which gives 730485 + 8326 - 719468 = 19343.
    return era * 146097 + static_cast<std::int32_t>(dayOfEra) - 719468;
}

// Weekday bits of a timer: bit 1 Monday ... bit 7 Sunday.
constexpr std::int32_t Mon = 1 << 1;
constexpr std::int32_t Fri = 1 << 5;
constexpr std::int32_t Sat = 1 << 6;
constexpr std::int32_t Sun = 1 << 7;
// Bits 1 to 5, 2 + 4 + 8 + 16 + 32 = 62; EveryDay adds bits 6 and 7. Bit 0 stays clear in both.
constexpr std::int32_t Weekdays = 0x3E;
constexpr std::int32_t EveryDay = 0xFE;

enum AlarmMode : std::int32_t
{
    Once = 1
    , Daily = 2
    , Weekly = 3
};
enum AlarmType : std::int32_t
{
    Play = 0
    , Record = 1
};

struct TimerSpec
{
    // Must match the stored name after its conversion back to UTF-8, so a name that was cut or had
    // ё replaced has to be written here in its stored form.
    std::string_view service;  // UTF-8 name
    bool tv;
    int year;
    unsigned month;
    unsigned day;
    std::int32_t start;  // seconds since midnight
    std::int32_t duration;
    // Weekday mask; the Once rows leave it 0 and the Daily row sets all seven bits.
    std::int32_t days;
    std::int32_t mode;
    std::int32_t type;
};

// Whole minutes only: the receiver keeps hours and minutes.
constexpr std::array<TimerSpec, 6> Timers{{
    {"Охота и рыбалка", true, 2022, 12, 17, 6 * Hour + 30 * Minute, 90 * Minute, Sat | Sun, Weekly, Record}
    , {"Первый канал", true, 2022, 12, 12, 21 * Hour, 30 * Minute, EveryDay, Daily, Play}
    , {"КИНОПРЕМЬЕРА HD", true, 2022, 12, 24, 23 * Hour + 15 * Minute, 2 * Hour, 0, Once, Record}
    , {"Юмор FM", false, 2022, 12, 12, 8 * Hour, Hour, Weekdays, Weekly, Play}
    , {"МАТЧ! ФУТБОЛ 1 HD", true, 2022, 12, 18, 18 * Hour, 150 * Minute, 0, Once, Record}
    , {"Детский 1", true, 2022, 12, 19, 9 * Hour, 45 * Minute, Mon | Fri, Weekly, Play}
}};

}  // namespace

SampleBuilder::SampleBuilder(TDM_7zi &db)
    : m_db(db)
{
}

std::int32_t SampleBuilder::satelliteCode(int tenths) const
{
    // The map is filled by addReceiverSetup, and its keys are signed tenths of a degree, so 5.0W
    // is looked up as -50.
    const auto it = m_satelliteByPosition.find(tenths);
    if (it == m_satelliteByPosition.end())
        throw std::runtime_error("no satellite at position " + std::to_string(tenths));
    return it->second;
}

void SampleBuilder::planPids(Service &s, int ordinal)
{
    s.pmtPid = 0x1000 + ordinal;
    // Ordinal 3 gets PMT 0x1003, video 0x230 and audio 0x231. From ordinal 224 on, the video PID
    // would reach 0x1000, where the PMT range begins.
    const int first = 0x200 + 16 * ordinal;
    s.videoPid = s.tv ? first : 0;
    s.audioPid = first + 1;
    s.ac3 = false;
    // Copies a PID set above, so it has to come after both assignments.
    s.pcrPid = s.tv ? s.videoPid : s.audioPid;
}

std::int32_t SampleBuilder::appendTransponder(const Transponder &t)
{
    Table &tps = m_db.TrTable;
    tps.append();
    const std::int32_t code = tps.asInt(TrF::Code);
    tps.setInt(TrF::SatIdx, t.satellite);
    tps.setInt(TrF::Freq, t.freqMhz);
    tps.setInt(TrF::Sr, t.symbolRate);
    tps.setInt(TrF::Polar, t.polar);
    tps.setInt(TrF::OrgNetId, t.orgNetId);
    tps.setInt(TrF::TsId, t.tsId);
    tps.setText(TrF::NetName, receiverText(t.network, NetworkNameBytes));
    tps.post();
    return code;
}

std::int32_t SampleBuilder::appendService(const Service &s)
{
    Table &svcs = m_db.ServiceTable;
    const ServiceName name = serviceName(s.name);
    svcs.append();
    const std::int32_t code = svcs.asInt(SvcF::Code);
    svcs.setInt(SvcF::TypCh, s.tv ? 1 : 0);
    // The counter is raised before use, so TV and radio channels are each numbered from 1 in the
    // order they are added.
    svcs.setInt(SvcF::LogicalChNum, s.tv ? ++m_tvCount : ++m_radioCount);
    svcs.setText(SvcF::Name, name.text);
    svcs.setInt(SvcF::CodePage, name.codePage);
    svcs.setInt(SvcF::SvcId, s.serviceId);
    svcs.setInt(SvcF::PmtPid, s.pmtPid);
    svcs.setInt(SvcF::PcrPid, s.pcrPid);
    svcs.setInt(SvcF::VideoPid, s.videoPid);
    svcs.setInt(SvcF::AudioPid, s.audioPid);
    svcs.setBool(SvcF::IsAc3, s.ac3);
    svcs.setInt(SvcF::AudioAuto, 1);
    svcs.setInt(SvcF::TpIdx, s.transponder);
    svcs.setInt(SvcF::SatIdx, s.satellite);
    svcs.setInt(SvcF::FavIdx, static_cast<std::int32_t>(s.favourites));
    // The cast keeps the bit pattern: 0xCA000000 is stored as the negative number -905969664, so a
    // reader must cast back to unsigned before comparing it.
    svcs.setInt(SvcF::CaSystemId, static_cast<std::int32_t>(s.caSystemId));
    svcs.setBool(SvcF::IsCas, s.caSystemId != 0);
    svcs.setBool(SvcF::IsSkip, s.skip);
    svcs.setBool(SvcF::IsLock, s.lock);
    svcs.setInt(SvcF::IsEitAvail, s.eit ? 1 : 0);
    svcs.post();
    return code;
}

// Walks the rows in table order and returns the first match, so of two services with the same name
// and kind the earlier row is taken. Stored names are converted back to UTF-8 for the comparison,
// which is exact, including case.
std::int32_t SampleBuilder::serviceCode(std::string_view name, bool tv) const
{
    const Table &svcs = m_db.ServiceTable;
    for (int row = 0; row < svcs.recordCount(); ++row) {
        const RecordView s = svcs.row(row);
        if ((s.asInt(SvcF::TypCh) == 1) == tv && cp1251ToUtf8(s.asText(SvcF::Name)) == name)
            return s.asInt(SvcF::Code);
    }
    throw std::runtime_error(std::string("no ") + (tv ? "TV" : "radio") + " service named "
                             + std::string(name));
}

void SampleBuilder::addFavouriteGroups()
{
    Table &groups = m_db.GroupFavTable;
    for (std::string_view name : FavouriteGroupNames) {
        groups.append();
        groups.setText(GroupF::Name, receiverText(name, GroupNameBytes));
        groups.post();
    }
}

void SampleBuilder::addTimers()
{
    Table &timers = m_db.AlarmTable;
    for (const TimerSpec &t : Timers) {
        // Looked up before the append, so a missing service throws without leaving a half-filled
        // timer in the table.
        const std::int32_t service = serviceCode(t.service, t.tv);
        timers.append();
        // The end time follows from these two through the table's own rule.
        timers.setInt(AlarmF::STime, t.start);
        timers.setInt(AlarmF::LongTime, t.duration);
        timers.setInt(AlarmF::SDate, daysSinceEpoch(t.year, t.month, t.day));
        timers.setInt(AlarmF::alarmDays, t.days);
        timers.setInt(AlarmF::alarmMode, t.mode);
        timers.setInt(AlarmF::alarmType, t.type);
        timers.setInt(AlarmF::alarmSvcType, t.tv ? 1 : 0);
        timers.setInt(AlarmF::SvcIdx, service);
        timers.post();
    }
}

}  // namespace makesample
