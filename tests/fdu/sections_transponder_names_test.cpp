/*
 * Builds small container images in memory, loads them through the fixture and checks how
 * transponder records and name lists arrive in the tables, then what a save writes back. Both
 * suites are aliases of one fixture, and the checks read the db and doc that its latest load
 * filled. Records refer to names by zero-based index, while tables are read by one-based position.
 * Some tests rely on the order of blocks, or on a save changing the tables in memory, so their
 * steps can't be swapped freely.
 */
#include <gtest/gtest.h>

#include "block.h"
#include "fdufixture.h"
#include "sectionrecords.h"

using namespace vantrel;
using namespace fdutest;

namespace
{

using TransponderSection = FduFixture;

// A slot with frequency 0 counts as empty. Loading leaves it out but keeps the file's slot number
// in Code, so services still find their transponder; saving closes the gap and renumbers both the
// transponders and the services' references.
TEST_F(TransponderSection, EmptySlotsAreSkippedAndSavedDensely)
{
    const Bytes tps = records({transponderRecord({.freq = 10700}), transponderRecord({.freq = 10719}),
                               transponderRecord({.freq = 0}), transponderRecord({.freq = 10758}),
                               transponderRecord({.freq = 10777, .flags = 0xFFFF})});
    // Both services refer to slot 3, so the transponder with Code 3 is expected to be Used and the
    // one with Code 0 is not.
    const Bytes svcs = records({serviceRecord({.tpIdx = 3}), serviceRecord({.tpIdx = 3})});
    ASSERT_TRUE(loadBlocks({storedBlock(TransponderBlockId2, recordSection(5, tps)),
                            storedBlock(TvServiceBlockId, recordSection(2, svcs))})
                    .loaded());
    const Table &t = db.TrTable;
    ASSERT_EQ(t.totalRecordCount(), 4);
    const std::pair<int, int> codeAndN[] = {{0, 1}, {1, 2}, {3, 3}, {4, 5}};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(t.atPosition(p + 1).asInt(TrF::Code), codeAndN[p].first);
        EXPECT_EQ(t.atPosition(p + 1).asInt(TrF::N), codeAndN[p].second);
    }
    EXPECT_TRUE(t.findByCode(3).asBool(TrF::Used));
    EXPECT_FALSE(t.findByCode(0).asBool(TrF::Used));
    const RecordView flagged = t.findByCode(4);
    // With all sixteen flag bits set each field shows its largest value: 1, 1, 3 and 4095 need 1,
    // 1, 2 and 12 bits, which add up to 16.
    EXPECT_EQ(flagged.asInt(TrF::Polar), 1);
    EXPECT_EQ(flagged.asText(TrF::Polar_Lookup), "H");
    EXPECT_EQ(flagged.asInt(TrF::EchoEit), 1);
    EXPECT_EQ(flagged.asInt(TrF::BellEit), 3);
    EXPECT_EQ(flagged.asInt(TrF::ResBit), 4095);

    const auto blocks = blocksOf(save());
    ASSERT_EQ(blocks.count(TransponderBlockId), 1u);  // 0xFD030302 is written as 0xFD030300
    const Bytes &tp = blocks.at(TransponderBlockId);
    ASSERT_EQ(getU16(tp, 0), 4u);
    // Records of 16 bytes follow a 16-byte head. Record 2 starts at 48 and now holds what was slot
    // 3; the flags of record 3 are at 64 + 12 = 76.
    EXPECT_EQ(getU16(tp, 16 + 16 * 2), 10758u);
    EXPECT_EQ(getU16(tp, 16 + 16 * 3 + 12), 0xFFFFu);
    const Bytes &svc = blocks.at(TvServiceBlockId);
    EXPECT_EQ(getU16(svc, 16 + 14), 2u);  // slot 3 is now slot 2
    // Nothing is reloaded here: the save itself has renumbered the records in memory.
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(t.atPosition(p + 1).asInt(TrF::N), p + 1);
        EXPECT_EQ(t.atPosition(p + 1).asInt(TrF::NameIndex), p);
    }
}

TEST_F(TransponderSection, ReadsAtMost8000Slots)
{
    // The default record must have a nonzero frequency, or the slots would be skipped as empty and
    // the count would not show the limit.
    std::vector<Bytes> recs(9000, transponderRecord({}));
    ASSERT_TRUE(loadBlocks({storedBlock(TransponderBlockId, recordSection(9000, records(recs)))}).loaded());
    EXPECT_EQ(db.TrTable.totalRecordCount(), 8000);
}

using NameSection = FduFixture;

TEST_F(NameSection, ServiceNamesResolveWithMarkersBlanksAndMissingEntries)
{
    struct Case
    {
        Bytes entry;
        std::string name;
        int codePage;  // -1: unchanged (0 after load)
    };
    // A leading 0 or 3 is taken off the name, and 3 also becomes the code page. A marker without
    // text, or blanks alone, gives the placeholder SVC_ plus the service id and leaves the code
    // page at 0, while blanks before real text stay. In the last case both bytes come out higher
    // by 0x10.
    const Case cases[] = {
        {zstr("Plain"), "Plain", -1},
        {records({Bytes{0}, zstr("Zero led")}), "Zero led", -1},
        {records({Bytes{3}, zstr("ABC")}), "ABC", 3},
        {records({Bytes{5}, Bytes{0}}), "SVC_103", -1},
        {zstr("   "), "SVC_104", -1},
        {zstr("  lead"), "  lead", -1},
        {zstr("\xB0\xEF"), "\xC0\xFF", -1},
    };
    std::vector<Bytes> entries;
    std::vector<Bytes> svcs;
    // Service i gets id 100 + i and name index i, so SVC_103 can only come from case 3.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        entries.push_back(cases[i].entry);
        svcs.push_back(serviceRecord({.svcId = static_cast<std::uint16_t>(100 + i),
                                      .nameIndex = static_cast<std::uint16_t>(i)}));
    }
    // One more service whose index equals the number of names.
    svcs.push_back(serviceRecord({.svcId = 1234, .nameIndex = static_cast<std::uint16_t>(std::size(cases))}));
    // The names may stand before the services: they resolve at the end of the container.
    ASSERT_TRUE(loadBlocks({storedBlock(ServiceNameBlockId, nameData(entries)),
                            storedBlock(TvServiceBlockId, recordSection(static_cast<std::uint32_t>(svcs.size()),
                                                                        records(svcs)))})
                    .loaded());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const RecordView svc = db.ServiceTable.atPosition(static_cast<int>(i) + 1);
        EXPECT_EQ(svc.asText(SvcF::Name), cases[i].name) << i;
        EXPECT_EQ(svc.asInt(SvcF::CodePage), cases[i].codePage < 0 ? 0 : cases[i].codePage) << i;
    }
    // The valid indexes are 0 to 6, so index 7 is the first one past the end and falls back to the
    // service id.
    EXPECT_EQ(db.ServiceTable.atPosition(static_cast<int>(std::size(cases)) + 1).asText(SvcF::Name), "SVC_1234");
}

TEST_F(NameSection, EmptyAndLongMarkedNamesSurviveASaveAndALoad)
{
    const std::string longName(32, 'N');
    // Only the middle service has id 7, which makes its placeholder recognisable once its name is
    // emptied.
    const Bytes svcs = records({serviceRecord({.nameIndex = 0}), serviceRecord({.svcId = 7, .nameIndex = 1}),
                                serviceRecord({.nameIndex = 2})});
    ASSERT_TRUE(loadBlocks({storedBlock(TvServiceBlockId, recordSection(3, svcs)),
                            storedBlock(ServiceNameBlockId,
                                        nameData({records({Bytes{2}, zstr(longName)}), zstr("x"), zstr("Last")}))})
                    .loaded());
    EXPECT_EQ(db.ServiceTable.atPosition(1).asText(SvcF::Name), longName);
    EXPECT_EQ(db.ServiceTable.atPosition(1).asInt(SvcF::CodePage), 2);
    // An emptied name in the middle of the list must not take its neighbour's text.
    RecordView middle = db.ServiceTable.atPosition(2);
    db.ServiceTable.modifyRecord(middle, [](Table::Editor &e) { e.setText(SvcF::Name, ""); });

    const Bytes saved = save();
    const Bytes names = blocksOf(saved).at(ServiceNameBlockId);
    // Loading into the same db replaces the edited tables, so the checks below see what was
    // written.
    ASSERT_TRUE(loadImage(saved).loaded());
    EXPECT_EQ(db.ServiceTable.atPosition(1).asText(SvcF::Name), longName);
    EXPECT_EQ(db.ServiceTable.atPosition(1).asInt(SvcF::CodePage), 2);
    EXPECT_EQ(db.ServiceTable.atPosition(2).asText(SvcF::Name), "SVC_7");
    EXPECT_EQ(db.ServiceTable.atPosition(3).asText(SvcF::Name), "Last");
    // Entry 1 is two zero bytes.
    const std::uint32_t second = getU32(names, 16 + 4), third = getU32(names, 16 + 8);
    // Offsets count from the start of the block's data, head included, so second can index names
    // directly. The distance to the next offset is the length of the entry.
    EXPECT_EQ(third - second, 2u);
    EXPECT_EQ(names[second], 0);
    EXPECT_EQ(names[second + 1], 0);
}

// Unlike service names, network names go only to transponders already loaded when their block is
// read, so the same two blocks give different results in the two orders.
TEST_F(NameSection, NetworkNamesFillTheTranspondersReadBeforeThem)
{
    const Bytes tps = records({transponderRecord({.nameIndex = 1}), transponderRecord({.nameIndex = 0}),
                               transponderRecord({.nameIndex = 9})});
    const Bytes names = nameData({zstr("Alpha"), zstr("Beta")});
    ASSERT_TRUE(loadBlocks({storedBlock(NetworkNameBlockId, names), storedBlock(TransponderBlockId, recordSection(3, tps))})
                    .loaded());
    EXPECT_EQ(db.TrTable.atPosition(1).asText(TrF::NetName), "");

    ASSERT_TRUE(loadBlocks({storedBlock(TransponderBlockId, recordSection(3, tps)), storedBlock(NetworkNameBlockId, names)})
                    .loaded());
    EXPECT_EQ(db.TrTable.atPosition(1).asText(TrF::NetName), "Beta");
    EXPECT_EQ(db.TrTable.atPosition(2).asText(TrF::NetName), "Alpha");
    // Index 9 is past the two names. A transponder then gets an empty text, not a placeholder as a
    // service does.
    EXPECT_EQ(db.TrTable.atPosition(3).asText(TrF::NetName), "");
}

TEST_F(NameSection, WrittenLayoutAndBoundsOfAForgedBlock)
{
    for (const char *name : {"Abcd", "", "0123456789"}) {
        db.TrTable.append();
        db.TrTable.setText(TrF::NetName, name);
        db.TrTable.post();
    }
    const auto blocks = blocksOf(save());
    const Bytes &net = blocks.at(NetworkNameBlockId);
    // The head and three 4-byte offsets put the first text at 16 + 12 = 28. With their terminators
    // the names take 5, 1 and 11 bytes, which gives offsets 28, 33 and 34 and an end at 45.
    ASSERT_EQ(net.size(), 45u);
    EXPECT_EQ(getU32(net, 16), 28u);
    EXPECT_EQ(getU32(net, 20), 33u);
    EXPECT_EQ(getU32(net, 24), 34u);
    EXPECT_EQ(blocks.at(ServiceNameBlockId).size(), 16u);  // no services: the head alone

    // A count beyond the offset table and offsets past the data read nothing out of bounds.
    Bytes forged(28, 0);
    // The block claims 500 names, but the 12 bytes after its head have room for three offsets
    // only, the third of them overlapping the letters.
    putU16(forged, 0, 500);
    putU32(forged, 16, 1000);
    putU32(forged, 20, 24);
    for (std::size_t i = 0; i < 4; ++i)
        forged[24 + i] = static_cast<std::uint8_t>("QRST"[i]);  // no terminator before the end
    const Bytes svcs = records({serviceRecord({.nameIndex = 0}), serviceRecord({.nameIndex = 1})});
    ASSERT_TRUE(loadBlocks({storedBlock(TvServiceBlockId, recordSection(2, svcs)), storedBlock(ServiceNameBlockId, forged)})
                    .loaded());
    EXPECT_EQ(doc.ServiceNames.size(), 3u);  // the count is cut to the entries that fit
    // Offset 1000 is outside the 28 bytes, so name 0 counts as missing. Name 1 starts at 24 and
    // ends where the data ends.
    EXPECT_EQ(db.ServiceTable.atPosition(1).asText(SvcF::Name), "SVC_100");
    EXPECT_EQ(db.ServiceTable.atPosition(2).asText(SvcF::Name), "QRST");
}

}  // namespace
