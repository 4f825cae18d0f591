// TimerBlock (0xFD050200): event timers with hour/minute bytes and Modified
// Julian Dates; a timer names its service by kind and place in its block.
#include <bitset>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "bytecursor.h"
#include "sectionutil.h"
#include "sections.h"
#include "workarea.h"

namespace vantrel
{

namespace
{

constexpr std::size_t TimerRecordSize = 20;
constexpr std::uint32_t MaxTimers = 64;
constexpr std::int32_t SecondsPerDay = 24 * 60 * 60;
// Modified Julian Date of 1970-01-01, the origin of table dates.
constexpr std::int32_t MjdOfUnixEpoch = 40587;

std::int32_t timeOfDay(std::uint8_t hour, std::uint8_t minute)
{
    if (hour > 23 || minute > 59)
        throw FduError("Invalid argument to time encode");
    return hour * 3600 + minute * 60;
}

// A hexadecimal digit of the mode byte read as decimal text: A to F do not convert.
std::int32_t decimalDigit(unsigned digit)
{
    if (digit > 9) {
        const char text[] = {static_cast<char>('A' + (digit - 10)), 0};
        throw FduError(std::string("'") + text + "' is not a valid integer value");
    }
    return static_cast<std::int32_t>(digit);
}

// The service a timer names: the first row, in the order the table shows its
// records, of the given kind and number N. Filtering the table once per timer
// would rebuild its whole view each time; one pass over the unfiltered view
// answers every timer of the block the same way and leaves the filter empty,
// as the per-timer filters would. The pass looks only for the kinds and
// numbers the block's timers name, and ends when it has found them all.
class ServiceFinder
{
public:
    // The timers of records (count of them) name their services.
    ServiceFinder(Table &services, ByteReader &records, std::uint32_t count)
        : m_services(services)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = RecordsOffset + TimerRecordSize * i;
            if (records.u16(at + 2) == 0)
                continue;
            const std::int32_t kind = (records.u8(at + 16) & 0x0F) == 0 ? 1 : 0;
            const std::int32_t number = std::int32_t{records.u16(at + 10)} + 1;
            m_wanted.insert(key(kind, number));
            m_wantedNumbers.set(static_cast<std::size_t>(number));
        }
    }

    // kind and number as code() is asked for them: kind 0 or 1, number from 0.
    std::int32_t code(std::int32_t kind, std::int32_t number)
    {
        if (!m_built)
            build();
        const auto it = m_found.find(key(kind, number + 1));
        return it == m_found.end() ? 0 : it->second;
    }

private:
    void build()
    {
        m_built = true;
        m_services.setFilter("");
        for (int r = 0, rows = m_services.recordCount(); r < rows && m_found.size() < m_wanted.size(); ++r) {
            // Most rows are passed over on their number alone, which spares
            // reading the kind, further into the record, and a hash look-up.
            const RecordView svc = m_services.row(r);
            const std::int32_t number = svc.asInt(SvcF::N);
            if (number < 0 || static_cast<std::size_t>(number) >= m_wantedNumbers.size()
                || !m_wantedNumbers.test(static_cast<std::size_t>(number)))
                continue;
            const std::uint64_t k = key(svc.asInt(SvcF::TypCh), number);
            if (m_wanted.contains(k))
                m_found.try_emplace(k, svc.asInt(SvcF::Code));
        }
    }

    static std::uint64_t key(std::int32_t kind, std::int32_t n)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(kind)) << 32) | static_cast<std::uint32_t>(n);
    }

    Table &m_services;
    bool m_built = false;
    std::unordered_set<std::uint64_t> m_wanted;
    std::bitset<std::size_t{0xFFFF} + 2> m_wantedNumbers;  // the numbers of m_wanted: 1 to 65536
    std::unordered_map<std::uint64_t, std::int32_t> m_found;
};

}  // namespace

bool ReadTimerBlock(CFdu &doc, const Block &block)
{
    TDM_7zi &db = doc.db();
    Table &timers = db.AlarmTable;
    ByteReader in(block.data);
    const std::uint32_t count = in.u16(0);
    ServiceFinder services(db.ServiceTable, in, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = RecordsOffset + TimerRecordSize * i;
        const std::uint16_t startDate = in.u16(at + 2);
        if (startDate == 0)
            continue;
        // The whole record is written at once, so the rule that keeps the
        // end time at start plus duration does not run; the three values
        // read here agree with it (the duration is derived so that start
        // plus duration is the end, past midnight included).
        timers.appendRecord([&](Table::Editor &e) {
            const std::int32_t start = timeOfDay(in.u8(at + 1), in.u8(at + 0));
            e.setInt(AlarmF::STime, start);
            const std::int32_t end = timeOfDay(in.u8(at + 5), in.u8(at + 4));
            e.setInt(AlarmF::ETime, end);
            // Across midnight when the end is not later; a whole day when equal.
            e.setInt(AlarmF::LongTime, end > start ? end - start : SecondsPerDay - start + end);
            e.setInt(AlarmF::SDate, startDate - MjdOfUnixEpoch);
            e.setInt(AlarmF::alarmType, in.u8(at + 17));
            const std::uint8_t modeKind = in.u8(at + 16);
            e.setInt(AlarmF::alarmMode, decimalDigit(modeKind >> 4));
            const std::int32_t kind = decimalDigit(modeKind & 0x0F) == 0 ? 1 : 0;
            e.setInt(AlarmF::alarmSvcType, kind);
            e.setInt(AlarmF::SvcIdx, services.code(kind, in.u16(at + 10)));
            e.setInt(AlarmF::alarmDays, in.u8(at + 18));
        });
    }
    timers.refresh();
    return count <= MaxTimers;
}

void WriteTimerBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    const TDM_7zi &db = doc.db();
    const std::vector<RecordView> rows = viewRows(db.AlarmTable);
    ByteWriter out = beginRecordSection(area, blockOffset, TimerBlockId, TimerRecordSize, rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RecordView timer = rows[k];
        const std::size_t at = RecordsOffset + TimerRecordSize * k;
        const std::int32_t start = timer.asInt(AlarmF::STime);
        const std::int32_t end = timer.asInt(AlarmF::ETime);
        out.u8(at + 0, static_cast<std::uint32_t>(start / 60 % 60));
        out.u8(at + 1, static_cast<std::uint32_t>(start / 3600));
        out.u8(at + 4, static_cast<std::uint32_t>(end / 60 % 60));
        out.u8(at + 5, static_cast<std::uint32_t>(end / 3600));
        const std::uint32_t startDate
            = static_cast<std::uint32_t>(timer.asInt(AlarmF::SDate) + MjdOfUnixEpoch) & 0xFFFF;
        out.u16(at + 2, startDate);
        out.u16(at + 6, start > end ? (startDate + 1) & 0xFFFF : startDate);
        out.u16(at + 8, 255);

        // A timer whose service is gone keeps its own kind and names the
        // first service of it, instead of failing the save.
        const RecordView service = db.ServiceTable.findByCode(timer.asInt(AlarmF::SvcIdx));
        std::uint32_t number = 0;
        std::uint32_t kindDigit = timer.asInt(AlarmF::alarmSvcType) == 0 ? 1 : 0;
        if (!service.isNull()) {
            number = static_cast<std::uint32_t>(service.asInt(SvcF::N) - 1);
            kindDigit = service.asInt(SvcF::TypCh) != 0 ? 0 : 1;
        }
        out.u16(at + 10, number);
        // The mode byte is the hexadecimal number whose digits are the mode's
        // decimal text and the kind digit, cut to 8 bits: only the mode's last
        // decimal digit survives.
        const std::uint32_t modeDigit = static_cast<std::uint32_t>(std::abs(timer.asInt(AlarmF::alarmMode) % 10));
        out.u8(at + 16, (modeDigit << 4) | kindDigit);
        out.u8(at + 17, static_cast<std::uint32_t>(timer.asInt(AlarmF::alarmType)));
        out.u8(at + 18, static_cast<std::uint32_t>(timer.asInt(AlarmF::alarmDays)));
        out.u8(at + 19, 1);
    }
}

}  // namespace vantrel
