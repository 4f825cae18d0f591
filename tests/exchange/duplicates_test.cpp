// Copies of one service: which services are found as copies, and what
// removing them keeps of the user's favourites and timers.
#include <algorithm>
#include <set>

#include "channelfixture.h"
#include "duplicates.h"
#include "filecheck.h"

using namespace exchangetest;
using namespace vantrel;

namespace
{

// Hot Bird with one transponder stored twice (0 and 2 carry the same ids).
// Copies: "Rai 1" twice on transponder 0 under two names; "News" on both
// stores of the twice-stored transponder, and its copy again on 0 under
// another name, which joins the three in one set. Not copies: one service
// id on different transponders, a TV and a radio service of one id, the
// same key with different names on different transponders.
Channels channelsWithCopies()
{
    return Channels{
        {{"Hot Bird", 13.0}, {"Eutelsat 5W", -5.0}},
        {{0, 318, 12400, 10992}, {0, 318, 5400, 11034}, {0, 318, 12400, 10992}, {1, 1, 1019, 11012}},
        {
            {"Rai 1", 0, 3401, true, 0x1}  // TV 1
            , {"Rai 2", 0, 3402, true, 0x2}  // TV 2
            , {"RAI 1 HD", 0, 3401, true, 0x6}  // TV 3: copy of TV 1, in groups 2 and 3
            , {"News", 0, 7, true}  // TV 4
            , {"News", 2, 7, true, 0x10}  // TV 5: copy of TV 4 on the second store
            , {"News 24", 2, 7, true}  // TV 6: copy of TV 5 on its transponder
            , {"Rai 2", 1, 3402, true}  // TV 7: another transponder
            , {"Rai 1", 3, 3401, true}  // TV 8: other ids
            , {"Radio 1", 0, 3401, false, 0x100}  // radio 1: of the TV service's id
            , {"Sky", 1, 90, true}  // TV 9
            , {"Sky Italia", 2, 90, true}  // TV 10: same key, another name, another transponder
        },
    };
}

class Duplicates : public ChannelFixture
{
protected:
    std::int32_t codeOf(const char *name, int nth = 0) const
    {
        int seen = 0;
        const Table &t = db.ServiceTable;
        for (int p = 1; p <= t.totalRecordCount(); ++p) {
            if (cp1251ToUtf8(t.atPosition(p).asText(SvcF::Name)) == name && seen++ == nth)
                return t.atPosition(p).asInt(SvcF::Code);
        }
        return -1;
    }

    // The groups whose favourites list the service, read from the entries.
    std::set<std::int32_t> groupsOf(std::int32_t code) const
    {
        std::set<std::int32_t> groups;
        for (int p = 1; p <= db.FavTable.totalRecordCount(); ++p) {
            const RecordView e = db.FavTable.atPosition(p);
            if (e.asInt(FavF::Service_Code) == code)
                groups.insert(e.asInt(FavF::GroupFav_Code));
        }
        return groups;
    }

    std::int32_t addTimerFor(std::int32_t service)
    {
        db.AlarmTable.append();
        db.AlarmTable.setInt(AlarmF::SvcIdx, service);
        db.AlarmTable.post();
        return db.AlarmTable.asInt(AlarmF::Code);
    }
};

TEST_F(Duplicates, EachKindOfCopyIsFoundAndNothingElse)
{
    build(channelsWithCopies());
    const std::vector<DuplicateSet> sets = findDuplicates(db);
    ASSERT_EQ(sets.size(), 2u);

    EXPECT_EQ(sets[0].kind, DuplicateKind::SameTransponder);
    EXPECT_TRUE(sets[0].tv);
    EXPECT_EQ(sets[0].codes, (std::vector<std::int32_t>{codeOf("Rai 1"), codeOf("RAI 1 HD")}));
    EXPECT_EQ(sets[0].numbers, (std::vector<int>{1, 3}));
    EXPECT_EQ(describeDuplicateSet(sets[0]), "TV 1, 3: S13.0E-318-12400-3401 more than once on one transponder");

    EXPECT_EQ(sets[1].kind, DuplicateKind::SameNameAndKey);
    EXPECT_EQ(sets[1].codes, (std::vector<std::int32_t>{codeOf("News"), codeOf("News", 1), codeOf("News 24")}));
    EXPECT_EQ(sets[1].numbers, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(describeDuplicateSet(sets[1]),
              "TV 4, 5, 6: S13.0E-318-12400-7 with the same name on several transponders");

    build(standardChannels());
    const std::vector<DuplicateSet> standard = findDuplicates(db);
    ASSERT_EQ(standard.size(), 1u);
    EXPECT_EQ(standard[0].codes, (std::vector<std::int32_t>{codeOf("News"), codeOf("News", 1)}));
}

TEST_F(Duplicates, RemovingCopiesKeepsTheFirstWithWhatTheUserHadOnTheOthers)
{
    build(channelsWithCopies());
    const std::int32_t rai = codeOf("Rai 1");
    const std::int32_t raiCopy = codeOf("RAI 1 HD");
    const std::int32_t news = codeOf("News");
    const std::int32_t newsCopy = codeOf("News", 1);
    ASSERT_EQ(groupsOf(rai), (std::set<std::int32_t>{0}));
    ASSERT_EQ(groupsOf(raiCopy), (std::set<std::int32_t>{1, 2}));
    const std::int32_t raiTimer = addTimerFor(raiCopy);
    const std::int32_t otherTimer = addTimerFor(codeOf("Sky"));
    const int services = db.ServiceTable.totalRecordCount();
    const int entries = db.FavTable.totalRecordCount();

    const DedupeSummary summary = removeDuplicates(db, findDuplicates(db));
    EXPECT_EQ(summary.sets, 2);
    EXPECT_EQ(summary.removed, 3);
    EXPECT_EQ(summary.favouritesMoved, 3);  // Rai into groups 2 and 3, News into 5
    EXPECT_EQ(summary.favouritesDropped, 0);
    EXPECT_EQ(summary.timersMoved, 1);
    EXPECT_EQ(db.ServiceTable.totalRecordCount(), services - 3);
    EXPECT_EQ(db.FavTable.totalRecordCount(), entries);
    EXPECT_EQ(names(true), (std::vector<std::string>{"Rai 1", "Rai 2", "News", "Rai 2", "Rai 1", "Sky", "Sky Italia"}));
    EXPECT_EQ(names(false), std::vector<std::string>{"Radio 1"});

    EXPECT_EQ(groupsOf(rai), (std::set<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(db.ServiceTable.findByCode(rai).asInt(SvcF::FavIdx), 0x7);
    EXPECT_EQ(groupsOf(news), (std::set<std::int32_t>{4}));
    EXPECT_EQ(db.ServiceTable.findByCode(news).asInt(SvcF::FavIdx), 0x10);
    EXPECT_TRUE(groupsOf(newsCopy).empty());
    EXPECT_EQ(db.AlarmTable.findByCode(raiTimer).asInt(AlarmF::SvcIdx), rai);
    EXPECT_EQ(db.AlarmTable.findByCode(otherTimer).asInt(AlarmF::SvcIdx), codeOf("Sky"));
    EXPECT_TRUE(findDuplicates(db).empty());
    EXPECT_FALSE(hasErrors(checkDatabase(db))) << formatFindings(checkDatabase(db));

    // The file holds the same: the masks it stores give the same favourites.
    const std::string path = dir.file("deduped.fdu");
    ASSERT_TRUE(SaveFduFile(db, doc, path).saved());
    open(path);
    EXPECT_EQ(names(true).size(), 7u);
    EXPECT_EQ(groupsOf(codeOf("Rai 1")), (std::set<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(groupsOf(codeOf("News")), (std::set<std::int32_t>{4}));
}

TEST_F(Duplicates, ACopyInAGroupOfTheKeptServiceLeavesItOnce)
{
    Channels c = channelsWithCopies();
    c.services[2].favIdx = 0x3;  // RAI 1 HD in group 1 with Rai 1, and in group 2
    build(c);
    const std::int32_t rai = codeOf("Rai 1");
    const DedupeSummary summary = removeDuplicates(db, findDuplicates(db));
    EXPECT_EQ(summary.favouritesMoved, 2);  // Rai into group 2, News into 5
    EXPECT_EQ(summary.favouritesDropped, 1);
    EXPECT_EQ(groupsOf(rai), (std::set<std::int32_t>{0, 1}));
    EXPECT_FALSE(hasErrors(checkDatabase(db))) << formatFindings(checkDatabase(db));
}

TEST_F(Duplicates, SetsNamingGoneServicesChangeNothing)
{
    build(channelsWithCopies());
    std::vector<DuplicateSet> sets = findDuplicates(db);
    sets[0].codes.front() = 9999;  // the kept service is gone
    sets[1].codes = {sets[1].codes.front(), 9998};
    const int services = db.ServiceTable.totalRecordCount();
    const DedupeSummary summary = removeDuplicates(db, sets);
    EXPECT_EQ(summary.sets, 0);
    EXPECT_EQ(summary.removed, 0);
    EXPECT_EQ(db.ServiceTable.totalRecordCount(), services);
}

}  // namespace
