/*
 * Walks the tables of a loaded database and gathers findings, each with a severity, a table and
 * usually a record. checkDatabase makes one Checker for one run, in which the separate checks
 * append to a shared list, so findings come out in the order of the checks. The checks only read
 * the database and do not use each other's results; those that follow references first build
 * lookup sets from the tables. formatFindings and hasErrors work on the finished list alone.
 */
#include "filecheck.h"

#include <array>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "fieldlimits.h"
#include "receivertext.h"
#include "servicecatalog.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

// What the file format holds of each table; a reader stops there.
struct Limit
{
    // A pointer to member rather than a table, so that the list of limits can be constexpr and
    // serve whichever database is checked.
    const Table TDM_7zi::*table;
    int most;
    const char *why;
    bool fullIsNormal = false;  // a full table is the usual state, not worth a warning
};

// The Unicode character the receiver shows for one of its bytes (ISO 8859-5).
std::uint32_t receiverCharacter(std::uint8_t b)
{
    // Up to 0xA0 a byte and its code point are equal, and so is 0xAD, the soft hyphen; the sum at
    // the end would turn these into wrong characters.
    if (b < 0xA1 || b == 0xAD)
        return b;
    if (b == 0xF0)
        return 0x2116;  // №
    if (b == 0xFD)
        return 0x00A7;  // §
    // The Cyrillic block lies at a fixed distance: 0xB0 gives 0x0360 + 0xB0 = 0x0410, the letter
    // А.
    return 0x0360u + b;
}

// Decodes one to three bytes, which covers every character Windows-1251 has. The text must be
// valid UTF-8, as the following bytes are taken without a check of length. For № the bytes E2 84
// 96 give 0x2000 | 0x100 | 0x16 = 0x2116. Empty text gives 0.
std::uint32_t firstCodePoint(const std::string &utf8)
{
    const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])); };
    if (utf8.empty())
        return 0;
    if (u(0) < 0x80)
        return u(0);
    if (u(0) < 0xE0)
        return ((u(0) & 0x1F) << 6) | (u(1) & 0x3F);
    return ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F);
}

// For each editor (Windows-1251) byte: whether the receiver shows the same
// character once the byte is translated for it.
std::array<bool, 256> makeShownAsIs()
{
    std::array<bool, 256> shown{};
    for (int b = 0; b < 256; ++b) {
        const std::string editor(1, static_cast<char>(b));
        const std::string receiver = EncodeReceiverText(editor);
        const auto r = static_cast<std::uint8_t>(receiver[0]);
        // Control bytes count as not shown even where both sides agree on the number, since equal
        // code points alone would pass them.
        const bool control = b < 0x20 || (r >= 0x80 && r < 0xA0);
        shown[static_cast<std::size_t>(b)] = !control && receiverCharacter(r) == firstCodePoint(cp1251ToUtf8(editor));
    }
    return shown;
}

class Checker
{
public:
    explicit Checker(const TDM_7zi &db)
        : m_db(db)
    {
    }

    std::vector<Finding> run()
    {
        checkLimits();
        checkTransponders();
        checkServices();
        checkFavourites();
        checkNames();
        checkStorable();
        // Moved out explicitly, as a member is not moved on return by itself. The list is spent
        // afterwards, so run() is for one call per Checker.
        return std::move(m_findings);
    }

private:
    // Position 0 speaks of the table as a whole and leaves code and name unset. Otherwise field 0
    // of the record supplies the code, and nameField, when not negative, the field whose
    // Windows-1251 text becomes the name.
    void add(Severity severity, const Table &table, int position, std::string text, int nameField = -1)
    {
        Finding f;
        f.severity = severity;
        f.table = table.name();
        f.position = position;
        if (position > 0) {
            const RecordView r = table.atPosition(position);
            f.code = r.asInt(0);
            if (nameField >= 0)
                f.name = cp1251ToUtf8(r.asText(nameField));
        }
        f.text = std::move(text);
        m_findings.push_back(std::move(f));
    }

    void checkLimits()
    {
        static constexpr Limit limits[] = {
            {&TDM_7zi::SatelliteTable, 250, "satellites"},
            {&TDM_7zi::LnbTable, 67, "LNBs"},
            {&TDM_7zi::TrTable, 8000, "transponders"},
            {&TDM_7zi::AlarmTable, 64, "timers"},
            {&TDM_7zi::GroupFavTable, FavouriteGroupCount, "favourite groups", true},
        };
        for (const Limit &l : limits)
            checkCount((m_db.*l.table).totalRecordCount(), l.most, m_db.*l.table, l.why, l.fullIsNormal);
        // TV and radio are counted apart because the limit of 65535 holds for each kind, not for
        // their sum. A TypCh other than 0 counts as TV.
        int tv = 0;
        int radio = 0;
        for (int p = 1; p <= m_db.ServiceTable.totalRecordCount(); ++p)
            (m_db.ServiceTable.atPosition(p).asInt(SvcF::TypCh) != 0 ? tv : radio) += 1;
        checkCount(tv, 0xFFFF, m_db.ServiceTable, "TV services");
        checkCount(radio, 0xFFFF, m_db.ServiceTable, "radio services");
    }

    void checkCount(int count, int most, const Table &table, const char *what, bool fullIsNormal = false)
    {
        // With 250 as the limit, 249 satellites give nothing, 250 a warning and 251 an error.
        // fullIsNormal silences only the warning at exactly the limit; going past it is still an
        // error.
        const std::string counted = std::to_string(count) + " " + what + "; the file holds " + std::to_string(most);
        if (count > most)
            add(Severity::Error, table, 0, counted + ": the rest are lost when the file is read again");
        else if (count == most && !fullIsNormal)
            add(Severity::Warning, table, 0, counted + ": no room for more");
    }

    void checkTransponders()
    {
        std::unordered_set<std::int32_t> satellites;
        for (int p = 1; p <= m_db.SatelliteTable.totalRecordCount(); ++p)
            satellites.insert(m_db.SatelliteTable.atPosition(p).asInt(SatF::Code));
        std::unordered_set<std::int32_t> used;
        for (int p = 1; p <= m_db.ServiceTable.totalRecordCount(); ++p)
            used.insert(m_db.ServiceTable.atPosition(p).asInt(SvcF::TpIdx));
        const Table &tps = m_db.TrTable;
        for (int p = 1; p <= tps.totalRecordCount(); ++p) {
            const RecordView tp = tps.atPosition(p);
            if (!satellites.contains(tp.asInt(TrF::SatIdx)))
                add(Severity::Error, tps, p, "its satellite " + std::to_string(tp.asInt(TrF::SatIdx)) + " is missing",
                    TrF::NetName);
            if (!used.contains(tp.asInt(TrF::Code)))
                add(Severity::Info, tps, p, "no service is on this transponder", TrF::NetName);
        }
    }

    void checkServices()
    {
        std::unordered_map<std::int32_t, std::int32_t> transponderSatellite;
        for (int p = 1; p <= m_db.TrTable.totalRecordCount(); ++p) {
            const RecordView tp = m_db.TrTable.atPosition(p);
            transponderSatellite.emplace(tp.asInt(TrF::Code), tp.asInt(TrF::SatIdx));
        }
        std::unordered_set<std::int32_t> satellites;
        for (int p = 1; p <= m_db.SatelliteTable.totalRecordCount(); ++p)
            satellites.insert(m_db.SatelliteTable.atPosition(p).asInt(SatF::Code));

        const Table &services = m_db.ServiceTable;
        // The loop below takes entry i of the catalog to be the service at stored position i + 1,
        // so the catalog must stay one entry per service in stored order.
        const std::vector<ServiceInfo> catalog = catalogServices(m_db);
        std::unordered_map<ServiceKey, int, ServiceKeyHash> firstWithKey;
        for (std::size_t i = 0; i < catalog.size(); ++i) {
            const ServiceInfo &s = catalog[i];
            const int p = static_cast<int>(i) + 1;
            const std::int32_t satIdx = s.record.asInt(SvcF::SatIdx);
            const auto tp = transponderSatellite.find(s.record.asInt(SvcF::TpIdx));
            if (tp == transponderSatellite.end())
                add(Severity::Error, services, p,
                    "its transponder " + std::to_string(s.record.asInt(SvcF::TpIdx)) + " is missing", SvcF::Name);
            // The two satellites are compared only if the service's own exists and its transponder
            // was found; otherwise an error already tells of the cause and a warning would add
            // nothing.
            if (!satellites.contains(satIdx))
                add(Severity::Error, services, p, "its satellite " + std::to_string(satIdx) + " is missing",
                    SvcF::Name);
            else if (tp != transponderSatellite.end() && tp->second != satIdx)
                add(Severity::Warning, services, p,
                    "its satellite " + std::to_string(satIdx) + " is not its transponder's ("
                        + std::to_string(tp->second) + "); the receiver goes by the transponder",
                    SvcF::Name);
            if (!s.hasTransponder)
                continue;
            // The first service with a key stays in the map, so each later one is reported against
            // that first position. With one key at 4, 9 and 12, the findings stand at 9 and 12 and
            // both name 4.
            const auto [first, inserted] = firstWithKey.emplace(s.key, p);
            if (!inserted) {
                const ServiceInfo &other = catalog[static_cast<std::size_t>(first->second - 1)];
                add(other.name == s.name ? Severity::Warning : Severity::Info, services, p,
                    "shares its key " + formatKey(s.key, true) + " with service at " + std::to_string(first->second)
                        + (other.name == s.name ? ", and its name: lists cannot tell them apart" : ""),
                    SvcF::Name);
            }
        }
    }

    // Compares the two records of group membership, entries in FavTable and bits in a service's
    // FavIdx, in both directions: first each entry against its service, then each bit against the
    // entries gathered on the way.
    void checkFavourites()
    {
        const Table &services = m_db.ServiceTable;
        const Table &favourites = m_db.FavTable;
        std::unordered_map<std::int32_t, int> servicePosition;
        for (int p = 1; p <= services.totalRecordCount(); ++p)
            servicePosition.emplace(services.atPosition(p).asInt(SvcF::Code), p);
        std::set<std::pair<std::int32_t, std::int32_t>> entries;  // service Code, group
        for (int p = 1; p <= favourites.totalRecordCount(); ++p) {
            const RecordView e = favourites.atPosition(p);
            const std::int32_t group = e.asInt(FavF::GroupFav_Code);
            const std::int32_t code = e.asInt(FavF::Service_Code);
            const std::string where = "entry of group " + std::to_string(group) + " for service " + std::to_string(code);
            // Has to come before the shift by group further down, which is undefined for a
            // negative or too large count. Such an entry is also kept out of the set.
            if (group < 0 || group >= FavouriteGroupCount) {
                add(Severity::Error, favourites, p, where + ": no mask bit holds this group");
                continue;
            }
            if (!entries.emplace(code, group).second)
                add(Severity::Error, favourites, p, where + " is there twice");
            const auto s = servicePosition.find(code);
            if (s == servicePosition.end()) {
                add(Severity::Error, favourites, p, where + ": the service is missing");
                continue;
            }
            const RecordView service = services.atPosition(s->second);
            // Group 3, for instance, needs bit 1u << 3 = 8 in the mask.
            if (!(static_cast<std::uint32_t>(service.asInt(SvcF::FavIdx)) & (1u << group)))
                add(Severity::Error, favourites, p, where + ": the service's FavIdx lacks the group");
            if (service.asInt(SvcF::TypCh) != e.asInt(FavF::TypCh))
                add(Severity::Warning, favourites, p, where + ": TypCh differs from the service's");
        }
        // Runs after the first pass because it needs the complete set of entries. Bits from
        // FavouriteGroupCount upwards are not looked at.
        for (int p = 1; p <= services.totalRecordCount(); ++p) {
            const RecordView service = services.atPosition(p);
            const auto mask = static_cast<std::uint32_t>(service.asInt(SvcF::FavIdx));
            for (int g = 0; g < FavouriteGroupCount; ++g) {
                if ((mask & (1u << g)) && !entries.contains({service.asInt(SvcF::Code), g}))
                    add(Severity::Error, services, p,
                        "FavIdx holds group " + std::to_string(g) + " but the group has no entry for it", SvcF::Name);
            }
        }
    }

    void checkNames()
    {
        static const std::array<bool, 256> shownAsIs = makeShownAsIs();
        const auto check = [&](const Table &table, int field) {
            for (int p = 1; p <= table.totalRecordCount(); ++p) {
                const std::string name = table.atPosition(p).asText(field);
                std::string odd;
                for (char c : name) {
                    if (!shownAsIs[static_cast<unsigned char>(c)])
                        odd += c;
                }
                if (!odd.empty())
                    add(Severity::Warning, table, p,
                        "the receiver cannot show \"" + cp1251ToUtf8(odd) + "\" of this name", field);
            }
        };
        check(m_db.SatelliteTable, SatF::Name);
        check(m_db.TrTable, TrF::NetName);
        check(m_db.ServiceTable, SvcF::Name);
        check(m_db.GroupFavTable, GroupF::Name);
    }

    // Values a save refuses: the same limits as the save's own check.
    void checkStorable()
    {
        // Filled in here rather than through add(), as each value already brings its table name,
        // position, code and name.
        for (UnstorableValue &v : FindUnstorableValues(m_db, std::numeric_limits<std::size_t>::max())) {
            Finding f;
            f.severity = Severity::Error;
            f.table = std::move(v.tableName);
            f.position = v.position;
            f.code = v.code;
            f.name = std::move(v.name);
            f.text = v.field + ": " + v.reason + "; the file cannot be saved until it is changed";
            m_findings.push_back(std::move(f));
        }
    }

    const TDM_7zi &m_db;
    std::vector<Finding> m_findings;
};

const char *severityName(Severity s)
{
    switch (s) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Info: return "info";
    }
    return "";
}

}  // namespace

std::vector<Finding> checkDatabase(const TDM_7zi &db)
{
    return Checker(db).run();
}

std::string formatFindings(const std::vector<Finding> &findings)
{
    // One line per finding, such as: error: TrTable 12 (Code 57) "Name": its satellite 3 is
    // missing. A finding about a whole table has neither position nor Code, and the name is left
    // out when empty.
    std::string text;
    for (const Finding &f : findings) {
        text += std::string(severityName(f.severity)) + ": " + f.table;
        if (f.position > 0)
            text += " " + std::to_string(f.position) + " (Code " + std::to_string(f.code) + ")";
        if (!f.name.empty())
            text += " \"" + f.name + "\"";
        text += ": " + f.text + "\n";
    }
    return text;
}

bool hasErrors(const std::vector<Finding> &findings)
{
    for (const Finding &f : findings) {
        if (f.severity == Severity::Error)
            return true;
    }
    return false;
}

}  // namespace vantrel
