/*
 * Decides whether a table value can be written to the file and read back the same, and words the
 * reason when it cannot. Constant lists give the limited fields of each table a kind and a range;
 * WhyNotStorable looks the field up and hands the value to the helper for its kind, where an empty
 * string means the value fits. FindUnstorableValues runs that check over the tables and gathers
 * the refusals with enough detail to show the user, while WhyNotKept adds a stricter rule for
 * service names. Names are handled as CP1251 bytes and turned into UTF-8 for the messages.
 */
#include "fieldlimits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "DataModule_7zi.h"
#include "receivertext.h"
#include "sections.h"
#include "schema.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

constexpr std::int64_t U8 = 0xFF;
constexpr std::int64_t U16 = 0xFFFF;
// A timer's date is stored as a Modified Julian Date in 16 bits, 0 marking
// a free record; table dates count days from 1970-01-01 (MJD 40587).
constexpr std::int64_t MjdOfUnixEpoch = 40587;

// Both bounds are inclusive.
constexpr FieldLimit number(int field, std::int64_t min, std::int64_t max)
{
    return {field, LimitKind::Number, min, max};
}

// The maximum counts CP1251 bytes, one to a character, without a terminator; the minimum plays no
// part in the name check.
constexpr FieldLimit name(int field, std::int64_t characters)
{
    return {field, LimitKind::Name, 0, characters};
}

// The USALS bounds are in tenths, as the file stores them: -32768 to 32767 admits -3276.8 to
// 3276.7.
constexpr std::array SatelliteLimits{
    name(SatF::Name, 32)
    , FieldLimit{SatF::USALS, LimitKind::Tenths, -32768, 32767}
    , number(SatF::Position, 0, U16)
    , number(SatF::Lnb_Index, 0, U8)
};

constexpr std::array LnbLimits{
    number(LnbF::Type, 0, U8)
    , number(LnbF::ResByte, 0, U8)
    , number(LnbF::Freq, 0, U16)
    , number(LnbF::LowFreq, 0, U16)
    , number(LnbF::HighFreq, 0, U16)
    , number(LnbF::Diseqc10, 0, U8)
    , number(LnbF::Diseqc11, 0, U8)
    , number(LnbF::Legacy, 0, U8)
    , number(LnbF::SkewHor, 0, U8)
    , number(LnbF::SkewVer, 0, U8)
    , number(LnbF::Positioner, 0, 3)
    , number(LnbF::ResBit, 0, 3)
    , number(LnbF::PositionerIdx, 0, U8)
};

// A frequency of 0 marks an empty slot: such a transponder is not read back.
constexpr std::array TransponderLimits{
    name(TrF::NetName, 32)
    , number(TrF::Freq, 1, U16)
    , number(TrF::Sr, 0, U16)
    , number(TrF::OrgNetId, 0, U16)
    , number(TrF::TsId, 0, U16)
    , number(TrF::Polar, 0, 1)
    , number(TrF::EchoEit, 0, 1)
    , number(TrF::BellEit, 0, 3)
    , number(TrF::ResBit, 0, 0xFFF)
};

// AudioPid has 13 bits, so it ends at 8191 where the other PIDs reach 65535. CodePage ends at 9,
// matching nameReason, which treats a leading byte below 10 as a code page.
constexpr std::array ServiceLimits{
    number(SvcF::LogicalChNum, 0, U16)
    , number(SvcF::CodePage, 0, 9)
    , name(SvcF::Name, 32)
    , number(SvcF::SvcId, 0, U16)
    , number(SvcF::PmtPid, 0, U16)
    , number(SvcF::PcrPid, 0, U16)
    , number(SvcF::VideoPid, 0, U16)
    , number(SvcF::AudioPid, 0, 0x1FFF)
    , number(SvcF::AudioAuto, 0, 1)
    , number(SvcF::AudioRes, 0, 1)
    , number(SvcF::CurCaSystem, 0, U16)
    , number(SvcF::TunerNum, 0, 3)
    , number(SvcF::IsRenamed, 0, 1)
    , number(SvcF::IsEitAvail, 0, 3)
    , number(SvcF::SoundMode, 0, 7)
    , number(SvcF::SoundLevel, 0, 3)
    , number(SvcF::MarkBit, 0, 1)
    , number(SvcF::DelCheck, 0, 1)
    , number(SvcF::ResBit, 0, U16)
    , number(SvcF::TypCh, 0, 1)
};

// The file holds a timer's start and end to the minute and no duration of
// its own: a duration is at least a minute and at most a day (an end equal
// to the start reads back as a whole day). The mode is stored as one
// decimal digit.
constexpr std::array TimerLimits{
    FieldLimit{AlarmF::STime, LimitKind::TimeOfDay, 0, 86399}
    , FieldLimit{AlarmF::ETime, LimitKind::TimeOfDay, 0, 86399}
    , FieldLimit{AlarmF::LongTime, LimitKind::TimeOfDay, 60, 86400}
    , number(AlarmF::SDate, 1 - MjdOfUnixEpoch, U16 - MjdOfUnixEpoch)
    , number(AlarmF::alarmDays, 0, U8)
    , number(AlarmF::alarmType, 0, U8)
    , number(AlarmF::alarmSvcType, 0, 1)
    , number(AlarmF::alarmMode, 0, 9)
};

// A group's slot has room for its terminator after 127 characters.
constexpr std::array GroupLimits{
    name(GroupF::Name, 127)
};

// Sends each byte value through the receiver's encoding and back, and marks those that return
// unchanged. The whole decoded string is compared, so a character that vanishes or changes counts
// as lost. The loop starts at 1, which leaves the zero byte marked as not kept.
std::array<bool, 256> makeKept()
{
    std::array<bool, 256> kept{};
    for (int b = 1; b < 256; ++b) {
        const std::string editor(1, static_cast<char>(b));
        const std::string receiver = EncodeReceiverText(editor);
        const auto bytes
            = std::span(reinterpret_cast<const std::uint8_t *>(receiver.data()), receiver.size());
        kept[static_cast<std::size_t>(b)] = DecodeReceiverText(bytes, bytes.size()) == editor;
    }
    return kept;
}

std::string quoted(std::string_view cp1251)
{
    return "\"" + cp1251ToUtf8(cp1251) + "\"";
}

// Y-M-D of a count of days from 1970-01-01 (the proleptic Gregorian calendar).
std::string dateText(std::int64_t days)
{
    // Moves day 0 to 0000-03-01, so that a leap day ends its year, and then counts in eras of 400
    // years, 146097 days each. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10,
    // which gives 1970-01-01.
    days += 719468;
    // Integer division rounds toward zero; the subtraction makes it round down for days before the
    // shifted origin.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    return text;
}

std::string tenthsText(std::int64_t tenths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(tenths) / 10.0);
    return text;
}

// Returns an empty string for a value in range, as the other reason helpers do.
std::string numberReason(const FieldLimit &limit, std::int64_t v)
{
    if (v >= limit.min && v <= limit.max)
        return {};
    // Field numbers repeat from table to table, so the field alone does not prove that this is a
    // timer's date; the unusual minimum, -40586, settles it. The limits print as 1858-11-18 and
    // 2038-04-22.
    if (limit.field == AlarmF::SDate && limit.min == 1 - MjdOfUnixEpoch)
        return dateText(v) + " cannot be stored: the date must lie from " + dateText(limit.min) + " to "
               + dateText(limit.max);
    return std::to_string(v) + " is out of range: the field holds " + std::to_string(limit.min) + " to "
           + std::to_string(limit.max);
}

std::string tenthsReason(const FieldLimit &limit, double v)
{
    // The writer truncates to tenths; a value it would change is refused
    // rather than cut.
    const double tenths = std::trunc(v * 10.0);
    // Comparisons with NaN are false, so the bounds alone would let it through; isfinite catches
    // it. The clamp keeps the cast to an integer defined for huge values, including a finite v
    // whose product with 10 overflows to infinity.
    if (!std::isfinite(tenths) || tenths < static_cast<double>(limit.min)
        || tenths > static_cast<double>(limit.max))
        return (std::isfinite(v) ? tenthsText(static_cast<std::int64_t>(std::clamp(tenths, -1e15, 1e15)))
                                 : "The value")
               + " is out of range: the field holds " + tenthsText(limit.min) + " to "
               + tenthsText(limit.max);
    // 13.25 truncates to 132 tenths, and 13.2 differs from it, so it is refused; 13.5 gives 135
    // tenths and passes.
    if (tenths / 10.0 != v) {
        char text[40];
        std::snprintf(text, sizeof text, "%.6g", v);
        return std::string(text) + " has more than one decimal: the field is stored in tenths";
    }
    return {};
}

// Hours and minutes, with seconds dropped and hours not wrapped at a day: 86400 gives 24:00. The
// sign is printed apart from the hours because a zero hour would lose it: -90 gives -0:01.
std::string clockText(std::int64_t seconds)
{
    const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld:%02lld", seconds < 0 ? "-" : "", static_cast<long long>(magnitude / 3600),
                  static_cast<long long>(magnitude / 60 % 60));
    return text;
}

std::string timeReason(const FieldLimit &limit, std::int64_t seconds)
{
    if (seconds >= limit.min && seconds <= limit.max)
        return {};
    // The bounds tell a start or end from a duration, which runs from 60 to 86400. A start of
    // 86400 is reported as 24:00, not a time of day; a duration of 30 is reported as 0:00 against
    // 0:01 to 24:00.
    if (limit.min == 0 && limit.max == 86399)
        return clockText(seconds) + " is not a time of day: hours run from 0 to 23";
    return clockText(seconds) + " cannot be stored: the field holds " + clockText(limit.min) + " to "
           + clockText(limit.max);
}

// Checks the characters first, then the length, then the rules for a service name's beginning, and
// reports the first failure found. The record is read just for a service's code page.
std::string nameReason(LimitedTable table, const FieldLimit &limit, const std::string &text,
                       RecordView record)
{
    for (const char c : text) {
        if (ReceiverKeeps(c))
            continue;
        const auto b = static_cast<std::uint8_t>(c);
        if (b == 0)
            return "a zero byte cannot be stored in a name";
        const std::string receiver = EncodeReceiverText(std::string(1, c));
        const auto bytes
            = std::span(reinterpret_cast<const std::uint8_t *>(receiver.data()), receiver.size());
        const std::string back = DecodeReceiverText(bytes, bytes.size());
        // An empty result means the character disappears; otherwise the message can show what it
        // turns into.
        if (back.empty())
            return "the character " + quoted(std::string(1, c)) + " cannot be stored: the receiver drops it";
        return "the letter " + quoted(std::string(1, c)) + " cannot be stored: the receiver reads it back as "
               + quoted(back);
    }
    // A service name's code-page marker is stored in front of the name and
    // read back as one byte more, so it takes none of the name's room.
    if (static_cast<std::int64_t>(text.size()) > limit.max)
        return "the name has " + std::to_string(text.size()) + " characters: the field holds "
               + std::to_string(limit.max);
    const bool service = table == LimitedTable::Service && limit.field == SvcF::Name;
    // A null record counts as code page 0, the stricter case. With a positive code page the marker
    // comes first in the stored name, so the name's own first byte cannot be taken for one.
    const std::int32_t codePage = service && !record.isNull() ? record.asInt(SvcF::CodePage) : 0;
    if (service && codePage <= 0) {
        // A stored name that starts with a zero byte is read from the name
        // after it; one that starts with a code below 10 loses that
        // character to the code page.
        if (text.empty())
            return "a service name cannot be empty";
        const auto first = static_cast<std::uint8_t>(text.front());
        if (first < 10)
            return "a name cannot begin with the control character " + std::to_string(first)
                   + ": it would be read as a code page";
    }
    return {};
}

// Refuses a blank service name whatever its code page. WhyNotStorable refuses just the empty one,
// and that only when the code page is 0 or less.
std::string notKeptReason(LimitedTable table, int field, const Value &value)
{
    const auto *text = std::get_if<std::string>(&value);
    if (table != LimitedTable::Service || field != SvcF::Name || text == nullptr || !BlankServiceName(*text))
        return {};
    return text->empty() ? "a service name cannot be empty"
                         : "a service name cannot be blank: it would be read back as SVC_ and the service's id";
}

// What FindUnstorableValues needs to walk a table and name its records in a message. The table is
// a pointer to member, so one constant list serves any TDM_7zi object.
struct TableFacts
{
    LimitedTable limited;
    const Table TDM_7zi::*table;
    std::string_view tableName;
    const char *caption;
    int numberField;  // -1: the row's place
    int nameField;   // -1: none
};

// The order here is the order of the reported values, so the first one found, which a refused save
// shows, comes from the earliest table listed. The service caption is empty because serviceCaption
// picks it for each record. A timer's SvcName has no limit of its own and serves only to identify
// the record.
constexpr std::array<TableFacts, 6> Tables{{
    {LimitedTable::Satellite, &TDM_7zi::SatelliteTable, "SatelliteTable", "Satellite", SatF::N, SatF::Name}
    , {LimitedTable::Lnb, &TDM_7zi::LnbTable, "LnbTable", "LNB", LnbF::N, -1}
    , {LimitedTable::Transponder, &TDM_7zi::TrTable, "TrTable", "Transponders", TrF::N, TrF::NetName}
    , {LimitedTable::Service, &TDM_7zi::ServiceTable, "ServiceTable", "", SvcF::N, SvcF::Name}
    , {LimitedTable::Timer, &TDM_7zi::AlarmTable, "AlarmTable", "Таймеры событий", -1, AlarmF::SvcName}
    , {LimitedTable::Group, &TDM_7zi::GroupFavTable, "GroupFavTable", "Фавориты", GroupF::N, GroupF::Name}
}};

// TypCh may itself be the value out of range, so the default still gives the message a caption.
std::string serviceCaption(RecordView service)
{
    switch (service.asInt(SvcF::TypCh)) {
    case 1:
        return "ТВ Каналы";
    case 0:
        return "Радио Каналы";
    default:
        return "Services";
    }
}

}  // namespace

// The spans point at constants that live as long as the program, so callers may keep them, and
// likewise the pointers from FieldLimitOf.
std::span<const FieldLimit> FieldLimitsOf(LimitedTable table)
{
    switch (table) {
    case LimitedTable::Satellite:
        return SatelliteLimits;
    case LimitedTable::Lnb:
        return LnbLimits;
    case LimitedTable::Transponder:
        return TransponderLimits;
    case LimitedTable::Service:
        return ServiceLimits;
    case LimitedTable::Timer:
        return TimerLimits;
    case LimitedTable::Group:
        break;
    }
    return GroupLimits;
}

// Null means that the field has no limit, which WhyNotStorable takes as storable.
const FieldLimit *FieldLimitOf(LimitedTable table, int field)
{
    const std::span<const FieldLimit> limits = FieldLimitsOf(table);
    const auto it = std::find_if(limits.begin(), limits.end(),
                                 [field](const FieldLimit &l) { return l.field == field; });
    return it == limits.end() ? nullptr : &*it;
}

std::optional<LimitedTable> LimitedTableNamed(std::string_view tableName)
{
    for (const TableFacts &facts : Tables) {
        if (facts.tableName == tableName)
            return facts.limited;
    }
    return std::nullopt;
}

bool SaveRewrites(LimitedTable table, int field)
{
    switch (table) {
    case LimitedTable::Satellite:
        return field == SatF::N;
    case LimitedTable::Transponder:
        return field == TrF::N || field == TrF::NameIndex;
    case LimitedTable::Service:
        return field == SvcF::N || field == SvcF::NameIndex || field == SvcF::CaSystem;
    case LimitedTable::Lnb:
        return field == LnbF::N;  // not in the file: a load numbers the LNBs again
    case LimitedTable::Timer:
    case LimitedTable::Group:
        break;
    }
    return false;
}

bool ReceiverKeeps(char c)
{
    // Built on the first call and reused, so checking a name costs one lookup per character.
    static const std::array<bool, 256> kept = makeKept();
    // A plain char may be signed, and CP1251 letters from 0x80 up would then give a negative index
    // without the cast.
    return kept[static_cast<std::uint8_t>(c)];
}

// An empty result means the value can be stored. A value whose type does not suit the field's kind
// is refused with the general reason at the end, not converted.
std::string WhyNotStorable(LimitedTable table, int field, const Value &value, RecordView record)
{
    const FieldLimit *limit = FieldLimitOf(table, field);
    if (!limit)
        return {};
    switch (limit->kind) {
    case LimitKind::Number:
        if (const auto *i = std::get_if<std::int32_t>(&value))
            return numberReason(*limit, *i);
        // A boolean is checked as 1 or 0 against the same range.
        if (const auto *b = std::get_if<bool>(&value))
            return numberReason(*limit, *b ? 1 : 0);
        break;
    case LimitKind::Tenths:
        if (const auto *d = std::get_if<double>(&value))
            return tenthsReason(*limit, *d);
        // A whole number is widened to double and scaled like any other: 5 is checked as 50
        // tenths.
        if (const auto *i = std::get_if<std::int32_t>(&value))
            return tenthsReason(*limit, *i);
        break;
    case LimitKind::TimeOfDay:
        if (const auto *i = std::get_if<std::int32_t>(&value))
            return timeReason(*limit, *i);
        break;
    case LimitKind::Name:
        if (const auto *s = std::get_if<std::string>(&value))
            return nameReason(table, *limit, *s, record);
        break;
    }
    return "the value is not of the field's kind";
}

// For an unnamed LNB and a field labelled Freq, this gives: The file cannot hold a value of LNB, N
// 3, Freq: 70000 is out of range: the field holds 0 to 65535.
std::string UnstorableValue::message() const
{
    std::string text = "The file cannot hold a value of " + table + ", N " + std::to_string(number);
    if (!name.empty())
        text += " \"" + name + "\"";
    return text + ", " + field + ": " + reason;
}

// The storage reason comes first, and the blank-name rule is tried only on a value that passed it.
// An empty service name with code page 1 passes the first check and is refused by the second.
std::string WhyNotKept(LimitedTable table, int field, const Value &value, RecordView record)
{
    std::string reason = WhyNotStorable(table, field, value, record);
    return reason.empty() ? notKeptReason(table, field, value) : reason;
}

// Adds one entry for each bad field, so a record with two bad fields appears twice. It asks
// WhyNotStorable, not WhyNotKept, so the stricter rule for blank service names does not apply
// here.
std::vector<UnstorableValue> FindUnstorableValues(const TDM_7zi &db, std::size_t limit)
{
    std::vector<UnstorableValue> found;
    for (const TableFacts &facts : Tables) {
        const Table &table = db.*facts.table;
        const std::span<const FieldLimit> limits = FieldLimitsOf(facts.limited);
        // Positions count from 1. The limit is tested here as well as after each entry, so a full
        // list also ends the walk through the remaining tables, and a limit of 0 finds nothing.
        for (int p = 1; p <= table.totalRecordCount() && found.size() < limit; ++p) {
            const RecordView record = table.atPosition(p);
            for (const FieldLimit &l : limits) {
                std::string reason = WhyNotStorable(facts.limited, l.field, record.value(l.field), record);
                if (reason.empty())
                    continue;
                UnstorableValue v;
                v.table = facts.limited == LimitedTable::Service ? serviceCaption(record) : facts.caption;
                // Timers have no number field, so their place in the table stands in for it.
                v.number = facts.numberField >= 0 ? record.asInt(facts.numberField) : p;
                if (facts.nameField >= 0)
                    v.name = cp1251ToUtf8(record.asText(facts.nameField));
                const FieldDef &def = table.fieldDef(l.field);
                v.field = def.label.empty() ? def.name : def.label;
                v.reason = std::move(reason);
                v.tableName = table.name();
                v.position = p;
                // Field 0 is read as the record's code in each of these tables.
                v.code = record.asInt(0);
                found.push_back(std::move(v));
                if (found.size() >= limit)
                    break;
            }
        }
    }
    return found;
}

}  // namespace vantrel
