// Applying reference lists to a file: the round trip, the matching order,
// bad lines, and favourites lists that stay as the loader would make them.
#include <algorithm>

#include "applylist.h"
#include "channelfixture.h"
#include "exportlist.h"

using namespace exchangetest;
using namespace vantrel;

namespace
{

// What a list can change, in stored order, with the favourites lists.
struct Snapshot
{
    std::vector<std::string> services;  // kind, name, SvcId, FavIdx, lock, skip
    std::vector<std::string> favourites;  // group, service name, TypCh, N, satellite name
    std::array<int, 16> favCounts{};
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

void PrintTo(const Snapshot &s, std::ostream *os)
{
    for (const std::string &line : s.services)
        *os << "\n  " << line;
    for (const std::string &line : s.favourites)
        *os << "\n  fav " << line;
}

class Apply : public ChannelFixture
{
protected:
    Snapshot snapshot() const
    {
        Snapshot s;
        const Table &services = db.ServiceTable;
        for (int p = 1; p <= services.totalRecordCount(); ++p) {
            const RecordView r = services.atPosition(p);
            s.services.push_back(std::to_string(r.asInt(SvcF::TypCh)) + " " + cp1251ToUtf8(r.asText(SvcF::Name))
                                 + " sid " + std::to_string(r.asInt(SvcF::SvcId)) + " N "
                                 + std::to_string(r.asInt(SvcF::N)) + " fav " + std::to_string(r.asInt(SvcF::FavIdx))
                                 + (r.asBool(SvcF::IsLock) ? " L" : "") + (r.asBool(SvcF::IsSkip) ? " S" : ""));
        }
        const Table &favourites = db.FavTable;
        for (int p = 1; p <= favourites.totalRecordCount(); ++p) {
            const RecordView r = favourites.atPosition(p);
            s.favourites.push_back(std::to_string(r.asInt(FavF::GroupFav_Code)) + " "
                                   + cp1251ToUtf8(r.asText(FavF::SeviceName)) + " " + std::to_string(r.asInt(FavF::TypCh))
                                   + " N " + std::to_string(r.asInt(FavF::N)) + " " + r.asText(FavF::SatName));
        }
        s.favCounts = doc.FavCounts;
        return s;
    }

    // Reverses the stored order and changes low groups, lock and skip of
    // every service, straight in the tables; then saves and opens the result.
    void shuffleFile(const std::string &path)
    {
        Table &services = db.ServiceTable;
        const int n = services.totalRecordCount();
        for (int i = 1; i < n; ++i)
            ASSERT_TRUE(services.moveRecord(n, i));
        for (int p = 1; p <= n; ++p) {
            const RecordView r = services.atPosition(p);
            services.modifyRecord(r, [&r](Table::Editor &e) {
                e.setInt(SvcF::FavIdx, r.asInt(SvcF::FavIdx) ^ 0x5);
                e.setBool(SvcF::IsLock, !r.asBool(SvcF::IsLock));
                e.setBool(SvcF::IsSkip, !r.asBool(SvcF::IsSkip));
            });
        }
        ASSERT_TRUE(SaveFduFile(db, doc, path).saved());
        open(path);
    }

    ApplySummary applyText(const std::string &text, bool dryRun = false)
    {
        return applyChannelList(db, doc, readChannelList(text), dryRun);
    }

    // Saves the tables and opens the saved file.
    void saveAndOpen()
    {
        const std::string path = dir.file("applied.fdu");
        ASSERT_TRUE(SaveFduFile(db, doc, path).saved());
        open(path);
    }
};

TEST_F(Apply, ExportAppliedToAShuffledFileBringsOrderGroupsAndFlagsBack)
{
    build(standardChannels());
    const Snapshot original = snapshot();
    const std::string csv = exportServices(db, ExportFormat::Csv);

    shuffleFile(dir.file("shuffled.fdu"));
    ASSERT_NE(snapshot(), original);

    const ApplySummary summary = applyText(csv);
    EXPECT_EQ(summary.byKey, 8);
    EXPECT_EQ(summary.unmatchedInFile, 0);
    EXPECT_EQ(summary.notFound, 0);
    EXPECT_TRUE(summary.changed);
    EXPECT_TRUE(summary.messages.empty());
    // Groups 8 to 15 have no letter in a csv list: the shuffle did not touch them either.
    EXPECT_EQ(snapshot(), original);
    // The favourites lists made in memory are the ones the saved file gives.
    saveAndOpen();
    EXPECT_EQ(snapshot(), original);
}

// json holds all sixteen groups, which csv cannot.
TEST_F(Apply, JsonExportAppliedToAShuffledFileBringsHighGroupsBackToo)
{
    build(standardChannels());
    const Snapshot original = snapshot();
    const std::string json = exportServices(db, ExportFormat::Json);

    shuffleFile(dir.file("shuffled.fdu"));
    for (int p = 1; p <= db.ServiceTable.totalRecordCount(); ++p) {
        const RecordView r = db.ServiceTable.atPosition(p);
        db.ServiceTable.modifyRecord(r, [&r](Table::Editor &e) { e.setInt(SvcF::FavIdx, r.asInt(SvcF::FavIdx) ^ 0x8100); });
    }
    saveAndOpen();
    ASSERT_NE(snapshot(), original);

    const ApplySummary summary = applyText(json);
    EXPECT_EQ(summary.byKey, 8);
    EXPECT_TRUE(summary.changed);
    EXPECT_TRUE(summary.messages.empty());
    EXPECT_EQ(snapshot(), original);
    saveAndOpen();
    EXPECT_EQ(snapshot(), original);
}

TEST_F(Apply, OwnExportChangesNothingAndTheSaveIsTheSameFile)
{
    const std::string path = build(standardChannels());
    for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Txt, ExportFormat::Json}) {
        const ApplySummary summary = applyText(exportServices(db, format));
        EXPECT_FALSE(summary.changed);
        EXPECT_TRUE(summary.messages.empty());
        // txt keys have no satellite part.
        EXPECT_EQ(format == ExportFormat::Txt ? summary.byKeyWithoutPosition : summary.byKey, 8);
    }
    const std::string again = dir.file("again.fdu");
    ASSERT_TRUE(SaveFduFile(db, doc, again).saved());
    EXPECT_EQ(fdutest::readFile(again), fdutest::readFile(path));
}

TEST_F(Apply, TxtWithoutKeysAppliesByUniqueNamesAndLeavesFlags)
{
    build(standardChannels());
    const Snapshot before = snapshot();
    const ApplySummary summary = applyText("1;Sport\n2;Rai 1\n3;News\n1;Jazz FM\n4;Nobody\n");
    EXPECT_EQ(summary.byName, 3);
    EXPECT_EQ(summary.byKey, 0);
    EXPECT_EQ(summary.notFound, 2);  // two services are called News; nobody is Nobody
    EXPECT_EQ(summary.unmatchedInFile, 5);
    ASSERT_EQ(summary.messages.size(), 2u);
    EXPECT_EQ(summary.messages[0].line, 3);
    EXPECT_EQ(summary.messages[0].text, "\"News\" fits 2 services of the file by name alone; line skipped");
    EXPECT_EQ(summary.messages[1].line, 5);
    EXPECT_EQ(summary.messages[1].text, "\"Nobody\" is not in the file");
    EXPECT_EQ(names(true), (std::vector<std::string>{"Sport", "Rai 1", "Первый канал", "Arte \"HD\"", "News", "News"}));
    EXPECT_EQ(names(false), (std::vector<std::string>{"Jazz FM", "Radio Uno"}));
    // A txt list says nothing of groups and flags.
    Snapshot after = snapshot();
    std::sort(after.services.begin(), after.services.end());
    Snapshot expected = before;
    std::sort(expected.services.begin(), expected.services.end());
    // N follows the new order; everything else of each service is as before.
    auto withoutN = [](std::vector<std::string> v) {
        for (std::string &s : v)
            s.erase(s.find(" N "), s.find(" fav ") - s.find(" N "));
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(withoutN(after.services), withoutN(expected.services));
}

TEST_F(Apply, MatchingTakesTheKeyThenTheKeyWithoutSatelliteThenAUniqueName)
{
    Channels c = standardChannels();
    c.services[5].name = "News HD";  // shares its key with "News"
    build(c);
    const ApplySummary summary = applyText(
        ",1,,S13.0E-1-1019-7,\"News HD\",DST0,2\n"  // wrong satellite: the key without it, the name decides
        ",2,,S13.0E-318-5400-202,\"Sport renamed\",DST0,L\n"  // the key, whatever the name
        ",3,,S13.0E-9-9-9,\"Rai 1\",DST0,\n"  // unknown key, a unique name
        ",4,,S13.0E-318-5400-202,\"Sport\",DST0,\n"  // Sport again
        ",5,,S13.0E-9-9-10,\"Lost\",DST0,\n"  // nothing
        ",1,,S5.0W-1-1019-50,\"Jazz FM\",DSR0,LS\n");
    EXPECT_EQ(summary.byKey, 2);
    EXPECT_EQ(summary.byKeyWithoutPosition, 1);
    EXPECT_EQ(summary.byName, 1);
    EXPECT_EQ(summary.repeated, 1);
    EXPECT_EQ(summary.notFound, 1);
    EXPECT_EQ(summary.unmatchedInFile, 4);
    ASSERT_EQ(summary.messages.size(), 2u);
    EXPECT_EQ(summary.messages[0].line, 4);
    EXPECT_EQ(summary.messages[1].line, 5);
    // Unlisted services follow in their own order; none is lost.
    EXPECT_EQ(names(true),
              (std::vector<std::string>{"News HD", "Sport", "Rai 1", "Первый канал", "Arte \"HD\"", "News"}));
    EXPECT_EQ(names(false), (std::vector<std::string>{"Jazz FM", "Radio Uno"}));
    const RecordView newsHd = db.ServiceTable.atPosition(1);
    EXPECT_EQ(newsHd.asInt(SvcF::FavIdx), 0x2);
    const RecordView sport = db.ServiceTable.atPosition(2);
    EXPECT_EQ(sport.asInt(SvcF::FavIdx), 0x8000);  // group 15 has no letter in the list and stays
    EXPECT_TRUE(sport.asBool(SvcF::IsLock));
    // Rai 1 left group 0; the group's list shrank with it.
    EXPECT_EQ(db.ServiceTable.atPosition(3).asInt(SvcF::FavIdx), 0);
    EXPECT_EQ(doc.FavCounts[0], 1);  // Первый канал only: Sport is no longer in group 0
    EXPECT_EQ(doc.FavCounts[1], 2);
}

TEST_F(Apply, DryRunAndBadListsLeaveTheTablesAlone)
{
    build(standardChannels());
    const Snapshot before = snapshot();
    const ApplySummary dry = applyText(",1,,S5.0W-1-1019-50,\"Jazz FM\",DSR0,12345678\n,1,,,\"Sport\",DST0,\n", true);
    EXPECT_TRUE(dry.changed);
    EXPECT_EQ(dry.byKey + dry.byName, 2);
    EXPECT_EQ(snapshot(), before);

    for (const char *bad : {"", "\xEF\xBB\xBF", "garbage\nmore garbage\n", ",x,,y,z\n"}) {
        const ApplySummary summary = applyText(bad);
        EXPECT_FALSE(summary.changed) << bad;
        EXPECT_FALSE(summary.messages.empty()) << bad;
        EXPECT_EQ(summary.unmatchedInFile, 8) << bad;
        EXPECT_EQ(snapshot(), before) << bad;
    }
}

TEST_F(Apply, TheTablesKeepTheirFiltersAndRules)
{
    build(standardChannels());
    db.ServiceTable.setFilter("TypCh=0");
    db.FavTable.setFilter("GroupFav_Code=1");
    const ApplySummary summary = applyText(",1,,,\"Jazz FM\",DSR0,\n,2,,,\"Radio Uno\",DSR0,2\n");
    ASSERT_TRUE(summary.changed);
    EXPECT_EQ(db.ServiceTable.filter(), "TypCh=0");
    EXPECT_EQ(db.ServiceTable.recordCount(), 2);
    EXPECT_EQ(cp1251ToUtf8(db.ServiceTable.asText(SvcF::Name)), "Jazz FM");
    EXPECT_EQ(db.FavTable.filter(), "GroupFav_Code=1");
    ASSERT_EQ(db.FavTable.recordCount(), 2);  // Первый канал, then Radio Uno
    EXPECT_EQ(cp1251ToUtf8(db.FavTable.row(1).asText(FavF::SeviceName)), "Radio Uno");
    // The insert rule is back: a new service gets its defaults.
    db.ServiceTable.append();
    EXPECT_EQ(db.ServiceTable.asText(SvcF::Name), "New Channel");
    db.ServiceTable.cancel();
}

TEST_F(Apply, AnotherFileAsTheListCarriesAllSixteenGroups)
{
    build(standardChannels(), "a.fdu");
    const Snapshot a = snapshot();
    // B: the same services in reverse order with other groups, flags and a high group.
    shuffleFile(dir.file("b.fdu"));
    db.ServiceTable.modifyRecord(db.ServiceTable.atPosition(1),
                                 [](Table::Editor &e) { e.setInt(SvcF::FavIdx, 0x4000); });
    saveAndOpen();
    const Snapshot b = snapshot();
    TDM_7zi other;
    CFdu otherDoc(other);
    ASSERT_TRUE(OpenFduFile(other, otherDoc, dir.file("applied.fdu")).loaded());

    open(dir.file("a.fdu"));
    ASSERT_EQ(snapshot(), a);
    const ApplySummary summary = applyChannelList(db, doc, channelListOf(other));
    EXPECT_EQ(summary.byKey, 8);
    EXPECT_EQ(snapshot(), b);
}

}  // namespace
