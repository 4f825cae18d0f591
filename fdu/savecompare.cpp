#include "savecompare.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "DataModule_7zi.h"
#include "sections.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

enum class Check : std::uint8_t
{
    Same  // the loaded value must equal the saved one
    , Link  // a Code of another table: the two must name records at the same place of the file
    , Expect  // not in the file as it is: the load derives it, the rule says what it must give
    , Derived  // the load derives it from fields compared themselves: nothing more to check
};

// Where a link field points.
enum class Target : std::uint8_t
{
    None
    , Satellite
    , Transponder
    , Service
};

struct FieldRule
{
    int field;
    Check check;
    Target target = Target::None;
    std::function<Value(RecordView saved)> expect = {};
    // For a link the file does not hold itself: the Code the load must link
    // to, or none when there is nothing to keep.
    std::function<std::optional<std::int32_t>(RecordView saved)> derivedLink = {};
    FieldSlot slot = {};  // where a Same field lies in both tables' records (one schema)
};

// The compare of a Same field in place, without making values: the two
// tables lay their records out alike.
bool sameStored(const FieldSlot &slot, const std::byte *a, const std::byte *b)
{
    switch (slot.type) {
    case FieldType::Text:
        return RecordLayout::readText(a, slot) == RecordLayout::readText(b, slot);
    case FieldType::Float:
        return RecordLayout::readFloat(a, slot.offset) == RecordLayout::readFloat(b, slot.offset);
    case FieldType::Boolean:
        return RecordLayout::readBool(a, slot.offset) == RecordLayout::readBool(b, slot.offset);
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::Time:
    case FieldType::Date:
        break;
    }
    return RecordLayout::readInt(a, slot.offset) == RecordLayout::readInt(b, slot.offset);
}

// The records of a table in the order the file holds them, and the place of
// each Code among them.
struct Written
{
    std::vector<RecordView> records;
    std::unordered_map<std::int32_t, int> placeOfCode;

    void add(RecordView record)
    {
        placeOfCode.emplace(record.asInt(0), static_cast<int>(records.size()));
        records.push_back(record);
    }
};

// A block's record count is a u16, and these readers read as many as it says.
constexpr std::size_t AllRead = 0xFFFF;

// How many of count records written as one block a load reads back: the
// block's record count is a u16, and a reader stops at its own most.
std::size_t readBack(std::size_t count, std::size_t most)
{
    return std::min<std::size_t>(count & 0xFFFF, most);
}

// The records a load of the saved file gives back, in the order it gives
// them. The writers walk each table's view (the save clears the filters, a
// sort stays in force); the services go out as two blocks, TV then radio.
// Records written past what a reader takes are not expected back: the file
// format itself cuts them, and links to them are lost with them. Records no
// writer takes (of neither kind) follow, so that a record the file misses
// shows as one record too many.
Written writtenOrder(const Table &table, bool services, std::size_t most)
{
    Written w;
    const int rows = table.recordCount();
    w.records.reserve(static_cast<std::size_t>(table.totalRecordCount()));
    std::unordered_set<const std::byte *> taken;
    auto block = [&](auto belongs) {
        std::vector<RecordView> written;
        for (int r = 0; r < rows; ++r) {
            const RecordView record = table.row(r);
            if (belongs(record))
                written.push_back(record);
        }
        const std::size_t back = readBack(written.size(), most);
        for (std::size_t i = 0; i < written.size(); ++i) {
            taken.insert(written[i].data());
            if (i < back)
                w.add(written[i]);
        }
    };
    if (!services) {
        block([](RecordView) { return true; });
    } else {
        for (const std::int32_t kind : {1, 0})
            block([kind](RecordView svc) { return svc.asInt(SvcF::TypCh) == kind; });
    }
    for (int p = 1; p <= table.totalRecordCount() && taken.size() < static_cast<std::size_t>(table.totalRecordCount());
         ++p) {
        const RecordView record = table.atPosition(p);
        if (taken.insert(record.data()).second)
            w.add(record);
    }
    return w;
}

// A load appends in file order to empty tables: stored order is file order.
Written loadedOrder(const Table &table)
{
    Written w;
    const int total = table.totalRecordCount();
    w.records.reserve(static_cast<std::size_t>(total));
    for (int p = 1; p <= total; ++p)
        w.add(table.atPosition(p));
    return w;
}

std::string show(const Value &v)
{
    if (const auto *i = std::get_if<std::int32_t>(&v))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&v))
        return std::to_string(*d);
    if (const auto *b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    return "\"" + cp1251ToUtf8(std::get<std::string>(v)) + "\"";
}

std::string showPlace(int place)
{
    return place < 0 ? "none" : "record " + std::to_string(place + 1);
}

class Comparer
{
public:
    Comparer(const TDM_7zi &saved, const TDM_7zi &loaded, std::size_t limit)
        : m_saved(saved)
        , m_loaded(loaded)
        , m_limit(limit)
    {
    }

    bool full() const { return m_found.size() >= m_limit; }
    std::vector<SaveMismatch> take() { return std::move(m_found); }

    void run();

private:
    void compareTable(const Table &savedTable, const Written &saved, const Written &loaded,
                      const std::vector<FieldRule> &rules);
    void compareRecord(const Table &savedTable, RecordView s, RecordView l, std::size_t i,
                       const std::vector<FieldRule> &rules);
    void compareFavourites();
    void compareGroups();
    const Written *linkTable(Target target, bool savedSide) const;
    void add(SaveMismatch m)
    {
        if (!full())
            m_found.push_back(std::move(m));
    }

    const TDM_7zi &m_saved;
    const TDM_7zi &m_loaded;
    std::size_t m_limit;
    std::vector<SaveMismatch> m_found;
    Written m_savedSats, m_loadedSats, m_savedTps, m_loadedTps, m_savedSvcs, m_loadedSvcs;
};

const Written *Comparer::linkTable(Target target, bool savedSide) const
{
    switch (target) {
    case Target::Satellite:
        return savedSide ? &m_savedSats : &m_loadedSats;
    case Target::Transponder:
        return savedSide ? &m_savedTps : &m_loadedTps;
    case Target::Service:
        return savedSide ? &m_savedSvcs : &m_loadedSvcs;
    case Target::None:
        break;
    }
    return nullptr;
}

void Comparer::compareTable(const Table &savedTable, const Written &saved, const Written &loaded,
                            const std::vector<FieldRule> &rules)
{
    const std::size_t common = std::min(saved.records.size(), loaded.records.size());
    if (saved.records.size() != loaded.records.size()) {
        // Name the first record the two do not share, as well as the counts:
        // the first place where a record differs, found with a limit of one
        // more mismatch, which is then dropped.
        const std::size_t before = m_found.size();
        const std::size_t limit = std::exchange(m_limit, before + 1);
        std::size_t first = 0;
        while (first < common && m_found.size() == before) {
            compareRecord(savedTable, saved.records[first], loaded.records[first], first, rules);
            if (m_found.size() == before)
                ++first;
        }
        m_found.resize(before);
        m_limit = limit;
        const int place = first < saved.records.size() ? savedTable.positionOf(saved.records[first])
                                                       : static_cast<int>(first) + 1;
        add({savedTable.name(), place, {}, std::to_string(saved.records.size()) + " records",
             std::to_string(loaded.records.size()) + " records"});
        return;
    }
    for (std::size_t i = 0; i < common && !full(); ++i)
        compareRecord(savedTable, saved.records[i], loaded.records[i], i, rules);
}

void Comparer::compareRecord(const Table &savedTable, RecordView s, RecordView l, std::size_t i,
                             const std::vector<FieldRule> &rules)
{
    for (const FieldRule &rule : rules) {
        if (rule.check == Check::Same) {
            if (!sameStored(rule.slot, s.data(), l.data()))
                add({savedTable.name(), static_cast<int>(i) + 1, savedTable.fieldDef(rule.field).name,
                     show(s.value(rule.field)), show(l.value(rule.field))});
        } else if (rule.check == Check::Link) {
            const std::optional<std::int32_t> code
                = rule.derivedLink ? rule.derivedLink(s) : std::optional<std::int32_t>(s.asInt(rule.field));
            const auto &savedPlaces = linkTable(rule.target, true)->placeOfCode;
            const auto si = code ? savedPlaces.find(*code) : savedPlaces.end();
            // A link to no record cannot be written as such: the writer
            // puts a default there, and there is nothing to keep.
            if (si == savedPlaces.end())
                continue;
            const auto &loadedPlaces = linkTable(rule.target, false)->placeOfCode;
            const auto li = loadedPlaces.find(l.asInt(rule.field));
            const int lp = li == loadedPlaces.end() ? -1 : li->second;
            if (si->second != lp)
                add({savedTable.name(), static_cast<int>(i) + 1, savedTable.fieldDef(rule.field).name,
                     showPlace(si->second), showPlace(lp)});
        } else if (rule.check == Check::Derived) {
            continue;
        } else if (const Value sv = rule.expect(s), lv = l.value(rule.field); sv != lv) {
            add({savedTable.name(), static_cast<int>(i) + 1, savedTable.fieldDef(rule.field).name, show(sv),
                 show(lv)});
        }
        if (full())
            return;
    }
}

// Every data field but Code, which a load gives out again.
std::vector<FieldRule> valueRules(const Table &table, std::initializer_list<FieldRule> special)
{
    std::vector<FieldRule> rules;
    for (int f = 1; f < table.fieldCount(); ++f) {
        if (table.fieldDef(f).kind != FieldKind::Data)
            continue;
        const auto it = std::find_if(special.begin(), special.end(), [f](const FieldRule &r) { return r.field == f; });
        if (it != special.end()) {
            rules.push_back(*it);
            continue;
        }
        FieldRule rule{f, Check::Same};
        rule.slot = table.fieldDef(f).type == FieldType::Text ? table.textField(f).slot() : FieldSlot{};
        rule.slot.type = table.fieldDef(f).type;
        rule.slot.offset = static_cast<std::uint32_t>(table.fieldOffset(f));
        rules.push_back(std::move(rule));
    }
    return rules;
}

void Comparer::run()
{
    m_savedSats = writtenOrder(m_saved.SatelliteTable, false, SatellitesRead);
    m_loadedSats = loadedOrder(m_loaded.SatelliteTable);
    m_savedTps = writtenOrder(m_saved.TrTable, false, TransponderSlotsRead);
    m_loadedTps = loadedOrder(m_loaded.TrTable);
    m_savedSvcs = writtenOrder(m_saved.ServiceTable, true, AllRead);
    m_loadedSvcs = loadedOrder(m_loaded.ServiceTable);

    // The load marks a transponder used when a service of the file names
    // it: that follows from the services' links, compared themselves.
    const FieldRule trUsed{TrF::Used, Check::Derived};
    // The file keeps a service's conditional-access system as its number;
    // the name is the load's.
    const FieldRule caSystem{SvcF::CaSystem, Check::Expect, Target::None, [](RecordView svc) {
                                 return Value(std::string(CaSystemName(static_cast<std::uint32_t>(
                                     svc.asInt(SvcF::CaSystemId)))));
                             }};
    // The file stores a service's code page as a first byte of its name. A
    // name blank with it cannot be stored: the load names such a service
    // after its id and leaves its code page at 0.
    auto storedBlank = [](RecordView svc) {
        const std::int32_t codePage = svc.asInt(SvcF::CodePage);
        return BlankServiceName(svc.asText(SvcF::Name)) && codePage <= 32;
    };
    const FieldRule serviceName{SvcF::Name, Check::Expect, Target::None, [storedBlank](RecordView svc) {
                                    return Value(storedBlank(svc) ? "SVC_" + std::to_string(svc.asInt(SvcF::SvcId))
                                                                  : svc.asText(SvcF::Name));
                                }};
    const FieldRule codePage{SvcF::CodePage, Check::Expect, Target::None, [storedBlank](RecordView svc) {
                                 return Value(storedBlank(svc) ? 0 : svc.asInt(SvcF::CodePage));
                             }};
    // A timer stores the kind of its service, and its own only when the
    // service is gone.
    const Table &services = m_saved.ServiceTable;
    const FieldRule timerKind{AlarmF::alarmSvcType, Check::Expect, Target::None, [&services](RecordView timer) {
                                  const RecordView svc = services.findByCode(timer.asInt(AlarmF::SvcIdx));
                                  const std::int32_t kind
                                      = svc.isNull() ? timer.asInt(AlarmF::alarmSvcType) : svc.asInt(SvcF::TypCh);
                                  return Value(std::int32_t{kind != 0 ? 1 : 0});
                              }};
    // The file holds a timer's start and end to the minute: the seconds a
    // new timer takes from the clock are not the user's and do not count.
    // The load derives the duration from start and end, so it carries
    // nothing of its own to compare.
    const auto toMinute = [](std::int32_t seconds) { return seconds / 60 * 60; };
    const FieldRule startTime{AlarmF::STime, Check::Expect, Target::None, [toMinute](RecordView timer) {
                                  return Value(toMinute(timer.asInt(AlarmF::STime)));
                              }};
    const FieldRule endTime{AlarmF::ETime, Check::Expect, Target::None, [toMinute](RecordView timer) {
                                return Value(toMinute(timer.asInt(AlarmF::ETime)));
                            }};
    const FieldRule duration{AlarmF::LongTime, Check::Expect, Target::None, [toMinute](RecordView timer) {
                                 const std::int32_t start = toMinute(timer.asInt(AlarmF::STime));
                                 const std::int32_t end = toMinute(timer.asInt(AlarmF::ETime));
                                 return Value(end > start ? end - start : 86400 - start + end);
                             }};

    // The file puts a service on a transponder only; the load gives it the
    // satellite of the transponder, whose link is compared itself.
    const FieldRule serviceSatellite{SvcF::SatIdx, Check::Derived};

    compareTable(m_saved.SatelliteTable, m_savedSats, m_loadedSats, valueRules(m_saved.SatelliteTable, {}));
    compareTable(m_saved.LnbTable, writtenOrder(m_saved.LnbTable, false, LnbsRead), loadedOrder(m_loaded.LnbTable),
                 valueRules(m_saved.LnbTable, {}));
    compareTable(m_saved.TrTable, m_savedTps, m_loadedTps,
                 valueRules(m_saved.TrTable, {{TrF::SatIdx, Check::Link, Target::Satellite}, trUsed}));
    compareTable(m_saved.ServiceTable, m_savedSvcs, m_loadedSvcs,
                 valueRules(m_saved.ServiceTable, {{SvcF::TpIdx, Check::Link, Target::Transponder},
                                                   serviceSatellite, caSystem, serviceName, codePage}));
    compareTable(m_saved.AlarmTable, writtenOrder(m_saved.AlarmTable, false, AllRead),
                 loadedOrder(m_loaded.AlarmTable),
                 valueRules(m_saved.AlarmTable,
                            {{AlarmF::SvcIdx, Check::Link, Target::Service}, timerKind, startTime, endTime, duration}));
    compareGroups();
    compareFavourites();
}

// The file has sixteen name slots, one per group Code 0 to 15; a load makes
// one group of each slot, whatever groups the tables had.
void Comparer::compareGroups()
{
    const Table &saved = m_saved.GroupFavTable;
    for (const RecordView group : writtenOrder(saved, false, AllRead).records) {
        const std::int32_t code = group.asInt(GroupF::Code);
        if (code < 0 || code >= 16 || full())
            continue;
        const RecordView back = m_loaded.GroupFavTable.findByCode(code);
        const Value expected = group.value(GroupF::Name);
        const Value got = back.isNull() ? Value(std::string()) : back.value(GroupF::Name);
        if (expected != got)
            add({saved.name(), saved.positionOf(group), saved.fieldDef(GroupF::Name).name, show(expected), show(got)});
    }
}

// The file carries the favourites only as each service's group mask; the
// load lists them group by group in service order. So the lists must hold
// the same entries (group, service), in whatever order the tables had; the
// entries of services that do not load back go with them.
void Comparer::compareFavourites()
{
    if (full())
        return;
    using Entry = std::pair<std::int32_t, int>;
    auto entries = [](const Table &favs, const Written &services) {
        std::map<Entry, int> counted;
        for (int p = 1; p <= favs.totalRecordCount(); ++p) {
            const RecordView fav = favs.atPosition(p);
            const auto it = services.placeOfCode.find(fav.asInt(FavF::Service_Code));
            if (it != services.placeOfCode.end())
                ++counted[{fav.asInt(FavF::GroupFav_Code), it->second}];
        }
        return counted;
    };
    const std::map<Entry, int> saved = entries(m_saved.FavTable, m_savedSvcs);
    const std::map<Entry, int> loaded = entries(m_loaded.FavTable, m_loadedSvcs);
    if (saved == loaded)
        return;
    auto describe = [](const std::map<Entry, int> &from, const std::map<Entry, int> &other) -> std::string {
        for (const auto &[entry, count] : from) {
            const auto it = other.find(entry);
            if (it == other.end() || it->second != count)
                return "group " + std::to_string(entry.first) + " " + showPlace(entry.second) + " of ServiceTable";
        }
        return "nothing";
    };
    add({m_saved.FavTable.name(), 0, "entry", describe(saved, loaded), describe(loaded, saved)});
}

}  // namespace

std::string SaveMismatch::message() const
{
    if (field.empty())
        return "The saved file does not load back as saved: table " + table + " has " + loaded + " instead of "
               + saved + ", the first record missing or out of place being record " + std::to_string(record)
               + " of the table";
    const std::string place = record > 0 ? ", record " + std::to_string(record) : std::string();
    return "The saved file does not load back as saved: table " + table + place + ", field " + field + ": " + loaded
           + " instead of " + saved;
}

std::vector<SaveMismatch> CompareSavedTables(const TDM_7zi &saved, const TDM_7zi &loaded, std::size_t limit)
{
    Comparer comparer(saved, loaded, limit);
    comparer.run();
    return comparer.take();
}

}  // namespace vantrel
