// The root's packed blocks are inflated on a second thread ahead of reading:
// a walk must still take them one after the other, as the table orders
// them, each error at its own block.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "block.h"
#include "container.h"
#include "fdubuilder.h"
#include "sectionrecords.h"

using namespace fdutest;
using vantrel::CFdu;
using vantrel::FduError;

namespace
{

Bytes packedVersion(std::string_view text)
{
    return packedBlock(vantrel::VersionBlockId, bytesOf(text));
}

// A packed version block whose zlib stream is damaged (Adler-32 off by one bit).
Bytes damagedVersion(std::string_view text)
{
    Bytes packed = zlibPack(bytesOf(text));
    packed.back() ^= 0x01;
    return rawBlock(vantrel::VersionBlockId, static_cast<std::uint32_t>(packed.size()),
                    static_cast<std::uint32_t>(text.size()), 1, packed);
}

struct WalkCase
{
    const char *name;
    std::vector<Bytes> blocks;  // the root's entries in table order
    bool throws;
    std::string version;  // VersionText after the walk
    std::vector<bool> accepted;  // RootBlocks as reported, entry by entry
};

std::vector<WalkCase> walkCases()
{
    const Bytes payload = noise(vantrel::PreservedAreaSize, 7);
    const Bytes preserved = packedBlock(vantrel::PreservedBlockId, preservedData(payload));
    return {
        {"all_packed_in_order", {packedVersion("A"), preserved, packedVersion("B")}, false, "B", {true, true, true}}
        // The stream holds fewer bytes than the header claims: rejected, and the walk goes on.
        , {"short_stream_rejected",
           {packedVersion("A"), packedBlock(vantrel::VersionBlockId, bytesOf("B"), 50), preserved}, false, "A",
           {true, false, true}}
        // A zlib error ends the walk at its block: what came before was read,
        // what comes after is not, although it was inflated already.
        , {"error_ends_walk_at_its_block", {packedVersion("A"), preserved, damagedVersion("B"), packedVersion("C")},
           true, "A", {true, true}}
        , {"error_in_first_block", {damagedVersion("A"), packedVersion("B"), packedVersion("C")}, true, "", {}}
        // Packed and stored blocks mixed: the stored ones are read in their turn.
        , {"packed_and_stored_mixed", {packedVersion("A"), versionBlock("B"), packedVersion("C"), versionBlock("D")},
           false, "D", {true, true, true, true}}
    };
}

class InflateAheadWalk : public testing::TestWithParam<WalkCase>
{
protected:
    vantrel::TDM_7zi db;
    CFdu doc{db};
};

TEST_P(InflateAheadWalk, ReadsBlocksInTableOrderAndStopsAtAnError)
{
    const WalkCase &c = GetParam();
    ContainerBuilder root;
    for (const Bytes &b : c.blocks)
        root.add(b);
    doc.VersionText.clear();
    bool threw = false;
    try {
        EXPECT_TRUE(vantrel::ParseBlock(doc, root.block(), 0));
    } catch (const FduError &e) {
        threw = true;
        EXPECT_STREQ(e.what(), "error");
    }
    EXPECT_EQ(threw, c.throws);
    EXPECT_EQ(doc.VersionText, c.version);
    std::vector<bool> accepted;
    for (const vantrel::RootBlockReport &r : doc.RootBlocks)
        accepted.push_back(r.accepted);
    EXPECT_EQ(accepted, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Root, InflateAheadWalk, testing::ValuesIn(walkCases()),
                         [](const testing::TestParamInfo<WalkCase> &info) { return std::string(info.param.name); });

// Two entries pointing at the same packed block each get its data, and
// walks one after another reuse the buffers without mixing them up.
TEST(InflateAhead, SharedBlocksAndRepeatedWalksKeepTheirData)
{
    vantrel::TDM_7zi db;
    CFdu doc{db};
    for (const char *text : {"first walk, longer text", "second"}) {
        ContainerBuilder root;
        const int shared = root.add(packedVersion(text));
        root.add(packedVersion("other"));
        const int again = root.add(versionBlock("placeholder"));
        root.setOffset(again, root.offsetOf(shared));
        doc.RootBlocks.clear();
        EXPECT_TRUE(vantrel::ParseBlock(doc, root.block(), 0));
        EXPECT_EQ(doc.VersionText, text);
        ASSERT_EQ(doc.RootBlocks.size(), 3U);
        for (const vantrel::RootBlockReport &r : doc.RootBlocks)
            EXPECT_TRUE(r.accepted) << r.index;
    }
}

// The names of the first service-name block are decoded on the inflating
// thread, any further ones by the reader: the document's list must come out
// as the reader alone makes it, in block order.
TEST(InflateAhead, ServiceNamesDecodedAheadAreThoseTheReaderDecodes)
{
    const std::vector<Bytes> first{zstr("Alpha"), zstr("\x01\xB0\xB1\x86\xEF"), Bytes{0, 0}, zstr("   ")};
    const std::vector<Bytes> second{zstr("Beta"), zstr("\xE0\xE1 a name that runs past thirty-two bytes")};
    const auto namesAfterWalk = [&](bool packed) {
        ContainerBuilder root;
        const auto add = [&](std::uint32_t id, const Bytes &data) {
            root.add(packed ? packedBlock(id, data) : storedBlock(id, data));
        };
        add(vantrel::VersionBlockId, bytesOf("V"));
        add(vantrel::ServiceNameBlockId, nameData(first));
        // Cut short: rejected, whoever inflates it.
        root.add(packedBlock(vantrel::ServiceNameBlockId, nameData(second), 4096));
        add(vantrel::ServiceNameBlockId, nameData(second));
        vantrel::TDM_7zi db;
        CFdu doc{db};
        EXPECT_TRUE(vantrel::ParseBlock(doc, root.block(), 0));
        std::vector<std::string> names;
        for (std::size_t i = 0; i < doc.ServiceNames.size(); ++i)
            names.emplace_back(doc.ServiceNames[i]);
        return names;
    };
    const std::vector<std::string> ahead = namesAfterWalk(true);
    EXPECT_EQ(ahead, namesAfterWalk(false));
    ASSERT_EQ(ahead.size(), 6U);
    EXPECT_EQ(ahead[0], "Alpha");
    EXPECT_EQ(ahead[4], "Beta");
}

}  // namespace
