// Transponders and services taken from Enigma2 channel lists.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "favouritegroups.h"
#include "samplebuilder.h"
#include "satelliteplan.h"

namespace makesample
{

namespace
{

using TransponderKey = std::tuple<std::uint32_t, std::uint16_t, std::uint16_t>;
using ServiceKey = std::tuple<std::uint16_t, std::uint32_t, std::uint16_t, std::uint16_t>;

constexpr int HdServiceType = 25;
// A PID has 13 bits, so 8191 is the largest.
constexpr int MaxPid = 0x1FFF;

// The order of the parts must match transponderOf, since a service finds its transponder by
// comparing the two tuples. tsId and orgNetId have the same type, so the compiler would not notice
// a swap.
TransponderKey keyOf(const LamedbTransponder &t)
{
    return {t.dvbNamespace, t.tsId, t.orgNetId};
}

TransponderKey transponderOf(const LamedbService &s)
{
    return {s.dvbNamespace, s.tsId, s.orgNetId};
}

// A service id is unique just within its transponder, so the key carries the transponder's three
// ids as well.
ServiceKey keyOf(const LamedbService &s)
{
    return {s.serviceId, s.dvbNamespace, s.tsId, s.orgNetId};
}

// TV or radio by DVB service type; data and other services give none.
std::optional<bool> isTv(int serviceType)
{
    switch (serviceType) {
    case 1:  // MPEG-2 SD
    case 17:  // MPEG-2 HD
    case 22:  // H.264 SD
    case 25:  // H.264 HD
    case 27:  // H.264 frame-compatible 3D HD
    case 31:  // HEVC
        return true;
    case 2:  // MPEG-1 layer 2 radio
    case 10:  // advanced codec radio
        return false;
    default:
        return std::nullopt;
    }
}

// Receivers name a CA system by the high byte of its CA system id.
std::uint32_t caSystemOf(const std::vector<std::uint16_t> &caIds)
{
    static const std::map<int, std::uint32_t> bySystem{
        {0x01, Seca}, {0x05, Viaccess}, {0x06, Irdeto}, {0x09, Nds}
        , {0x0B, Conax}, {0x18, Nagra}, {0x26, Biss}};
    // No CA ids at all gives Fta, while ids that are all missing from the table give UnknownCa, so
    // the two cases stay distinct.
    if (caIds.empty())
        return Fta;
    // The first id with a known high byte decides, so the order of the ids matters: 0x0500 shifts
    // down to 0x05 and gives Viaccess, whatever follows it.
    for (std::uint16_t id : caIds) {
        const auto it = bySystem.find(id >> 8);
        if (it != bySystem.end())
            return it->second;
    }
    return UnknownCa;
}

// Polarisation of the list (0 H, 1 V, 2 circular left, 3 circular right) as
// the receiver keeps it (0 V, 1 H): left-hand circular is received like
// horizontal (18 V), right-hand like vertical (13 V).
int receiverPolar(int polarisation)
{
    // 0 and 2 give 1; any other value, even one outside 0 to 3, gives 0.
    return polarisation == 0 || polarisation == 2 ? 1 : 0;
}

// Rounds halves up: 11727500 becomes 11728 and 11727499 becomes 11727. The sum is 32-bit, so a
// value within 500 of the limit would wrap round.
int roundedThousandths(std::uint32_t value)
{
    return static_cast<int>((value + 500) / 1000);
}

// The text is looked for anywhere in the name, byte for byte, so case matters; that is why the
// table lists both "КИНО" and "Кино". The space in "RT " keeps it from matching where another
// character follows directly.
struct Keyword
{
    std::string_view text;
    int group;
};

// Parts of real channel names that put a channel into a themed group.
constexpr Keyword ThemeKeywords[] = {
    {"МИР 24", Fav::News}, {"Москва 24", Fav::News}, {"Россия 24", Fav::News}, {"РБК", Fav::News}
    , {"Известия", Fav::News}, {"CNN", Fav::News}, {"FRANCE 24", Fav::News}, {"RT ", Fav::News}
    , {"КИНО", Fav::Movies}, {"Кино", Fav::Movies}, {"Иллюзион", Fav::Movies}, {"TV 1000", Fav::Movies}
    , {"Hollywood", Fav::Movies}, {"Amedia", Fav::Movies}, {"AMEDIA", Fav::Movies}, {"КИНЕКО", Fav::Movies}
    , {"МАТЧ", Fav::Sport}, {"KHL", Fav::Sport}, {"КХЛ", Fav::Sport}, {"Sport", Fav::Sport}
    , {"EUROSPORT", Fav::Sport}, {"Eurosport", Fav::Sport}, {"БОКС", Fav::Sport}, {"Моторспорт", Fav::Sport}
    , {"MMA", Fav::Sport}, {"Баскетбол", Fav::Sport}, {"МУЗ", Fav::Music}, {"Музыка", Fav::Music}
    , {"MUSIC", Fav::Music}, {"Music", Fav::Music}, {"RU.TV", Fav::Music}, {"BRIDGE", Fav::Music}
    , {"Mezzo", Fav::Music}, {"MTV", Fav::Music}, {"ЖАРА", Fav::Music}, {"Шансон", Fav::Music}
    , {"Карусель", Fav::Kids}, {"Disney", Fav::Kids}, {"Мульт", Fav::Kids}, {"Gulli", Fav::Kids}
    , {"TiJi", Fav::Kids}, {"Nickelodeon", Fav::Kids}, {"JimJam", Fav::Kids}, {"Детский", Fav::Kids}
    , {"Kids", Fav::Kids}, {"сказки", Fav::Kids}, {"Наука", Fav::Knowledge}, {"История", Fav::Knowledge}
    , {"Discovery", Fav::Knowledge}, {"Geographic", Fav::Knowledge}, {"Nat Geo", Fav::Knowledge}
    , {"Viasat Explore", Fav::Knowledge}, {"Viasat History", Fav::Knowledge}
    , {"Viasat Nature", Fav::Knowledge}
    , {"Моя Планета", Fav::Knowledge}, {"Да Винчи", Fav::Knowledge}, {"Travel", Fav::Knowledge}
    , {"Галактики", Fav::Knowledge}, {"ТНТ", Fav::Entertainment}, {"THT", Fav::Entertainment}
    , {"СТС", Fav::Entertainment}, {"ПЯТНИЦА", Fav::Entertainment}, {"Комедия", Fav::Entertainment}
    , {"Comedy", Fav::Entertainment}, {"КВН", Fav::Entertainment}, {"2X2", Fav::Entertainment}
    , {"Суббота", Fav::Entertainment}
};

// The federal channels a viewer keeps at hand.
const std::set<std::string_view> FavouriteChannels{
    "Первый канал", "Россия 1", "МАТЧ!", "НТВ", "Пятый канал", "Россия К", "Россия 24", "Карусель", "ОТР"
    , "ТВЦ", "РЕН ТВ", "СПАС", "СТС", "Домашний", "ТВ-3", "ПЯТНИЦА", "Звезда", "МИР", "ТНТ", "МУЗ"};

// Adult channels; the receiver asks for its PIN before showing them.
const std::set<std::string_view> LockedChannels{
    "Red Lips", "Blue Hustler", "Playboy TV", "Barely legal", "Brazzers", "O-la-la", "Русская ночь"};

// A radio service gets the Radio group and nothing else. A TV service collects the group of each
// keyword found in its name, so it can be in several: "Россия 24" gets News (bit 0) and Favourites
// (bit 9), a mask of 513, or 641 when its type is 25 and the Hd bit 7 joins in.
std::uint32_t favouritesOf(const LamedbService &s, bool tv)
{
    if (!tv)
        return favBit(Fav::Radio);
    std::uint32_t mask = 0;
    for (const Keyword &k : ThemeKeywords) {
        if (s.name.find(k.text) != std::string::npos)
            mask |= favBit(k.group);
    }
    if (s.serviceType == HdServiceType)
        mask |= favBit(Fav::Hd);
    // Here the whole name must match, unlike the keywords, so a favourite's name with a suffix
    // such as " HD" does not count.
    if (FavouriteChannels.contains(s.name))
        mask |= favBit(Fav::Favourites);
    return mask;
}

// Passes a valid PID through and ends the import with an exception for any other. The list parser
// accepts four hexadecimal digits, so values up to 65535 can arrive here.
int checkedPid(int pid)
{
    if (pid < 0 || pid > MaxPid)
        throw std::runtime_error("PID " + std::to_string(pid) + " out of range");
    return pid;
}

}  // namespace

// Merges the lists in the order given, with earlier ones taking precedence, then appends
// transponders before services, because a service record needs the code that appendTransponder
// returned. The satellites must already be in m_satelliteByPosition, or their transponders are
// skipped. Throws when no transponder or no service is left.
ImportReport SampleBuilder::addChannelLists(const std::vector<Lamedb> &lists)
{
    ImportReport report;

    // Union of the transponders, the first list's version of each winning.
    std::vector<LamedbTransponder> transponders;
    std::set<TransponderKey> knownTransponders;
    for (const Lamedb &list : lists) {
        for (const LamedbTransponder &t : list.transponders) {
            // The key is recorded before the satellite check, so a transponder at an unknown
            // position is counted as skipped once, however many lists repeat it. Plain repeats are
            // not counted.
            if (!knownTransponders.insert(keyOf(t)).second)
                continue;
            if (!m_satelliteByPosition.contains(t.orbitalPosition)) {
                ++report.skippedTransponders;
                continue;
            }
            transponders.push_back(t);
        }
    }

    // Union of the services. A later, older list may hold a channel under an
    // id it has since left; the name keeps such a channel from appearing twice.
    std::vector<LamedbService> services;
    // Holds indexes into services instead of pointers, because push_back can move the elements.
    std::map<ServiceKey, std::size_t> serviceIndex;
    std::set<std::string> names;
    for (std::size_t li = 0; li < lists.size(); ++li) {
        // Names of the current list are held back until it has been read through, so two services
        // of one list may share a name; a name blocks a service just when it comes from an earlier
        // list.
        std::set<std::string> namesOfThisList;
        for (const LamedbService &s : lists[li].services) {
            if (!isTv(s.serviceType)) {
                ++report.skippedServices;
                continue;
            }
            // The key is tested before the name. A repeated service usually has the same name too,
            // and the name test would drop it before its PIDs could be used.
            const auto known = serviceIndex.find(keyOf(s));
            if (known != serviceIndex.end()) {
                LamedbService &kept = services[known->second];
                // The first version of a service stays, but if it came without cached PIDs it
                // takes them from the repeat, which still counts as skipped.
                if (kept.cachedPids.empty())
                    kept.cachedPids = s.cachedPids;
                ++report.skippedServices;
                continue;
            }
            if (names.contains(s.name)) {
                ++report.skippedServices;
                continue;
            }
            serviceIndex.emplace(keyOf(s), services.size());
            services.push_back(s);
            namesOfThisList.insert(s.name);
        }
        names.insert(namesOfThisList.begin(), namesOfThisList.end());
    }

    // A scan lists transponders by frequency and services by transponder and id.
    std::stable_sort(transponders.begin(), transponders.end(), [](const auto &a, const auto &b) {
        return std::tie(a.orbitalPosition, a.frequencyKhz, a.polarisation)
            < std::tie(b.orbitalPosition, b.frequencyKhz, b.polarisation);
    });
    std::map<TransponderKey, std::int32_t> transponderCode;
    std::map<TransponderKey, std::int32_t> satelliteOf;
    std::map<TransponderKey, std::string> providerOf;
    for (const LamedbService &s : services) {
        // emplace leaves an existing entry alone, so the network name of a transponder is the
        // first non-empty provider among its services.
        if (!s.provider.empty())
            providerOf.emplace(transponderOf(s), s.provider);
    }
    for (const LamedbTransponder &t : transponders) {
        Transponder r;
        r.satellite = satelliteCode(t.orbitalPosition);
        r.freqMhz = roundedThousandths(t.frequencyKhz);
        r.symbolRate = roundedThousandths(t.symbolRate);
        r.polar = receiverPolar(t.polarisation);
        r.orgNetId = t.orgNetId;
        r.tsId = t.tsId;
        const auto provider = providerOf.find(keyOf(t));
        r.network = provider != providerOf.end() ? provider->second : "";
        transponderCode[keyOf(t)] = appendTransponder(r);
        satelliteOf[keyOf(t)] = r.satellite;
        ++report.transponders;
    }

    // Points into services, which must not change from here on. A service whose transponder was
    // skipped or is not in any list has no code and is left out.
    std::vector<const LamedbService *> ordered;
    for (const LamedbService &s : services) {
        if (transponderCode.contains(transponderOf(s)))
            ordered.push_back(&s);
        else
            ++report.skippedServices;
    }
    std::stable_sort(ordered.begin(), ordered.end(), [&](const LamedbService *a, const LamedbService *b) {
        // Both codes exist, since services without one were left out above. Equal pairs keep their
        // list order.
        return std::tuple(transponderCode.at(transponderOf(*a)), a->serviceId)
            < std::tuple(transponderCode.at(transponderOf(*b)), b->serviceId);
    });

    std::map<std::int32_t, int> servicesOnTransponder;
    for (const LamedbService *s : ordered) {
        Service r;
        // The merge dropped services for which isTv gives nothing, so the optional holds a value
        // here.
        r.tv = *isTv(s->serviceType);
        r.transponder = transponderCode.at(transponderOf(*s));
        r.satellite = satelliteOf.at(transponderOf(*s));
        r.name = s->name;
        r.serviceId = s->serviceId;
        // The count starts at zero on first use, so the services of a transponder are numbered 0,
        // 1, 2 and so on. This call must come before the cached PIDs are read, so that those
        // replace the planned ones.
        planPids(r, servicesOnTransponder[r.transponder]++);
        // -1 stands for a missing slot and cannot be confused with a stored PID, because
        // checkedPid rejects negative values.
        const auto cached = [s](int slot) {
            const auto it = s->cachedPids.find(slot);
            return it == s->cachedPids.end() ? -1 : checkedPid(it->second);
        };
        if (r.tv && cached(0) >= 0)
            r.videoPid = cached(0);
        // Slot 1 is preferred; slot 4 is used when slot 1 is missing, and it alone sets ac3.
        if (cached(1) >= 0) {
            r.audioPid = cached(1);
        } else if (cached(4) >= 0) {
            r.audioPid = cached(4);
            r.ac3 = true;
        }
        // When PIDs are cached but slot 3 is not among them, the PCR follows the video PID, or the
        // audio PID for radio: a TV service with just slot 0 at 257 gets PCR 257. With nothing
        // cached, the result of planPids stays.
        if (cached(3) >= 0)
            r.pcrPid = cached(3);
        else if (!s->cachedPids.empty())
            r.pcrPid = r.tv ? r.videoPid : r.audioPid;
        r.caSystemId = caSystemOf(s->caIds);
        r.favourites = favouritesOf(*s, r.tv);
        r.lock = LockedChannels.contains(s->name);
        appendService(r);
        ++(r.tv ? report.tvServices : report.radioServices);
    }

    // The records appended so far stay in the builder when this throws.
    if (report.transponders == 0 || report.tvServices + report.radioServices == 0)
        throw std::runtime_error("the channel lists hold no transponder or service on the sample's "
                                 "satellites");
    return report;
}

}  // namespace makesample
