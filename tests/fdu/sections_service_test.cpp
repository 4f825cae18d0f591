/*
 * Checks how the TV and radio service blocks become one service table, how a service's mask
 * spreads into favourites rows, and how the favourite group block turns into named groups and
 * back. TV services come first and radio services after them: codes run on through both, while N
 * starts again at 1 for each kind. Blocks are loaded through the fixture, and rows and bytes are
 * compared after a save, which numbers services by their current order. CaSystemName is checked
 * directly, without a load.
 */
#include <gtest/gtest.h>

#include "block.h"
#include "fdufixture.h"
#include "sectionrecords.h"
#include "sections.h"

using namespace vantrel;
using namespace fdutest;

namespace
{

using ServiceSection = FduFixture;

TEST_F(ServiceSection, KindsNumbersAndFavouritesFollowTheBlocks)
{
    // Codes 0 to 2 are the TV services, 3 and 4 the radio ones. A set bit among the low 16 of the
    // mask makes one favourites row, so 0x4 puts service 1 into group 2. 0x10000 is bit 16, beyond
    // the groups: it makes no row but must still reach the saved record.
    const Bytes tv = records({serviceRecord({}), serviceRecord({.favIdx = 0x4}), serviceRecord({.favIdx = 0x8001})});
    const Bytes radio = records({serviceRecord({.favIdx = 0x4}), serviceRecord({.favIdx = 0x10000})});
    ASSERT_TRUE(loadBlocks({storedBlock(TvServiceBlockId, recordSection(3, tv)),
                            storedBlock(RadioServiceBlockId, recordSection(2, radio))})
                    .loaded());
    const Table &s = db.ServiceTable;
    ASSERT_EQ(s.totalRecordCount(), 5);
    const std::pair<int, int> nAndKind[] = {{1, 1}, {2, 1}, {3, 1}, {1, 0}, {2, 0}};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(s.atPosition(p + 1).asInt(SvcF::N), nAndKind[p].first) << p;
        EXPECT_EQ(s.atPosition(p + 1).asInt(SvcF::TypCh), nAndKind[p].second) << p;
    }
    // Group 2: the TV entry first, then the radio one; 0x8001 gives groups 0 and 15.
    struct Fav
    {
        int group, service, n;
    };
    const Fav favs[] = {{2, 1, 1}, {0, 2, 1}, {15, 2, 1}, {2, 3, 2}};
    ASSERT_EQ(db.FavTable.totalRecordCount(), 4);
    for (int p = 0; p < 4; ++p) {
        const RecordView f = db.FavTable.atPosition(p + 1);
        EXPECT_EQ(f.asInt(FavF::GroupFav_Code), favs[p].group) << p;
        EXPECT_EQ(f.asInt(FavF::Service_Code), favs[p].service) << p;
        EXPECT_EQ(f.asInt(FavF::N), favs[p].n) << p;
    }

    // This filter leaves out the TV services when the save starts. All five must still be
    // numbered, NameIndex running 0 to 4 across both kinds, and the filter is gone afterwards.
    db.ServiceTable.setFilter("TypCh=0");
    const auto blocks = blocksOf(save());
    EXPECT_EQ(db.ServiceTable.filter(), "");
    EXPECT_EQ(getU32(blocks.at(RadioServiceBlockId), 16 + 40 + 16), 0x10000u);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(s.atPosition(p + 1).asInt(SvcF::NameIndex), p) << p;
        EXPECT_EQ(s.atPosition(p + 1).asInt(SvcF::N), nAndKind[p].first) << p;
    }
}

TEST_F(ServiceSection, BitFieldsReadAndWriteBack)
{
    // With all flag bits set, a field reads as its largest value, which shows its width: 8191 for
    // AudioPid is 13 bits, and three single bits fill up the 16-bit word.
    const SvcRecord full{.audioWord = 0xFFFF, .caSystemId = 0x400, .serviceFlags = 0xFF, .soundFlags = 0xFF,
                         .resBit = 0xBEEF};
    ASSERT_TRUE(loadBlocks({storedBlock(TvServiceBlockId, recordSection(1, serviceRecord(full)))}).loaded());
    const RecordView svc = db.ServiceTable.atPosition(1);
    EXPECT_TRUE(svc.asBool(SvcF::IsAc3));
    EXPECT_EQ(svc.asInt(SvcF::AudioAuto), 1);
    EXPECT_EQ(svc.asInt(SvcF::AudioRes), 1);
    EXPECT_EQ(svc.asInt(SvcF::AudioPid), 8191);
    EXPECT_EQ(svc.asInt(SvcF::TunerNum), 3);
    EXPECT_TRUE(svc.asBool(SvcF::IsSkip) && svc.asBool(SvcF::IsCas) && svc.asBool(SvcF::IsLock));
    EXPECT_EQ(svc.asInt(SvcF::IsRenamed), 1);
    EXPECT_EQ(svc.asInt(SvcF::IsEitAvail), 3);
    EXPECT_EQ(svc.asInt(SvcF::SoundMode), 7);
    EXPECT_EQ(svc.asInt(SvcF::SoundLevel), 3);
    EXPECT_EQ(svc.asInt(SvcF::MarkBit), 1);
    EXPECT_EQ(svc.asInt(SvcF::DelCheck), 1);
    EXPECT_EQ(svc.asText(SvcF::CaSystem), "NAGR");

    Bytes expected = serviceRecord(full);
    expected[27] = 0x7F;  // bit 7 of the sound flags is reserved
    const Bytes block = saveAndGetBlock(TvServiceBlockId);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin() + 16));
}

TEST(CaSystemNames, WholeValuesOnly)
{
    // The id is looked up as a whole, not bit by bit: 0x401 contains the bit of 0x400 and still
    // has no name. UNKNOWN is the name of one particular id; an id without a name gives an empty
    // text.
    const std::pair<std::uint32_t, const char *> cases[] = {
        {0x00000400, "NAGR"}, {0x00000401, ""}, {0xCA000000, "UNKNOWN"}, {0, ""},
        {0x00100000, "FCARD"}, {0x00000001, "SECA"}, {0x00010000, "BISS"},
    };
    for (const auto &[id, name] : cases)
        EXPECT_EQ(CaSystemName(id), name) << std::hex << id;
}

TEST_F(ServiceSection, HighBitsOfMasksReadAsNegativeAndWriteBack)
{
    const SvcRecord rec{.favIdx = 0x80000001, .caSystemId = 0xCA000000};
    ASSERT_TRUE(loadBlocks({storedBlock(TvServiceBlockId, recordSection(1, serviceRecord(rec)))}).loaded());
    // The table's integer is signed, so a mask with bit 31 set reads as negative. Code that uses
    // such a mask must test its bits, not its sign.
    EXPECT_LT(db.ServiceTable.atPosition(1).asInt(SvcF::FavIdx), 0);
    EXPECT_EQ(db.ServiceTable.atPosition(1).asText(SvcF::CaSystem), "UNKNOWN");
    const Bytes block = saveAndGetBlock(TvServiceBlockId);
    EXPECT_EQ(getU32(block, 16 + 16), 0x80000001u);
    EXPECT_EQ(getU32(block, 16 + 20), 0xCA000000u);
    EXPECT_EQ(saveAndGetBlock(RadioServiceBlockId).size(), 16u);
}

TEST_F(ServiceSection, SavedOrderFollowsASortAndCarriesMarkers)
{
    const Bytes tv = records({serviceRecord({.svcId = 3}), serviceRecord({.svcId = 1}), serviceRecord({.svcId = 2})});
    ASSERT_TRUE(loadBlocks({storedBlock(TvServiceBlockId, recordSection(3, tv))}).loaded());
    db.ServiceTable.modifyRecord(db.ServiceTable.atPosition(1), [](Table::Editor &e) {
        e.setInt(SvcF::CodePage, 3);
        e.setText(SvcF::Name, "ABC");
    });
    // Ids 3, 1, 2 are written in the order 1, 2, 3. The record with Code 0 has id 3, so it ends
    // third, and its name and marker move with it.
    db.ServiceTable.setSort("SvcId", false);
    save();
    ASSERT_EQ(doc.ServiceNamesOut.size(), 3u);
    // The literal is split because a hex escape takes in all hex digits that follow, and A, B and
    // C are hex digits.
    EXPECT_EQ(doc.ServiceNamesOut[2], "\x03" "ABC");
    EXPECT_EQ(doc.ServiceNamesOut[0], "SVC_1");
    EXPECT_EQ(db.ServiceTable.findByCode(0).asInt(SvcF::N), 3);
}

using FavGroupSection = FduFixture;

// The header of this block counts bytes, not records. byteCount may not exceed slots * 128, since
// that many bytes are taken from the area; three zero bytes follow them.
Bytes groupData(std::uint32_t byteCount, const std::vector<std::string> &names, std::size_t slots)
{
    Bytes area(slots * 128, 0);
    for (std::size_t g = 0; g < names.size(); ++g)
        std::copy(names[g].begin(), names[g].end(), area.begin() + static_cast<std::ptrdiff_t>(128 * g));
    Bytes d(16, 0);
    putU16(d, 0, byteCount);
    d.insert(d.end(), area.begin(), area.begin() + byteCount);
    d.resize(d.size() + 3, 0);
    return d;
}

TEST_F(FavGroupSection, WholeSlotsGiveRowsAndTheAreaIsCarried)
{
    // Rows come from whole 128-byte slots: 200 / 128 gives 1, and the other 72 bytes make no row.
    // That short block is the last one loaded, yet the save writes the full 16 + 2048 + 3 = 2067
    // bytes.
    const std::pair<std::uint32_t, int> cases[] = {{2048, 16}, {1024, 8}, {200, 1}};
    for (const auto &[count, rows] : cases) {
        ASSERT_TRUE(loadBlocks({storedBlock(FavGroupBlockId, groupData(count, {"News", "Kino"}, 16))}).loaded());
        EXPECT_EQ(db.GroupFavTable.totalRecordCount(), rows) << count;
        EXPECT_EQ(db.GroupFavTable.atPosition(1).asText(GroupF::Name), "News");
        EXPECT_EQ(db.GroupFavTable.atPosition(rows).asInt(GroupF::N), rows);
    }
    const Bytes block = saveAndGetBlock(FavGroupBlockId);
    ASSERT_EQ(block.size(), 2067u);
    EXPECT_EQ(getU16(block, 0), 2048u);
}

TEST_F(FavGroupSection, RenamingKeepsTheBytesAfterTheNewTerminator)
{
    Bytes d = groupData(2048, {"Fourteen chars"}, 16);
    d[16 + 128 * 12] = 0x55;  // receiver bytes in a slot without a group row still reach the file
    ASSERT_TRUE(loadBlocks({storedBlock(FavGroupBlockId, d)}).loaded());
    db.GroupFavTable.first();
    db.GroupFavTable.edit();
    db.GroupFavTable.setText(GroupF::Name, "Four");
    db.GroupFavTable.post();
    db.GroupFavTable.setCurrentRow(1);
    db.GroupFavTable.edit();
    db.GroupFavTable.setText(GroupF::Name, std::string(127, 'L'));
    db.GroupFavTable.post();
    // Rows count from 0 here, so this is the row of slot 12, where 0x55 was put. Removing the row
    // must not clear its slot.
    db.GroupFavTable.setCurrentRow(12);
    db.GroupFavTable.remove();

    const Bytes block = saveAndGetBlock(FavGroupBlockId);
    const std::string slot0(block.begin() + 16, block.begin() + 16 + 14);
    // The new name and its terminator replace five bytes, so the "t" goes and "een chars" stays.
    // The length 14 is given because the zero inside the literal would otherwise end the string.
    EXPECT_EQ(slot0, std::string("Four\0een chars", 14));
    EXPECT_EQ(block[16 + 128 + 126], 'L');
    EXPECT_EQ(block[16 + 128 + 127], 0);
    EXPECT_EQ(block[16 + 128 * 12], 0x55);
}

}  // namespace
