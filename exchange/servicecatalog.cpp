/*
 * Flattens the service table into one list, joining each service with its transponder's ids and
 * its satellite's position. Satellites and transponders are first indexed by Code, so the single
 * walk over the services resolves each link without searching a table. That walk follows stored
 * order, on which the separate TV and radio numbers depend.
 */
#include "servicecatalog.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "DataModule_7zi.h"

namespace vantrel
{

namespace
{

// What each record of a table gives, found by its Code. A load numbers the
// records 0, 1, 2, ..., so the Codes usually index a plain array; Codes
// spread wider go to a hash map.
template <typename Value>
class ByCode
{
public:
    template <typename ValueOf>
    ByCode(const Table &table, ValueOf valueOf)
    {
        const int count = table.totalRecordCount();
        // An empty table keeps 0 and -1, which gives an array of size 0 where every find misses.
        // The range is held in 64 bits so that the difference of two 32-bit Codes cannot overflow.
        std::int64_t low = 0;
        std::int64_t high = -1;
        for (int p = 1; p <= count; ++p) {
            const std::int64_t code = table.atPosition(p).asInt(0);
            low = p == 1 ? code : std::min(low, code);
            high = p == 1 ? code : std::max(high, code);
        }
        // Ten records allow a spread below 4 * 10 + 64 = 104: Codes 0 to 103 use the array, while
        // 0 to 104 go to the map.
        m_dense = high - low < 4 * static_cast<std::int64_t>(count) + 64;
        m_low = low;
        if (m_dense)
            m_array.resize(static_cast<std::size_t>(high - low + 1));
        for (int p = 1; p <= count; ++p) {
            const RecordView record = table.atPosition(p);
            const std::int32_t code = record.asInt(0);
            if (m_dense) {
                Entry &entry = m_array[static_cast<std::size_t>(code - m_low)];
                // The first record with a Code wins; emplace below also leaves an existing value
                // alone, so duplicates resolve alike in both stores.
                if (!entry.present)
                    entry = {true, valueOf(record)};
            } else {
                m_map.emplace(code, valueOf(record));
            }
        }
    }

    // The value of the first record with this Code, or null.
    const Value *find(std::int32_t code) const
    {
        if (m_dense) {
            // A Code outside the range is refused before indexing, and one that falls in a gap is
            // caught by present.
            const std::int64_t at = code - m_low;
            if (at < 0 || at >= static_cast<std::int64_t>(m_array.size()) || !m_array[static_cast<std::size_t>(at)].present)
                return nullptr;
            return &m_array[static_cast<std::size_t>(at)].value;
        }
        const auto it = m_map.find(code);
        return it == m_map.end() ? nullptr : &it->second;
    }

private:
    struct Entry
    {
        bool present = false;
        Value value{};
    };
    bool m_dense = true;
    std::int64_t m_low = 0;
    std::vector<Entry> m_array;
    std::unordered_map<std::int32_t, Value> m_map;
};

}  // namespace

std::vector<ServiceInfo> catalogServices(const TDM_7zi &db, CatalogNames names)
{
    const ByCode<std::int32_t> satellitePosition(
        db.SatelliteTable, [](const RecordView &sat) { return positionTenths(sat.asFloat(SatF::USALS)); });
    struct Transponder
    {
        std::int32_t satellite, onid, tsid;
    };
    const ByCode<Transponder> transponders(db.TrTable, [](const RecordView &tp) {
        return Transponder{tp.asInt(TrF::SatIdx), tp.asInt(TrF::OrgNetId), tp.asInt(TrF::TsId)};
    });

    const Table &services = db.ServiceTable;
    std::vector<ServiceInfo> result;
    result.reserve(static_cast<std::size_t>(services.totalRecordCount()));
    int tvCount = 0;
    int radioCount = 0;
    for (int p = 1; p <= services.totalRecordCount(); ++p) {
        ServiceInfo s;
        s.record = services.atPosition(p);
        s.code = s.record.asInt(SvcF::Code);
        s.tv = s.record.asInt(SvcF::TypCh) != 0;
        // TV, radio, TV in stored order are numbered 1, 1, 2.
        s.number = s.tv ? ++tvCount : ++radioCount;
        s.key.sid = s.record.asInt(SvcF::SvcId);
        // The service's own SatIdx serves only when its transponder is not found; otherwise the
        // transponder's satellite replaces it, even if that one turns out not to exist.
        std::int32_t satellite = s.record.asInt(SvcF::SatIdx);
        if (const Transponder *tp = transponders.find(s.record.asInt(SvcF::TpIdx))) {
            s.hasTransponder = true;
            satellite = tp->satellite;
            s.key.onid = tp->onid;
            s.key.tsid = tp->tsid;
        }
        if (const std::int32_t *position = satellitePosition.find(satellite)) {
            s.hasSatellite = true;
            s.key.position = *position;
        }
        if (names == CatalogNames::Copied)
            s.name = s.record.asText(SvcF::Name);
        s.favIdx = static_cast<std::uint32_t>(s.record.asInt(SvcF::FavIdx));
        s.lock = s.record.asBool(SvcF::IsLock);
        s.skip = s.record.asBool(SvcF::IsSkip);
        result.push_back(std::move(s));
    }
    return result;
}

}  // namespace vantrel
