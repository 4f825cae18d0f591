// Comparing two databases: every kind of difference on a pair of small
// crafted files, and a file against itself.
#include <algorithm>
#include <tuple>

#include <nlohmann/json.hpp>

#include "channelfixture.h"
#include "filediff.h"
#include "text1251.h"

using namespace exchangetest;
using namespace vantrel;

namespace
{

class Diff : public ChannelFixture
{
protected:
    TDM_7zi other;
    CFdu otherDoc{other};

    void openOther(const std::string &path) { ASSERT_TRUE(OpenFduFile(other, otherDoc, path).loaded()); }
};

TEST_F(Diff, AFileAgainstItselfIsEqual)
{
    openOther(build(standardChannels()));
    const FileDiff diff = diffDatabases(db, other);
    EXPECT_TRUE(diff.empty()) << formatDiffText(diff.entries());
    EXPECT_EQ(nlohmann::json::parse(formatDiffJson(diff.entries()))["equal"], true);
}

TEST_F(Diff, EachKindOfChangeIsReportedOnce)
{
    const Channels a = standardChannels();
    Channels b = a;
    b.satellites.push_back({"Astra", 19.2});
    b.transponders.push_back({2, 1, 1051, 11700});
    b.services[0].name = "Rai Uno";
    b.services[1].favIdx = 0x2;  // was groups 0 and 1
    b.services[6].lock = false;  // Jazz FM: was locked and skipped
    b.services.erase(b.services.begin() + 2);  // Arte; the services after it only shift
    const Svc sport = b.services.back();
    b.services.pop_back();
    b.services.insert(b.services.begin(), sport);  // Sport first
    b.services.push_back({"Radio Due", 0, 3411, false});
    openOther(build(b, "b.fdu"));
    build(a, "a.fdu");

    std::vector<std::tuple<DiffRecord, DiffKind, std::string>> found;
    FileDiff made = diffDatabases(db, other);
    const FileDiff diff = std::move(made);  // the texts stay with the entries

    for (const DiffEntry &e : diff)
        found.emplace_back(e.record, e.kind, e.name);
    std::sort(found.begin(), found.end());
    std::vector<std::tuple<DiffRecord, DiffKind, std::string>> expected = {
        {DiffRecord::Satellite, DiffKind::Added, "Astra"},
        {DiffRecord::Transponder, DiffKind::Added, ""},
        {DiffRecord::Service, DiffKind::Removed, "Arte \"HD\""},
        {DiffRecord::Service, DiffKind::Added, "Radio Due"},
        {DiffRecord::Service, DiffKind::Renamed, "Rai Uno"},
        {DiffRecord::Service, DiffKind::Moved, "Sport"},
        {DiffRecord::Service, DiffKind::GroupsChanged, "Первый канал"},
        {DiffRecord::Service, DiffKind::FlagsChanged, "Jazz FM"},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << formatDiffText(diff.entries());

    for (const DiffEntry &e : diff) {
        if (e.kind == DiffKind::Moved) {
            EXPECT_EQ(e.oldNumber, 6);
            EXPECT_EQ(e.newNumber, 1);
        }
        if (e.kind == DiffKind::Renamed) {
            EXPECT_EQ(e.oldName, "Rai 1");
        }
        if (e.kind == DiffKind::GroupsChanged) {
            EXPECT_EQ(e.oldGroups, 0x3u);
            EXPECT_EQ(e.newGroups, 0x2u);
        }
        if (e.kind == DiffKind::FlagsChanged) {
            EXPECT_TRUE(e.oldLock && e.oldSkip);
            EXPECT_TRUE(!e.newLock && e.newSkip);
        }
        if (e.record == DiffRecord::Transponder) {
            EXPECT_EQ(e.key, "19.2E 11700 V 27500 1-1051");
        }
    }
    // Each line names its record by Code: in B, in A for a removal.
    for (const DiffEntry &e : diff) {
        const TDM_7zi &side = e.kind == DiffKind::Removed ? db : other;
        const vantrel::Table &table = e.record == DiffRecord::Satellite     ? side.SatelliteTable
                                      : e.record == DiffRecord::Transponder ? side.TrTable
                                                                            : side.ServiceTable;
        const vantrel::RecordView record = table.findByCode(e.code);
        ASSERT_FALSE(record.isNull()) << e.name;
        if (e.record == DiffRecord::Service) {
            EXPECT_EQ(vantrel::cp1251ToUtf8(record.asText(vantrel::SvcF::Name)), e.name);
        }
    }
    const nlohmann::json j = nlohmann::json::parse(formatDiffJson(diff.entries()));
    EXPECT_EQ(j["equal"], false);
    EXPECT_EQ(j["changes"].size(), 8u);
    // The same pair the other way round: added and removed change places.
    std::vector<DiffKind> back;
    for (const DiffEntry &e : diffDatabases(other, db))
        back.push_back(e.kind);
    EXPECT_EQ(std::count(back.begin(), back.end(), DiffKind::Removed), 3);
    EXPECT_EQ(std::count(back.begin(), back.end(), DiffKind::Added), 1);
}

TEST_F(Diff, ServicesSharingAKeyPairUpByName)
{
    Channels a = standardChannels();
    a.services[5].name = "News HD";
    Channels b = a;
    std::swap(b.services[4], b.services[5]);  // the two services of one key change places
    openOther(build(b, "b.fdu"));
    build(a, "a.fdu");
    const FileDiff diff = diffDatabases(db, other);
    // One moved past the other, its group with it; neither is taken for a
    // rename of the other, nor does the group seem to change hands.
    ASSERT_EQ(diff.size(), 1u) << formatDiffText(diff.entries());
    EXPECT_EQ(diff[0].kind, DiffKind::Moved);
}


// A name from a file may hold line breaks and terminal controls: the text
// keeps one line for each difference and shows them as '?'; the entries
// and the json keep the names as they are.
TEST_F(Diff, TheTextShowsControlCharactersInNamesAsQuestionMarks)
{
    const Channels a = standardChannels();
    Channels b = a;
    b.services[0].name = "Rai\n1\x1b[31m\r\xC2\x98.";  // U+0098 is what Windows-1251 0x98 reads as
    openOther(build(b, "b.fdu"));
    build(a, "a.fdu");
    const FileDiff diff = diffDatabases(db, other);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0].name, "Rai\n1\x1b[31m\r\xC2\x98.");
    EXPECT_EQ(formatDiffText(diff.entries()),
              "service renamed: TV 1 S13.0E-318-12400-3401 \"Rai?1?[31m??.\" was \"Rai 1\"\n");
    EXPECT_EQ(nlohmann::json::parse(formatDiffJson(diff.entries()))["changes"][0]["name"], diff[0].name);
}

}  // namespace
