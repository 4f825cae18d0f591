/*
 * Fills the tables of a database with made-up records whose values follow from the record's index,
 * so the same shape gives the same content. Each table is filled by appending a record, setting
 * its fields and posting it. Records refer to other tables by index, which is why some of the
 * filling functions also take the sizes of the tables they point into.
 */
#include "maxdatabase.h"

#include <cstdint>
#include <string>

#include "DataModule_7zi.h"
#include "schema.h"
#include "servicesample.h"
#include "text1251.h"

namespace vantrel::bench
{

namespace
{

void fillLnbs(Table &t, int count)
{
    for (int i = 0; i < count; ++i) {
        t.append();
        t.setInt(LnbF::Type, i % 7);
        t.setInt(LnbF::Freq, 9750);
        t.setInt(LnbF::LowFreq, 9750);
        t.setInt(LnbF::HighFreq, 10600);
        // The two DiSEqC fields count like the digits of a base-5 number: LNB 7 gets 2 and 1, and
        // the pair repeats after 25.
        t.setInt(LnbF::Diseqc10, i % 5);
        t.setInt(LnbF::Diseqc11, (i / 5) % 5);
        t.setBool(LnbF::LnbPower, true);
        t.setBool(LnbF::Kh22, i % 2 == 0);
        t.setInt(LnbF::Positioner, i % 3);
        t.setBool(LnbF::Used, true);
        t.setInt(LnbF::PositionerIdx, i);
        t.post();
    }
}

void fillSatellites(Table &t, int count, int lnbs)
{
    for (int i = 0; i < count; ++i) {
        t.append();
        // Orbital positions from 180W to 180E in tenths, as the USALS field holds them.
        const int tenths = -1800 + (i * 3600) / (count > 0 ? count : 1);
        // With 250 satellites the step is 14.4 tenths, cut to whole ones: satellite 1 stands at
        // -1786, is named Astra 1786W and gets USALS -178.6; satellite 125 stands at 0 and counts
        // as east.
        std::string name = (i % 2 == 0 ? utf8ToCp1251("Экспресс ") : std::string("Astra "));
        name += std::to_string(tenths < 0 ? -tenths : tenths);
        name += tenths < 0 ? 'W' : 'E';
        t.setText(SatF::Name, name);
        t.setFloat(SatF::USALS, tenths / 10.0);
        t.setInt(SatF::Position, i);
        t.setInt(SatF::Lnb_Index, lnbs > 0 ? i % lnbs : 255);
        t.post();
    }
}

void fillTransponders(Table &t, int count, int satellites)
{
    for (int i = 0; i < count; ++i) {
        t.append();
        // Transponder i belongs to satellite i % satellites; serviceSample() works out a service's
        // satellite by the same rule, so the two must change together.
        t.setInt(TrF::SatIdx, satellites > 0 ? i % satellites : 0);
        // 7 and 2050 share no factor, so the frequencies run through all 2050 values from 10700 to
        // 12749 before one repeats.
        t.setInt(TrF::Freq, 10700 + (i * 7) % 2050);
        t.setInt(TrF::Sr, i % 3 == 0 ? 27500 : 30000);
        t.setInt(TrF::OrgNetId, 1 + i % 200);
        t.setInt(TrF::TsId, i);
        t.setInt(TrF::Polar, i % 2);
        t.setText(TrF::NetName, i % 2 == 0 ? utf8ToCp1251("Триколор") : std::string("Eutelsat"));
        t.post();
    }
}

void fillServices(Table &t, int count, int transponders, int satellites)
{
    for (int i = 0; i < count; ++i) {
        const ServiceSample s = serviceSample(i, transponders, satellites);
        t.append();
        t.setText(SvcF::Name, s.name);
        t.setInt(SvcF::SvcId, s.svcId);
        t.setInt(SvcF::PmtPid, s.pmtPid);
        t.setInt(SvcF::PcrPid, s.pcrPid);
        t.setInt(SvcF::VideoPid, s.videoPid);
        t.setInt(SvcF::AudioPid, s.audioPid);
        t.setInt(SvcF::TpIdx, s.tpIdx);
        t.setInt(SvcF::SatIdx, s.satIdx);
        t.setInt(SvcF::TypCh, s.typCh);
        t.setInt(SvcF::FavIdx, s.favIdx);
        t.setInt(SvcF::CaSystemId, s.caSystemId);
        t.setBool(SvcF::IsCas, s.caSystemId != 0);
        t.post();
    }
}

void fillGroups(Table &t, int count)
{
    for (int g = 0; g < count; ++g) {
        t.append();
        t.setText(GroupF::Name, g % 2 == 0 ? utf8ToCp1251("Избранное ") + std::to_string(g + 1)
                                           : "Favourites " + std::to_string(g + 1));
        t.post();
    }
}

void fillTimers(Table &t, int count, int services)
{
    constexpr std::int32_t Day2024 = 19723;  // 2024-01-01, days since 1970-01-01
    for (int i = 0; i < count; ++i) {
        t.append();
        // Whole minutes: the file keeps hours and minutes only.
        t.setInt(AlarmF::STime, ((18 + i % 6) * 60 + (i * 5) % 60) * 60);
        t.setInt(AlarmF::LongTime, (30 + (i % 4) * 30) * 60);
        t.setInt(AlarmF::SDate, Day2024 + i);
        // The factor spreads the timers over the list: with the default 60000 services timer 63
        // points at 59031, so no two of the 64 share a service.
        t.setInt(AlarmF::SvcIdx, services > 0 ? (i * 937) % services : 0);
        t.setInt(AlarmF::alarmMode, 1);
        t.setInt(AlarmF::alarmType, i % 2);
        t.post();
    }
}

}  // namespace

void fillDatabase(TDM_7zi &db, const DatabaseShape &shape)
{
    db.ClearFilters();
    db.DetachControls();
    db.ReopenTables();
    fillLnbs(db.LnbTable, shape.lnbs);
    fillSatellites(db.SatelliteTable, shape.satellites, shape.lnbs);
    fillTransponders(db.TrTable, shape.transponders, shape.satellites);
    fillServices(db.ServiceTable, shape.services, shape.transponders, shape.satellites);
    fillGroups(db.GroupFavTable, shape.groups);
    fillTimers(db.AlarmTable, shape.timers, shape.services);
    // Pairs with DetachControls() above and comes last, after the tables are filled.
    db.AttachControls();
}

}  // namespace vantrel::bench
