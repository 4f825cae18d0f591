#include "servicecatalog.h"

#include <unordered_map>

#include "DataModule_7zi.h"

namespace vantrel
{

std::vector<ServiceInfo> catalogServices(const TDM_7zi &db)
{
    std::unordered_map<std::int32_t, std::int32_t> satellitePosition;
    const Table &sats = db.SatelliteTable;
    for (int p = 1; p <= sats.totalRecordCount(); ++p) {
        const RecordView sat = sats.atPosition(p);
        satellitePosition.emplace(sat.asInt(SatF::Code), positionTenths(sat.asFloat(SatF::USALS)));
    }
    struct Transponder
    {
        std::int32_t satellite, onid, tsid;
    };
    std::unordered_map<std::int32_t, Transponder> transponders;
    const Table &tps = db.TrTable;
    for (int p = 1; p <= tps.totalRecordCount(); ++p) {
        const RecordView tp = tps.atPosition(p);
        transponders.emplace(tp.asInt(TrF::Code),
                             Transponder{tp.asInt(TrF::SatIdx), tp.asInt(TrF::OrgNetId), tp.asInt(TrF::TsId)});
    }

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
        s.number = s.tv ? ++tvCount : ++radioCount;
        s.key.sid = s.record.asInt(SvcF::SvcId);
        std::int32_t satellite = s.record.asInt(SvcF::SatIdx);
        if (auto tp = transponders.find(s.record.asInt(SvcF::TpIdx)); tp != transponders.end()) {
            s.hasTransponder = true;
            satellite = tp->second.satellite;
            s.key.onid = tp->second.onid;
            s.key.tsid = tp->second.tsid;
        }
        if (auto sat = satellitePosition.find(satellite); sat != satellitePosition.end()) {
            s.hasSatellite = true;
            s.key.position = sat->second;
        }
        s.name = s.record.asText(SvcF::Name);
        s.favIdx = static_cast<std::uint32_t>(s.record.asInt(SvcF::FavIdx));
        s.lock = s.record.asBool(SvcF::IsLock);
        s.skip = s.record.asBool(SvcF::IsSkip);
        result.push_back(std::move(s));
    }
    return result;
}

}  // namespace vantrel
