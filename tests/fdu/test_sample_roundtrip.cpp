// The bundled demonstration file samples/demo.fdu: what it holds once loaded,
// and that loading and saving it gives back the same bytes.
#include <bit>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "fdubuilder.h"
#include "fdulayout.h"
#include "schema.h"
#include "text1251.h"

using namespace fdutest;
using namespace vantrel;

namespace
{

// The macro has to expand to a string literal, because it is joined to the file name by literal
// concatenation.
const std::string SamplePath = VANTREL_SAMPLES_DIR "/demo.fdu";

// Every posted record of a table in stored order, whatever its filter.
std::vector<RecordView> recordsOf(const Table &table)
{
    // Positions start at 1, so the loop runs up to and including the count.
    std::vector<RecordView> records;
    for (int position = 1; position <= table.totalRecordCount(); ++position)
        records.push_back(table.atPosition(position));
    return records;
}

// Returns the first match in stored order, or a null view if there is none. Callers check isNull()
// before they read fields from it.
RecordView findRecord(const Table &table, const std::function<bool(const RecordView &)> &match)
{
    for (const RecordView &r : recordsOf(table)) {
        if (match(r))
            return r;
    }
    return {};
}

// Tables keep names in CP1251 while the literals in this file are UTF-8, so each name is converted
// before it is compared.
RecordView serviceNamed(const Table &services, std::string_view utf8)
{
    return findRecord(services,
                      [&](const RecordView &s) { return cp1251ToUtf8(s.asText(SvcF::Name)) == utf8; });
}

// Where two files first differ, with the root table entry whose block holds that byte.
std::string firstDifference(const Bytes &expected, const Bytes &actual)
{
    // If one file is the beginning of the other, the scan stops at the shorter length and the two
    // sizes tell the rest.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    std::ostringstream where;
    where << "sizes " << expected.size() << " and " << actual.size() << ", first difference at byte " << at;
    const std::size_t data = LeadIn + HeaderSize;
    // Differences in the lead-in or header belong to no block, and a file too short to hold the
    // start of a table must not be read as one.
    if (expected.size() > data + FirstSubBlock && at >= data) {
        const std::span<const std::uint8_t> container(expected.data() + data, expected.size() - data);
        // The table comes from the expected file. An entry has the block id at 0, its offset at 4
        // and its size at 8, and offsets count from the start of the container, so the position in
        // the file is reduced by data before the comparison.
        for (std::uint32_t e = 0; e < getU16(container, 0); ++e) {
            const std::size_t entry = TableStart + EntrySize * e;
            const std::uint32_t offset = getU32(container, entry + 4);
            if (at - data >= offset && at - data < offset + getU32(container, entry + 8))
                where << ", in table entry " << e << " (block id 0x" << std::hex << std::uppercase
                      << getU32(container, entry) << std::dec << ")";
        }
    }
    return where.str();
}

// Loads the bundled file anew for each test, so edits or saves in one test can't affect another.
// The failed assertion in SetUp keeps the test body from running on empty tables.
class SampleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const FduLoadOutcome outcome = OpenFduFile(db, doc, SamplePath);
        ASSERT_TRUE(outcome.loaded()) << outcome.message;
    }

    // Returns the bytes as read back from disk, so a comparison covers the file really written and
    // not a buffer in memory.
    Bytes save(const std::string &name)
    {
        const std::string path = dir.file(name);
        const FduSaveOutcome outcome = SaveFduFile(db, doc, path);
        EXPECT_TRUE(outcome.saved()) << outcome.error;
        return readFile(path);
    }

    TempDir dir;
    // doc is constructed with a reference to db, so db must be declared before it.
    TDM_7zi db;
    CFdu doc{db};
};

TEST_F(SampleTest, TablesHoldWhatTheFileStates)
{
    // The record counts the file's own sections state, read without the loader.
    const Bytes file = readFile(SamplePath);
    const std::vector<SubBlock> blocks = checkSavedLayout(file, 11);
    ASSERT_EQ(blocks.size(), 11U);
    // A section states its record count in the first two bytes of its data. For an absent block
    // the test fails at once, and -1 can't equal a table's count either.
    auto statedCount = [&](std::uint32_t id) -> int {
        for (const SubBlock &b : blocks) {
            if (b.id == id)
                return static_cast<int>(getU16(b.data, 0));
        }
        ADD_FAILURE() << "no block " << id;
        return -1;
    };

    int tv = 0;
    int radio = 0;
    int memberships = 0;
    // A service is TV if TypCh is 1 and counts as radio otherwise. FavIdx has one bit per
    // favourite group, so the set bits are the entries FavTable should hold: 0x0006 means groups 1
    // and 2 and adds two. The mask limits the count to the 16 groups.
    for (const RecordView &s : recordsOf(db.ServiceTable)) {
        ++(s.asInt(SvcF::TypCh) == 1 ? tv : radio);
        memberships += std::popcount(static_cast<std::uint32_t>(s.asInt(SvcF::FavIdx)) & 0xFFFFU);
    }

    struct Case
    {
        const char *what;
        int loaded;
        int stated;  // by the file's sections
        int expected;  // as samples/README.md lists it
    };
    // Each loaded count is compared with two independent numbers, so a wrong loader and a changed
    // sample file can be told apart. Groups have a fixed count of 16, and favourite entries are
    // checked against the bits summed above.
    const Case cases[] = {
        {"satellites", db.SatelliteTable.totalRecordCount(), statedCount(0xFD030200), 10}
        , {"LNBs", db.LnbTable.totalRecordCount(), statedCount(0xFD030400), 10}
        , {"transponders", db.TrTable.totalRecordCount(), statedCount(0xFD030300), 2025}
        , {"TV services", tv, statedCount(0xFD030100), 4284}
        , {"radio services", radio, statedCount(0xFD030101), 1020}
        , {"favourite groups", db.GroupFavTable.totalRecordCount(), 16, 16}
        , {"favourite entries", db.FavTable.totalRecordCount(), memberships, 1513}
        , {"timers", db.AlarmTable.totalRecordCount(), statedCount(0xFD050200), 6}
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.loaded, c.stated) << c.what;
        EXPECT_EQ(c.loaded, c.expected) << c.what;
    }
    EXPECT_EQ(db.ServiceTable.totalRecordCount(), tv + radio);
    EXPECT_EQ(doc.VersionText, "7R0 1.08");
}

TEST_F(SampleTest, ImportedChannelsKeepTheirFacts)
{
    // "Охота и рыбалка", NTV-Plus, 36.0E: service 0x0710 on transponder 0x0012, Viaccess.
    const RecordView hunting = serviceNamed(db.ServiceTable, "Охота и рыбалка");
    ASSERT_FALSE(hunting.isNull());
    EXPECT_EQ(hunting.asInt(SvcF::SvcId), 0x0710);
    EXPECT_EQ(hunting.asInt(SvcF::TypCh), 1);
    EXPECT_EQ(hunting.asInt(SvcF::CodePage), 1);
    EXPECT_EQ(hunting.asInt(SvcF::CaSystemId), 0x00000002);
    EXPECT_EQ(hunting.asText(SvcF::CaSystem), "VICS");
    EXPECT_TRUE(hunting.asBool(SvcF::IsCas));

    // TpIdx and SatIdx hold the Code of the other record, not its position in the table, hence
    // findByCode.
    const RecordView tp = db.TrTable.findByCode(hunting.asInt(SvcF::TpIdx));
    ASSERT_FALSE(tp.isNull());
    EXPECT_EQ(tp.asInt(TrF::Freq), 11977);
    EXPECT_EQ(tp.asInt(TrF::Sr), 27500);
    EXPECT_EQ(tp.asInt(TrF::TsId), 0x0012);
    EXPECT_EQ(tp.asInt(TrF::OrgNetId), 0x0070);
    EXPECT_EQ(tp.asInt(TrF::Polar), 0);  // right-hand circular, received as vertical
    EXPECT_TRUE(tp.asBool(TrF::Used));

    const RecordView sat = db.SatelliteTable.findByCode(hunting.asInt(SvcF::SatIdx));
    ASSERT_FALSE(sat.isNull());
    EXPECT_EQ(sat.asText(SatF::Name), "Eutelsat 36.0E");
    EXPECT_DOUBLE_EQ(sat.asFloat(SatF::USALS), 36.0);
    // The satellite is reached through the service, so this also checks that the service and its
    // transponder agree on it.
    EXPECT_EQ(tp.asInt(TrF::SatIdx), sat.asInt(SatF::Code));

    // The receiver's charset has no ё, so the list's "БОБЁР" is kept as "БОБЕР".
    EXPECT_FALSE(serviceNamed(db.ServiceTable, "БОБЕР").isNull());
    const RecordView humour = serviceNamed(db.ServiceTable, "Юмор FM");
    ASSERT_FALSE(humour.isNull());
    EXPECT_EQ(humour.asInt(SvcF::TypCh), 0);

    // A western satellite: USALS west of 0 is negative.
    const RecordView west = findRecord(
        db.SatelliteTable, [](const RecordView &s) { return s.asText(SatF::Name) == "Eutelsat 5.0W"; });
    ASSERT_FALSE(west.isNull());
    EXPECT_DOUBLE_EQ(west.asFloat(SatF::USALS), -5.0);
}

TEST_F(SampleTest, FavouriteGroupsNameTheirMembers)
{
    ASSERT_EQ(db.GroupFavTable.totalRecordCount(), 16);
    EXPECT_EQ(cp1251ToUtf8(db.GroupFavTable.findByCode(1).asText(GroupF::Name)), "Кино");
    EXPECT_EQ(cp1251ToUtf8(db.GroupFavTable.findByCode(2).asText(GroupF::Name)), "Спорт");
    // A group without a name still has its record; only the text is empty.
    EXPECT_EQ(db.GroupFavTable.findByCode(15).asText(GroupF::Name), "");

    int movies = 0;
    for (const RecordView &f : recordsOf(db.FavTable)) {
        const RecordView s = db.ServiceTable.findByCode(f.asInt(FavF::Service_Code));
        ASSERT_FALSE(s.isNull());
        const int group = f.asInt(FavF::GroupFav_Code);
        // The two forms of membership must agree: an entry for group 1 needs bit 1, value 2, in
        // the FavIdx of its service.
        EXPECT_NE(s.asInt(SvcF::FavIdx) & (1 << group), 0) << "entry " << f.asInt(FavF::Code);
        EXPECT_LT(group, 10) << "groups 10 to 15 hold no services";
        movies += group == 1 ? 1 : 0;
    }
    // Without this an empty FavTable would pass, since the loop would check nothing.
    EXPECT_GT(movies, 0);
    const RecordView cinema = serviceNamed(db.ServiceTable, "КИНОХИТ");
    ASSERT_FALSE(cinema.isNull());
    EXPECT_NE(cinema.asInt(SvcF::FavIdx) & (1 << 1), 0);
}

TEST_F(SampleTest, TimersNameTheirServices)
{
    // Times are seconds since midnight. In days, bit 1 is Monday and bit 7 is Sunday, so 0x3E is
    // Monday to Friday and 0xC0 is the weekend.
    struct Case
    {
        const char *service;
        int typCh;
        std::int32_t start;
        std::int32_t duration;
        // Wraps at midnight: 83700 + 7200 = 90900, less 86400 for a full day, is 4500, or 1:15.
        // The date stays that of the start.
        std::int32_t end;
        std::int32_t date;  // days since 1970-01-01
        std::int32_t days;
        std::int32_t mode;
        std::int32_t type;
    };
    const Case cases[] = {
        // Saturday 17 December 2022, 6:30 to 8:00, weekly on Saturday and Sunday, recording.
        {"Охота и рыбалка", 1, 23400, 5400, 28800, 19343, 0xC0, 3, 1}
        // Across midnight: 23:15 to 1:15 on Saturday 24 December 2022, once.
        , {"КИНОПРЕМЬЕРА HD", 1, 83700, 7200, 4500, 19350, 0, 1, 1}
        // A radio timer, Monday to Friday at 8:00, playing.
        , {"Юмор FM", 0, 28800, 3600, 32400, 19338, 0x3E, 3, 0}
    };
    for (const Case &c : cases) {
        const RecordView service = serviceNamed(db.ServiceTable, c.service);
        ASSERT_FALSE(service.isNull()) << c.service;
        // A timer knows its service by Code. The first timer of that service is taken, so a
        // service listed here should have just one.
        const RecordView timer = findRecord(db.AlarmTable, [&](const RecordView &t) {
            return t.asInt(AlarmF::SvcIdx) == service.asInt(SvcF::Code);
        });
        ASSERT_FALSE(timer.isNull()) << c.service;
        EXPECT_EQ(timer.asInt(AlarmF::alarmSvcType), c.typCh) << c.service;
        EXPECT_EQ(timer.asInt(AlarmF::STime), c.start) << c.service;
        EXPECT_EQ(timer.asInt(AlarmF::LongTime), c.duration) << c.service;
        EXPECT_EQ(timer.asInt(AlarmF::ETime), c.end) << c.service;
        EXPECT_EQ(timer.asInt(AlarmF::SDate), c.date) << c.service;
        EXPECT_EQ(timer.asInt(AlarmF::alarmDays), c.days) << c.service;
        EXPECT_EQ(timer.asInt(AlarmF::alarmMode), c.mode) << c.service;
        EXPECT_EQ(timer.asInt(AlarmF::alarmType), c.type) << c.service;
    }
}

TEST_F(SampleTest, SavingGivesTheSameBytesAgain)
{
    const Bytes original = readFile(SamplePath);
    const Bytes first = save("first.fdu");
    // The vectors are compared inside EXPECT_TRUE so that a failure prints the place of the first
    // difference instead of a dump of both files.
    EXPECT_TRUE(first == original) << firstDifference(original, first);
    // Saves again without reloading. Since a save may renumber records in memory, this shows that
    // the first one left the tables in a state that gives the same file.
    const Bytes second = save("second.fdu");
    EXPECT_TRUE(second == first) << firstDifference(first, second);
}

}  // namespace
