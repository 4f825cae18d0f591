#pragma once

// A small channel database built through the tables, saved and opened again
// so that the favourites lists are what the loader makes of the masks.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "fdubuilder.h"
#include "text1251.h"

namespace exchangetest
{

struct Sat
{
    const char *name;
    double usals;
};

struct Tp
{
    int satellite;  // index into the satellites
    int onid, tsid, freq;
};

struct Svc
{
    const char *name;  // UTF-8
    int transponder;  // index into the transponders
    int sid;
    bool tv = true;
    std::uint32_t favIdx = 0;
    bool lock = false;
    bool skip = false;
};

struct Channels
{
    std::vector<Sat> satellites;
    std::vector<Tp> transponders;
    std::vector<Svc> services;
};

// Hot Bird and a western satellite; TV and radio services, one pair sharing
// a key, favourites in low and high groups, locked and skipped services.
inline Channels standardChannels()
{
    return Channels{
        {{"Hot Bird", 13.0}, {"Eutelsat 5W", -5.0}},
        {{0, 318, 12400, 10992}, {0, 318, 5400, 11034}, {1, 1, 1019, 11012}},
        {
            {"Rai 1", 0, 3401, true, 0x1},
            {"Первый канал", 0, 3402, true, 0x3, true},
            {"Arte \"HD\"", 1, 201, true, 0, false, true},
            {"Radio Uno", 0, 3410, false, 0x100},
            {"News", 2, 7, true, 0x80},
            {"News", 2, 7, true},  // the same key as the one before
            {"Jazz FM", 2, 50, false, 0x4, true, true},
            {"Sport", 1, 202, true, 0x8001},
        },
    };
}

class ChannelFixture : public ::testing::Test
{
protected:
    vantrel::TDM_7zi db;
    vantrel::CFdu doc{db};
    fdutest::TempDir dir;

    // Fills the tables, saves them to name and opens the saved file.
    std::string build(const Channels &c, const std::string &name = "channels.fdu")
    {
        using namespace vantrel;
        db.ClearFilters();
        db.DetachControls();
        db.ReopenTables();
        for (const Sat &s : c.satellites) {
            db.SatelliteTable.append();
            db.SatelliteTable.setText(SatF::Name, s.name);
            db.SatelliteTable.setFloat(SatF::USALS, s.usals);
            db.SatelliteTable.post();
        }
        for (const Tp &t : c.transponders) {
            db.TrTable.append();
            db.TrTable.setInt(TrF::SatIdx, t.satellite);
            db.TrTable.setInt(TrF::Freq, t.freq);
            db.TrTable.setInt(TrF::Sr, 27500);
            db.TrTable.setInt(TrF::OrgNetId, t.onid);
            db.TrTable.setInt(TrF::TsId, t.tsid);
            db.TrTable.post();
        }
        for (const Svc &s : c.services) {
            db.ServiceTable.append();
            db.ServiceTable.setText(SvcF::Name, utf8ToCp1251(s.name));
            db.ServiceTable.setInt(SvcF::SvcId, s.sid);
            db.ServiceTable.setInt(SvcF::TpIdx, s.transponder);
            db.ServiceTable.setInt(SvcF::SatIdx, c.transponders[static_cast<std::size_t>(s.transponder)].satellite);
            db.ServiceTable.setInt(SvcF::TypCh, s.tv ? 1 : 0);
            db.ServiceTable.setInt(SvcF::FavIdx, static_cast<std::int32_t>(s.favIdx));
            db.ServiceTable.setBool(SvcF::IsLock, s.lock);
            db.ServiceTable.setBool(SvcF::IsSkip, s.skip);
            db.ServiceTable.post();
        }
        for (int g = 0; g < 16; ++g) {
            db.GroupFavTable.append();
            db.GroupFavTable.setText(GroupF::Name, "Group " + std::to_string(g + 1));
            db.GroupFavTable.post();
        }
        db.AttachControls();
        doc.VersionText = "7R0 1.08";
        const std::string path = dir.file(name);
        const FduSaveOutcome saved = SaveFduFile(db, doc, path);
        EXPECT_TRUE(saved.saved()) << saved.error;
        open(path);
        return path;
    }

    void open(const std::string &path)
    {
        const vantrel::FduLoadOutcome loaded = vantrel::OpenFduFile(db, doc, path);
        ASSERT_TRUE(loaded.loaded()) << loaded.message;
    }

    std::string writeText(const std::string &name, const std::string &text)
    {
        const std::string path = dir.file(name);
        fdutest::writeFile(path, fdutest::bytesOf(text));
        return path;
    }

    // Names (UTF-8) of the services of one kind in stored order.
    std::vector<std::string> names(bool tv) const
    {
        std::vector<std::string> result;
        const vantrel::Table &t = db.ServiceTable;
        for (int p = 1; p <= t.totalRecordCount(); ++p) {
            const vantrel::RecordView r = t.atPosition(p);
            if ((r.asInt(vantrel::SvcF::TypCh) != 0) == tv)
                result.push_back(vantrel::cp1251ToUtf8(r.asText(vantrel::SvcF::Name)));
        }
        return result;
    }
};

}  // namespace exchangetest
