#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lamedb.h"

namespace vantrel
{
class TDM_7zi;
}

namespace makesample
{

// What addChannelLists took from the lists and what it left out.
struct ImportReport
{
    int transponders = 0;
    int tvServices = 0;
    int radioServices = 0;
    int skippedTransponders = 0;  // on an orbital position the sample has no satellite for
    int skippedServices = 0;  // data services, unknown kinds, duplicates, unknown transponders
};

// Fills the record tables of a channel database with the demonstration
// receiver's contents. Records are inserted the way the editor inserts them
// (append, set fields, post), so the database's own rules run on each. The
// steps run in the order they are declared; every step relies on the ones
// before it. The database is not owned and must outlive the builder.
class SampleBuilder
{
public:
    explicit SampleBuilder(vantrel::TDM_7zi &db);

    // LNB configurations and satellites of SatellitePlan, one LNB per satellite.
    void addReceiverSetup();

    // Transponders and TV and radio services of Enigma2 lists. The first list
    // wins: a later list adds only transponders and services the earlier ones
    // lack (by ids, and services also by name). Throws std::runtime_error when
    // a list holds nothing the sample can use.
    ImportReport addChannelLists(const std::vector<Lamedb> &lists);

    // Generated transponders and services on the satellites without a list.
    // Pure arithmetic: the same program always generates the same records.
    void addGeneratedChannels();

    // The 16 favourite groups; services were given their masks as they were added.
    void addFavouriteGroups();

    // A handful of timers on named services. Throws std::runtime_error when a
    // service it names is missing.
    void addTimers();

private:
    struct Transponder
    {
        std::int32_t satellite = 0;
        int freqMhz = 0;
        int symbolRate = 0;  // kilosymbols per second
        int polar = 0;  // 0 vertical, 1 horizontal
        int orgNetId = 0;
        int tsId = 0;
        std::string network;  // UTF-8
    };
    struct Service
    {
        std::int32_t transponder = 0;
        std::int32_t satellite = 0;
        bool tv = true;
        std::string name;  // UTF-8
        int serviceId = 0;
        int pmtPid = 0;
        int pcrPid = 0;
        int videoPid = 0;
        int audioPid = 0;
        bool ac3 = false;
        std::uint32_t caSystemId = 0;
        std::uint32_t favourites = 0;
        bool eit = true;
        bool skip = false;
        bool lock = false;
    };

    // PIDs for the ordinal-th service of a transponder when no list gives
    // them: PMT 0x1000 + ordinal, video 0x200 + 16 x ordinal, audio one above,
    // PCR on the video (radio: on the audio).
    static void planPids(Service &s, int ordinal);

    std::int32_t appendTransponder(const Transponder &t);
    std::int32_t appendService(const Service &s);
    std::int32_t satelliteCode(int tenths) const;
    // Code of the service of that kind whose name, in UTF-8, is name.
    std::int32_t serviceCode(std::string_view name, bool tv) const;

    vantrel::TDM_7zi &m_db;
    std::map<int, std::int32_t> m_satelliteByPosition;
    int m_tvCount = 0;
    int m_radioCount = 0;
};

}  // namespace makesample
