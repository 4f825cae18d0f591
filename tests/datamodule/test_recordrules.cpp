/*
 * Checks the rules that TDM_7zi attaches to its tables: defaults of new records, name and
 * frequency caches, deletions that spread to the favourites, and mass deletion. Most tests add
 * records through small helpers, trigger one rule with append, post, remove or a delete command,
 * then read the result back from the tables or from a display that records what it was told. The
 * rules look at the current record, so the order in which a test adds satellites, transponders and
 * services is part of its input. Codes count up from 0 in new or reopened tables, and many
 * expected values depend on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DataModule_7zi.h"
#include "recordingdisplay.h"
#include "text1251.h"

using namespace vantrel;
using vantrel::testing::RecordingDisplay;

namespace
{

// gtest builds a new fixture for each TEST_F, so every test starts with its own tables and Codes
// begin at 0 again.
class RecordRules : public ::testing::Test
{
protected:
    // Must stay declared before db: db receives its address on construction, and members are
    // destroyed in reverse order, so the display outlives the module.
    RecordingDisplay display;
    TDM_7zi db{&display};

    // Returns the Code the table assigned on append. The new satellite is still the current record
    // after post, which is what later transponders and services pick up as theirs.
    std::int32_t addSatellite(const std::string &name)
    {
        db.SatelliteTable.append();
        db.SatelliteTable.setText(SatF::Name, name);
        db.SatelliteTable.post();
        return db.SatelliteTable.asInt(SatF::Code);
    }
    std::int32_t addTransponder(std::int32_t freq)
    {
        db.TrTable.append();
        db.TrTable.setInt(TrF::Freq, freq);
        db.TrTable.post();
        return db.TrTable.asInt(TrF::Code);
    }
    // TpIdx is written explicitly and so replaces the default taken from the current transponder;
    // passing 0 works even with no transponder in the table. SatIdx is not set here and keeps
    // whatever the insert rule gave it.
    std::int32_t addService(std::int32_t typCh, std::int32_t tpIdx, std::int32_t favIdx = 0)
    {
        db.ServiceTable.append();
        db.ServiceTable.setInt(SvcF::TypCh, typCh);
        db.ServiceTable.setInt(SvcF::TpIdx, tpIdx);
        db.ServiceTable.setInt(SvcF::FavIdx, favIdx);
        db.ServiceTable.post();
        return db.ServiceTable.asInt(SvcF::Code);
    }
    // Does not set the group's bit in the service, so callers pass a matching favIdx to
    // addService: 0x9 has bits 0 and 3 set and goes with entries in groups 0 and 3.
    void addFavourite(std::int32_t group, std::int32_t service)
    {
        db.FavTable.append();
        db.FavTable.setInt(FavF::GroupFav_Code, group);
        db.FavTable.setInt(FavF::Service_Code, service);
        db.FavTable.post();
    }
    // Looks the service up by Code instead of through the view, so the answer is right even while
    // a filter hides the service.
    std::int32_t favIdxOf(std::int32_t service) const
    {
        return db.ServiceTable.findByCode(service).asInt(SvcF::FavIdx);
    }
};

TEST_F(RecordRules, ValueListsHoldExactlyTheirRowsAcrossReopens)
{
    struct Case
    {
        const Table *list;
        std::vector<const char *> names;
    };
    const Case cases[] = {
        {&db.PolarName, {"V", "H"}},
        {&db.SoundMode, {"Stereo", "Mono", "Left", "Right"}},
        {&db.ChMode, {"Radio", "TV"}},
        {&db.PositionerMode, {"Off", "DiSEqC 1.2", "USALS"}},
        {&db.DiSEqC_10Mode, {"Off", "1/4", "2/4", "3/4", "4/4"}},
        {&db.DiSEqC_11Mode, {"Off", "1/4", "2/4", "3/4", "4/4"}},
        {&db.TypLNBMode,
         {"Single", "Universal", "OCS-DP", "Legacy Twin 1", "Legacy Twin 2", "Legacy Quad 1", "Legacy Quad 2"}},
        {&db.AlarmMode, {"Off", "Один раз", "Ежедневно", "Еженедельно"}},
        {&db.AlarmType, {"Play", "Recording"}},
    };
    // The first pass checks the lists as the constructor left them, the second after a reopen.
    // Rows added twice or lost on reopening would show up as a wrong count.
    for (int reopen = 0; reopen < 2; ++reopen) {
        for (const Case &c : cases) {
            // Has to be an ASSERT: the loop below reads one position per expected name and must
            // not run past the end of a shorter list.
            ASSERT_EQ(c.list->totalRecordCount(), static_cast<int>(c.names.size())) << c.list->name();
            for (std::size_t i = 0; i < c.names.size(); ++i) {
                // Positions count from 1 while Codes count from 0, so the row with Code 0 is at
                // position 1.
                const RecordView row = c.list->atPosition(static_cast<int>(i) + 1);
                EXPECT_EQ(row.asInt(ListF::Code), static_cast<int>(i)) << c.list->name();
                // The tables hold cp1251 text and the expected names are UTF-8 literals. The
                // conversion matters for the Cyrillic alarm modes; the Latin names are the same in
                // both.
                EXPECT_EQ(cp1251ToUtf8(row.asText(ListF::Name)), c.names[i]) << c.list->name();
            }
        }
        db.ReopenTables();
    }
}

// Three satellites take Codes 0 to 2, so the fourth gets Code 3 but N 4, as N counts from 1. The
// status text is already expected while the record is pending; the spin box is read only after the
// post.
TEST_F(RecordRules, NewSatelliteAfterThreeGetsItsDefaults)
{
    for (const char *name : {"Astra", "Hotbird", "Amos"})
        addSatellite(name);
    db.SatelliteTable.append();
    EXPECT_EQ(db.SatelliteTable.asInt(SatF::Code), 3);
    EXPECT_EQ(db.SatelliteTable.asInt(SatF::N), 4);
    EXPECT_EQ(db.SatelliteTable.asText(SatF::Name), "New_Satellite");
    EXPECT_EQ(db.SatelliteTable.asInt(SatF::Lnb_Index), 255);
    EXPECT_EQ(display.status[1], "4");
    db.SatelliteTable.post();
    EXPECT_EQ(display.spins[SpinEdit::TBXSpinEditItem3], "4");
}

TEST_F(RecordRules, NewTransponderAndServiceTakeTheCurrentSatelliteAndTransponder)
{
    addTransponder(11766);  // no satellite yet
    EXPECT_EQ(db.TrTable.asInt(TrF::SatIdx), 0);
    EXPECT_EQ(display.status[3], "1");

    addSatellite("Astra");
    // A second satellite is needed to tell the cases apart: its Code is 1, whereas 0 is also what
    // a transponder gets when there is no satellite.
    const std::int32_t sat = addSatellite("Eutelsat");
    const std::int32_t tp = addTransponder(12188);
    EXPECT_EQ(db.TrTable.asInt(TrF::SatIdx), sat);
    EXPECT_FALSE(db.TrTable.asBool(TrF::Used));

    db.ServiceTable.append();
    EXPECT_EQ(db.ServiceTable.asInt(SvcF::TpIdx), tp);
    EXPECT_EQ(db.ServiceTable.asInt(SvcF::SatIdx), sat);
    EXPECT_EQ(db.ServiceTable.asText(SvcF::Name), "New Channel");
    EXPECT_EQ(db.ServiceTable.asInt(SvcF::N), 1);
    db.ServiceTable.cancel();
}

// The defaults of a new service go in through one editor unless a rule
// listens to single fields; either way the record comes out the same, and
// a listener hears every default in turn.
TEST_F(RecordRules, NewServiceDefaultsDoNotDependOnAFieldListener)
{
    addSatellite("Astra");
    addTransponder(12188);
    addService(1, 0);
    // Returns the raw bytes of a freshly appended record. They are copied before cancel drops the
    // pending record, and cancelling leaves the table as it was, so two calls start from the same
    // state and their images can be compared byte by byte.
    const auto pendingImage = [&] {
        db.ServiceTable.append();
        const std::byte *data = db.ServiceTable.current().data();
        std::vector<std::byte> image(data, data + db.ServiceTable.recordSize());
        db.ServiceTable.cancel();
        return image;
    };
    const std::vector<std::byte> unheard = pendingImage();
    // The cancel inside pendingImage left no pending record, and asking for its editor must then
    // throw.
    EXPECT_THROW(db.ServiceTable.pendingEditor(), TableError);

    std::vector<int> heard;
    // From here on a field listener is attached, so the second image is built by the other route
    // and must still equal the first.
    db.ServiceTable.onFieldChange = [&](Table &, int field) { heard.push_back(field); };
    EXPECT_EQ(pendingImage(), unheard);
    // The order is checked as well as the set of fields, so reordering the defaults in the rule
    // breaks this expectation.
    EXPECT_EQ(heard, (std::vector<int>{SvcF::LogicalChNum, SvcF::N, SvcF::Name, SvcF::SvcId, SvcF::PmtPid,
                                       SvcF::PcrPid, SvcF::VideoPid, SvcF::AudioPid, SvcF::TpIdx, SvcF::FavIdx,
                                       SvcF::SoundMode, SvcF::SoundLevel, SvcF::SatIdx}));
    // Reads the saved bytes through the table's field layout; the record itself was cancelled long
    // before. LogicalChNum is 1 because one service had been posted.
    EXPECT_EQ(RecordView(&db.ServiceTable, unheard.data()).asText(SvcF::Name), "New Channel");
    EXPECT_EQ(RecordView(&db.ServiceTable, unheard.data()).asInt(SvcF::LogicalChNum), 1);
}

// With 12 services of TypCh 1 and 5 of TypCh 0, the filter shows 12 of 17. The new record gets 12:
// not 17, since hidden services do not count, and not 13, since the number is the plain count
// without one added.
TEST_F(RecordRules, LogicalChannelNumberCountsTheServicesTheViewShows)
{
    for (int i = 0; i < 12; ++i)
        addService(1, 0);
    for (int i = 0; i < 5; ++i)
        addService(0, 0);
    db.ServiceTable.setFilter("TypCh=1");
    db.ServiceTable.append();
    EXPECT_EQ(db.ServiceTable.asInt(SvcF::LogicalChNum), 12);
    EXPECT_EQ(display.status[5], "12");
    db.ServiceTable.cancel();
}

// SatName and TpName are calculated from caches keyed by Code. Renaming the satellite or changing
// the frequency must therefore show in dependent records without those being edited.
TEST_F(RecordRules, CachesFeedTheCalculatedNamesAndOutliveReopens)
{
    const std::int32_t sat = addSatellite("Astra");
    const std::int32_t tp = addTransponder(11766);
    const std::int32_t svc = addService(1, tp);
    EXPECT_EQ(db.TrTable.findByCode(tp).asText(TrF::SatName), "Astra");
    EXPECT_EQ(db.ServiceTable.findByCode(svc).asText(SvcF::SatName), "Astra");
    EXPECT_EQ(db.ServiceTable.findByCode(svc).asInt(SvcF::TpName), 11766);

    ASSERT_TRUE(db.SatelliteTable.locate(sat));
    db.SatelliteTable.edit();
    db.SatelliteTable.setText(SatF::Name, "Astra 1N");
    db.SatelliteTable.post();
    ASSERT_TRUE(db.TrTable.locate(tp));
    db.TrTable.edit();
    db.TrTable.setInt(TrF::Freq, 12015);
    db.TrTable.post();
    EXPECT_EQ(db.TrTable.findByCode(tp).asText(TrF::SatName), "Astra 1N");
    EXPECT_EQ(db.ServiceTable.findByCode(svc).asText(SvcF::SatName), "Astra 1N");
    EXPECT_EQ(db.ServiceTable.findByCode(svc).asInt(SvcF::TpName), 12015);

    // A Code far beyond any file's range has its entry too.
    db.TrTable.append();
    db.TrTable.setInt(TrF::Code, 50000);
    db.TrTable.setInt(TrF::Freq, 10714);
    db.TrTable.post();
    EXPECT_EQ(db.tpFreqCache(50000), 10714);
    // A Code below the highest one that was never posted reads as 0, so the gap up to 50000 holds
    // no stray values.
    EXPECT_EQ(db.tpFreqCache(49999), 0);

    // Reopening keeps what was posted under a Code.
    db.ReopenTables();
    // No transponder has been added since the reopen, so 12015 can only come from the cache entry
    // kept under this Code.
    const std::int32_t again = addService(1, tp);
    EXPECT_EQ(db.ServiceTable.findByCode(again).asInt(SvcF::TpName), 12015);
}

// The caches must follow successful posts only. Each case gives a record the Code 0 of the first
// one, so the post fails after the name or frequency was already changed in the pending record; an
// update made too early would leave "Dup" or 10700 behind.
TEST_F(RecordRules, RefusedPostsLeaveTheCachesAtThePostedValues)
{
    addSatellite("Astra");
    addSatellite("Hotbird");
    addTransponder(11766);
    addTransponder(12188);
    struct Case
    {
        const char *name;
        Table *table;
        std::int32_t edited;  // Code of the record edited; -1 for an insert
        std::function<void(Table &)> change;
    };
    const Case cases[] = {
        {"new satellite", &db.SatelliteTable, -1, [](Table &t) { t.setText(SatF::Name, "Dup"); }},
        {"edited satellite", &db.SatelliteTable, 1, [](Table &t) { t.setText(SatF::Name, "Dup"); }},
        {"new transponder", &db.TrTable, -1, [](Table &t) { t.setInt(TrF::Freq, 10700); }},
        {"edited transponder", &db.TrTable, 1, [](Table &t) { t.setInt(TrF::Freq, 10700); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table &t = *c.table;
        if (c.edited < 0) {
            t.append();
        } else {
            ASSERT_TRUE(t.locate(c.edited));
            t.edit();
        }
        t.setInt(0, 0);  // Code (field 0 of both tables) := that of the first record
        c.change(t);
        try {
            t.post();
            FAIL() << "a Code already posted must be refused";
        } catch (const TableError &e) {
            EXPECT_STREQ(e.what(), "Key violation");
        }
        // Both entries are checked because a premature update could land under the clashing Code 0
        // or damage the edited record's own Code 1.
        EXPECT_EQ(db.satNameCache(0), "Astra");
        EXPECT_EQ(db.satNameCache(1), "Hotbird");
        EXPECT_EQ(db.tpFreqCache(0), 11766);
        EXPECT_EQ(db.tpFreqCache(1), 12188);
        // A refused post leaves the record pending with its changes, so it has to be dropped
        // before the next case uses the table.
        t.cancel();
    }

    // A post that goes through after all is what the cache then holds.
    ASSERT_TRUE(db.SatelliteTable.locate(1));
    db.SatelliteTable.edit();
    db.SatelliteTable.setInt(SatF::Code, 0);
    db.SatelliteTable.setText(SatF::Name, "Hotbird 13E");
    EXPECT_THROW(db.SatelliteTable.post(), TableError);
    // The edit is still open after the refusal: putting the Code back to 1 is enough for the same
    // record, with its new name, to post.
    db.SatelliteTable.setInt(SatF::Code, 1);
    db.SatelliteTable.post();
    EXPECT_EQ(db.satNameCache(0), "Astra");
    EXPECT_EQ(db.satNameCache(1), "Hotbird 13E");
}

// The deletion rule sets its own filter on the favourites to find the entries and leaves it there.
// The count of 0 under that filter proves only that the deleted service's entries are gone; the
// filter is cleared afterwards to see that the other service's entry survived.
TEST_F(RecordRules, DeletingAServiceDeletesItsFavouriteEntries)
{
    const std::int32_t keep = addService(1, 0, 0x1);
    const std::int32_t gone = addService(1, 0, 0x9);
    addFavourite(0, keep);
    addFavourite(0, gone);
    addFavourite(3, gone);

    ASSERT_TRUE(db.ServiceTable.locate(gone));
    db.ServiceTable.remove();

    EXPECT_TRUE(db.ServiceTable.findByCode(gone).isNull());
    EXPECT_EQ(db.FavTable.filter(), "Service_Code = " + std::to_string(gone));
    EXPECT_EQ(db.FavTable.recordCount(), 0);
    db.FavTable.setFilter("");
    ASSERT_EQ(db.FavTable.recordCount(), 1);
    EXPECT_EQ(db.FavTable.row(0).asInt(FavF::Service_Code), keep);
    EXPECT_EQ(favIdxOf(keep), 0x1);
}

// A search over the favourites hides entries from the view; the entries of
// a deleted service go all the same, and the search stays.
TEST_F(RecordRules, DeletingAServiceReachesEntriesASearchHides)
{
    const std::int32_t keep = addService(1, 0, 0x1);
    const std::int32_t gone = addService(1, 0, 0x9);
    addFavourite(0, keep);
    addFavourite(0, gone);
    addFavourite(3, gone);
    // The search shows only the entry of the service that stays, so both entries to be deleted are
    // out of view. The Code is captured by value, as the table keeps the predicate after this
    // statement.
    db.FavTable.setNarrowing([keep](const RecordView &entry) { return entry.asInt(FavF::Service_Code) == keep; });

    ASSERT_TRUE(db.ServiceTable.locate(gone));
    db.ServiceTable.remove();

    // Counts stored records regardless of filter and search; recordCount would give 1 here even if
    // the hidden entries were still in the table.
    ASSERT_EQ(db.FavTable.totalRecordCount(), 1);
    EXPECT_EQ(db.FavTable.atPosition(1).asInt(FavF::Service_Code), keep);
    EXPECT_TRUE(db.FavTable.isNarrowed());
}

// Deleting a favourite entry must clear that group's bit in the service's FavIdx: removing the
// group 3 entry turns 0x9 into 0x1. The rule has to find the service by the entry's own Code, not
// through the current view or group.
TEST_F(RecordRules, DeletingAFavouriteEntryClearsItsBitWhateverTheViewsShow)
{
    const std::int32_t radio = addService(0, 0, 0x9);
    addFavourite(0, radio);
    addFavourite(3, radio);
    // The service is hidden by the TV filter and another group is current.
    db.GroupFavTable.append();
    db.GroupFavTable.post();
    db.ServiceTable.setFilter("TypCh=1");

    // Narrows the view to the one group 3 entry, which makes it the current record that remove
    // then deletes.
    db.FavTable.setFilter("GroupFav_Code=3");
    ASSERT_EQ(db.FavTable.recordCount(), 1);
    db.FavTable.remove();
    EXPECT_EQ(favIdxOf(radio), 0x1);

    // Bits 16 and up do not survive the rule: the mask is handled as 16 bits.
    db.ServiceTable.setFilter("");
    ASSERT_TRUE(db.ServiceTable.locate(radio));
    db.ServiceTable.edit();
    // Bits 16 and 0 are set. Removing the group 0 entry clears bit 0 and would leave 0x10000; cut
    // to 16 bits that becomes 0.
    db.ServiceTable.setInt(SvcF::FavIdx, 0x10001);
    db.ServiceTable.post();
    db.FavTable.setFilter("GroupFav_Code=0");
    db.FavTable.remove();
    EXPECT_EQ(favIdxOf(radio), 0);
}

// SatName is stored in the entry when it is made and keeps the old name after a rename, while
// SeviceName is looked up each time and shows the new one.
TEST_F(RecordRules, FavouriteEntryCopiesTheSatelliteNameButFollowsTheServiceName)
{
    addSatellite("Astra");
    const std::int32_t svc = addService(1, 0);
    db.ServiceTable.edit();
    db.ServiceTable.setText(SvcF::Name, "Первый");
    db.ServiceTable.post();
    // The new entry takes Service_Code and TypCh from the current service, which is why the
    // service was added and posted just before.
    db.FavTable.append();
    EXPECT_EQ(db.FavTable.asInt(FavF::Service_Code), svc);
    EXPECT_EQ(db.FavTable.asInt(FavF::TypCh), 1);
    db.FavTable.post();

    db.SatelliteTable.edit();
    db.SatelliteTable.setText(SatF::Name, "Renamed");
    db.SatelliteTable.post();
    db.ServiceTable.edit();
    db.ServiceTable.setText(SvcF::Name, "Second");
    db.ServiceTable.post();

    const RecordView fav = db.FavTable.row(0);
    EXPECT_EQ(fav.asText(FavF::SatName), "Astra");
    EXPECT_EQ(fav.asText(FavF::SeviceName), "Second");
}

// Three of the five services have TpIdx 7, so two remain. The condition is applied as the table's
// filter, replacing the one set before, and stays in force afterwards, hence no visible records.
TEST_F(RecordRules, DeleteServicesWhereRemovesExactlyTheMatchesAndKeepsTheFilter)
{
    for (std::int32_t tp : {7, 3, 7, 7, 4})
        addService(1, tp);
    // Hides all five services, which have TypCh 1. The deletion must not be limited to what this
    // filter shows.
    db.ServiceTable.setFilter("TypCh=0");
    db.DeleteServicesWhere("TpIdx=7");
    EXPECT_EQ(db.ServiceTable.filter(), "TpIdx=7");
    EXPECT_EQ(db.ServiceTable.recordCount(), 0);
    EXPECT_EQ(db.ServiceTable.totalRecordCount(), 2);
    EXPECT_TRUE(db.ServiceTable_DataSource.isBound());
    EXPECT_FALSE(db.ServiceTable.controlsDisabled());

    // A condition that cannot be parsed must throw without deleting anything, and the data source
    // must be bound again even though the command ended in an exception.
    EXPECT_THROW(db.DeleteServicesWhere("TpIdx=="), TableError);
    EXPECT_TRUE(db.ServiceTable_DataSource.isBound());
    EXPECT_EQ(db.ServiceTable.totalRecordCount(), 2);
}

// A search narrowing the services while a satellite's services are deleted:
// every one of them goes, not only those the search shows, and the search
// is still there afterwards.
TEST_F(RecordRules, DeleteServicesWhereReachesServicesASearchHides)
{
    for (const char *name : {"Sport", "News", "Sport 2"}) {
        addService(1, 7);
        db.ServiceTable.edit();
        db.ServiceTable.setText(SvcF::Name, name);
        db.ServiceTable.post();
    }
    addService(1, 3);
    // Hides "News", one of the three services with TpIdx 7, so it would survive a deletion that
    // walked only the visible records.
    db.ServiceTable.setNarrowing([](const RecordView &s) { return s.asText(SvcF::Name).starts_with("Sport"); });
    db.DeleteServicesWhere("TpIdx=7");
    EXPECT_EQ(db.ServiceTable.totalRecordCount(), 1);
    EXPECT_TRUE(db.ServiceTable.isNarrowed());
    // Clears the TpIdx filter the deletion left behind, so that the count of 0 below is due to the
    // search alone.
    db.ServiceTable.setFilter("");
    EXPECT_EQ(db.ServiceTable.recordCount(), 0);  // the one left is no Sport
}

// Mass deletion takes a shorter way than deleting the services one by one
// through their rule; both must leave the same tables and filters, whether
// the services are named by a filter or by their Codes (the rows selected).
TEST(RecordRulesMassDelete, DeleteServicesWhereLeavesWhatOneByOneDeletionsLeave)
{
    struct Case
    {
        const char *sort;  // of the services while deleting
        const char *where;  // empty: the services codes names, in that order
        std::vector<std::int32_t> codes = {};
    };
    // The cases cover sorted and unsorted tables, a condition that matches nothing, Codes out of
    // order, a Code that does not exist and an empty list of Codes.
    const Case cases[] = {{"", "TpIdx=7"}, {"Name", "TpIdx=7"}, {"", "TpIdx=99"}, {"", "SatIdx=1"},
                          {"", "", {8, 2, 99, 5}}, {"Name", "", {0, 11}}, {"", "", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " / " + c.where + " / " + ::testing::PrintToString(c.codes));
        RecordingDisplay displays[2];
        TDM_7zi bulk{&displays[0]};
        TDM_7zi single{&displays[1]};
        for (TDM_7zi *db : {&bulk, &single}) {
            for (int i = 0; i < 12; ++i) {
                db->ServiceTable.append();
                // 7 and 12 have no common factor, so the names are a permutation of 0 to 11 (0, 7,
                // 2, 9 and so on) and sorting by Name really differs from the order of the Codes.
                db->ServiceTable.setText(SvcF::Name, "Svc" + std::to_string((i * 7) % 12));
                db->ServiceTable.setInt(SvcF::TpIdx, i % 3 == 0 ? 3 : 7);
                // 0x5 has bits 0 and 2 set, in step with the entries made below for groups 0 and 2
                // of the even services.
                db->ServiceTable.setInt(SvcF::FavIdx, i % 2 == 0 ? 0x5 : 0x0);
                db->ServiceTable.post();
            }
            for (int i = 0; i < 12; i += 2) {
                for (std::int32_t group : {0, 2}) {
                    db->FavTable.append();
                    db->FavTable.setInt(FavF::GroupFav_Code, group);
                    // The loop index can stand for the Code because a new table numbers its
                    // records from 0 in the order they are appended.
                    db->FavTable.setInt(FavF::Service_Code, i);
                    db->FavTable.post();
                }
            }
            // Hides the group 0 entries during the deletion, so both routes must also reach
            // favourites that are out of view and end with the same filter.
            db->FavTable.setFilter("GroupFav_Code=2");
            db->ServiceTable.setSort(c.sort, false);
        }

        if (*c.where != '\0') {
            bulk.DeleteServicesWhere(c.where);
            single.DetachControls();
            single.ServiceTable.setFilter(c.where);
            // There is no next() in the loop: remove leaves the following record current, and an
            // extra step would skip a match.
            for (single.ServiceTable.first(); !single.ServiceTable.eof();)
                single.ServiceTable.remove();
            single.AttachControls();
        } else {
            // Codes 0..11 name services; 99 names none.
            const auto named = std::count_if(c.codes.begin(), c.codes.end(), [](std::int32_t code) { return code < 12; });
            // The result counts services actually deleted, not Codes passed in: {8, 2, 99, 5}
            // gives 3.
            EXPECT_EQ(bulk.DeleteServices(c.codes), named);
            for (const std::int32_t code : c.codes) {
                if (single.ServiceTable.locate(code))
                    single.ServiceTable.remove();
            }
        }

        for (Table TDM_7zi::*table : {&TDM_7zi::ServiceTable, &TDM_7zi::FavTable}) {
            const Table &a = bulk.*table;
            const Table &b = single.*table;
            SCOPED_TRACE(a.name());
            EXPECT_EQ(a.filter(), b.filter());
            EXPECT_EQ(a.recordCount(), b.recordCount());
            // The loop reads both tables at the same positions, so it must not start when their
            // lengths differ.
            ASSERT_EQ(a.totalRecordCount(), b.totalRecordCount());
            for (int pos = 1; pos <= a.totalRecordCount(); ++pos) {
                const RecordView x = a.atPosition(pos);
                const RecordView y = b.atPosition(pos);
                for (int f = 0; f < a.fieldCount(); ++f)
                    EXPECT_EQ(x.asText(f), y.asText(f)) << "position " << pos << ", field " << f;
                // Field 0 is the Code in both tables. This checks that lookup by Code still finds
                // each record left after the bulk deletion, which reading by position would not
                // reveal.
                EXPECT_EQ(a.findByCode(x.asInt(0)).isNull(), false);
            }
        }
    }
}

// The timer table is left out of clearing filters and of unbinding, yet its controls are suspended
// along with the others.
TEST_F(RecordRules, HousekeepingLeavesTheTimerTableAlone)
{
    db.AlarmTable.setFilter("alarmMode=1");
    db.ClearFilters();
    EXPECT_EQ(db.AlarmTable.filter(), "alarmMode=1");

    db.DetachControls();
    EXPECT_TRUE(db.AlarmTableSource.isBound());
    EXPECT_FALSE(db.ServiceTable_DataSource.isBound());
    EXPECT_TRUE(db.AlarmTable.controlsDisabled());
    // Suspends nest: a delete operation inside a detached command re-binds
    // the sources but leaves the tables suspended until the outer attach.
    db.DeleteTranspondersWhere("Freq=1");
    EXPECT_TRUE(db.TrTable_DataSource.isBound());
    EXPECT_TRUE(db.TrTable.controlsDisabled());
    // Releases the last suspend on the transponders: detaching added one, and the deletion in
    // between added and released its own.
    db.AttachControls();
    EXPECT_FALSE(db.TrTable.controlsDisabled());
}

// A and B held Codes 0 and 1. After the reopen the satellite table is empty and numbering starts
// over, so C gets 0 and is the only record.
TEST_F(RecordRules, ReopenedTablesGiveCodesFromZero)
{
    addSatellite("A");
    addSatellite("B");
    db.ReopenTables();
    EXPECT_EQ(addSatellite("C"), 0);
    EXPECT_EQ(db.SatelliteTable.totalRecordCount(), 1);
}

}  // namespace
