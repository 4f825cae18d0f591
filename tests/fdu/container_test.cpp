/*
 * Checks how blocks are read: ParseBlock decides whether one block is acceptable, unpacks it if
 * needed and hands its data to the reader for its identifier, and a container's table leads it on
 * to further blocks. The tests feed it crafted bytes and look at three results: the returned bool,
 * the fields of the CFdu, and RootBlocks, which reports on the entries of the outermost container.
 * A malformed block is normally refused with false, while a damaged zlib stream ends the load with
 * an FduError. VersionText serves as the probe for most cases, because a version block is the
 * simplest content whose reading can be seen.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "block.h"
#include "container.h"
#include "fdubuilder.h"

using namespace fdutest;
using vantrel::CFdu;
using vantrel::FduError;

namespace
{

constexpr std::uint32_t MiB = 1024 * 1024;

// Deterministic bytes that zlib cannot shrink.
class ContainerTest : public testing::Test
{
protected:
    // Successive calls work on the same doc, so a test that parses more than once sets VersionText
    // to "old" in between to see whether a block was read.
    bool parse(const Bytes &block, int depth = 0) { return vantrel::ParseBlock(doc, block, depth); }

    // Has to be declared before doc, which is constructed from it.
    vantrel::TDM_7zi db;
    CFdu doc{db};
};

// ---------------------------------------------------------------- checksum

TEST(BlockChecksum, CheckValueAndEmptyInput)
{
    // The usual check string for CRCs. This result is that of CRC-32/MPEG-2, which takes the bits
    // of a byte highest first, so the CRC-32 of zlib cannot stand in for it.
    EXPECT_EQ(vantrel::BlockChecksum(bytesOf("123456789")), 0x0376E6E7U);
    // Initial value, no final exclusive-or.
    EXPECT_EQ(vantrel::BlockChecksum({}), 0xFFFFFFFFU);
}

TEST(BlockChecksum, AgreesWithBitwiseReference)
{
    // The length is also the seed, so the inputs are not just prefixes of one another.
    for (std::size_t n : {1U, 2U, 3U, 7U, 64U, 255U, 1000U}) {
        const Bytes data = noise(n, static_cast<std::uint32_t>(n));
        EXPECT_EQ(vantrel::BlockChecksum(data), referenceCrc(data)) << n << " bytes";
    }
}

// ------------------------------------------------- accepting one block

struct BlockCase
{
    const char *name;
    // The complete block, header included.
    Bytes block;
    // What ParseBlock must return.
    bool accepted;
    std::string versionAfter;  // "old" when the block must not have been read
};

// Takes its bytes by value, so the caller's block stays whole and can be damaged again for the
// next case.
Bytes withByte(Bytes b, std::size_t at, std::uint8_t v)
{
    b.at(at) = v;
    return b;
}

// drop must not exceed the size: the subtraction is unsigned and would wrap to a huge length.
Bytes truncated(Bytes b, std::size_t drop)
{
    b.resize(b.size() - drop);
    return b;
}

// The header's length covers the zlib stream and the tail, so the tail is part of the block's
// data, whereas check counts the text alone.
Bytes packedWithTail(std::string_view text, std::string_view tail)
{
    Bytes packed = zlibPack(bytesOf(text));
    const Bytes t = bytesOf(tail);
    packed.insert(packed.end(), t.begin(), t.end());
    return rawBlock(vantrel::VersionBlockId, static_cast<std::uint32_t>(packed.size()),
                    static_cast<std::uint32_t>(text.size()), 1, packed);
}

std::vector<BlockCase> blockCases()
{
    const std::uint32_t v = vantrel::VersionBlockId;
    const Bytes text = bytesOf("V1");
    const Bytes packedText = zlibPack(text);
    // The check field has two meanings: for stored data it is a checksum, with 0 for none, and for
    // packed data it is the unpacked size. So "HELLOWORLD" with check 5 is cut to "HELLO", while
    // "V1" with check 3 yields too little and is refused. In data_past_region the header claims 3
    // bytes and 2 are there; header_cut leaves 15 of the 16 header bytes.
    return {
        {"stored_without_checksum", storedBlock(v, text), true, "V1"}
        , {"stored_with_checksum", checkedBlock(v, text), true, "V1"}
        , {"checksum_mismatch", rawBlock(v, 2, referenceCrc(text) ^ 1U, 0, text), false, "old"}
        , {"packed", packedBlock(v, text), true, "V1"}
        , {"packed_value_2", rawBlock(v, static_cast<std::uint32_t>(packedText.size()), 2, 2, packedText), false, "old"}
        , {"length_0", rawBlock(v, 0, 0, 0, {}), false, "old"}
        , {"top_byte_not_FD", storedBlock(0xFC020100, text), false, "old"}
        , {"identifier_not_listed", storedBlock(0xFD020101, text), false, "old"}
        , {"data_past_region", rawBlock(v, 3, 0, 0, text), false, "old"}
        , {"header_cut", truncated(storedBlock(v, text), 3), false, "old"}
        , {"packed_more_than_check_is_cut", packedBlock(v, bytesOf("HELLOWORLD"), 5), true, "HELLO"}
        , {"packed_fewer_than_check", packedBlock(v, text, 3), false, "old"}
        , {"packed_to_nothing", packedBlock(v, {}, 4), false, "old"}
        , {"packed_check_0", packedBlock(v, text, 0), false, "old"}
        , {"bytes_after_stream_ignored", packedWithTail("V2", "garbage!"), true, "V2"}
        // Refused on the claim alone: the data are not even a zlib stream.
        , {"check_above_16MiB", rawBlock(v, 4, 16 * MiB + 1, 1, bytesOf("junk")), false, "old"}
    };
}

class BlockCases : public ContainerTest, public testing::WithParamInterface<BlockCase>
{
};

TEST_P(BlockCases, AcceptsOrRejects)
{
    // A refused block must leave the document as it was, which a value no case contains makes
    // visible.
    doc.VersionText = "old";
    EXPECT_EQ(parse(GetParam().block), GetParam().accepted);
    EXPECT_EQ(doc.VersionText, GetParam().versionAfter);
}

// The case name becomes part of the test's name, so it has to be unique and keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(ParseBlock, BlockCases, testing::ValuesIn(blockCases()),
                         [](const testing::TestParamInfo<BlockCase> &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ zlib errors

struct ZlibErrorCase
{
    const char *name;
    // The zlib stream alone; the test puts the block header round it.
    Bytes packed;
    std::uint32_t check;
};

std::vector<ZlibErrorCase> zlibErrorCases()
{
    Bytes text;
    for (int i = 0; i < 400; ++i)
        text.push_back(static_cast<std::uint8_t>('a' + i % 26));
    // One valid stream from which most cases are made by damaging a copy. It ends in a four-byte
    // Adler-32, so changing the last byte spoils that sum and dropping two bytes cuts it in half.
    const Bytes good = zlibPack(text);
    const auto n = static_cast<std::uint32_t>(text.size());
    return {
        // 0x79 breaks the header's own check (CMF*256 + FLG divisible by 31).
        {"bad_header", withByte(good, 0, 0x79), n}
        , {"dictionary_needed", zlibPackWithDictionary(text, "abcdefghijklmnopqrstuvwxyz"), n}
        // A final block of the reserved type 3.
        , {"bad_deflate_data", withByte(good, 2, 0x07), n}
        , {"adler_mismatch", withByte(good, good.size() - 1, good.back() ^ 0x01), n}
        // The trailer is checked even after the first check bytes came out.
        , {"adler_mismatch_after_check_bytes", withByte(good, good.size() - 1, good.back() ^ 0x01), 10}
        , {"cut_inside_trailer", truncated(good, 2), n}
        , {"cut_inside_data", truncated(good, good.size() / 2), n}
    };
}

class ZlibErrorCases : public ContainerTest, public testing::WithParamInterface<ZlibErrorCase>
{
};

TEST_P(ZlibErrorCases, EndTheLoadWithError)
{
    const ZlibErrorCase &c = GetParam();
    const Bytes block = rawBlock(vantrel::VersionBlockId, static_cast<std::uint32_t>(c.packed.size()), c.check, 1, c.packed);
    doc.VersionText = "old";
    try {
        parse(block);
        // Reached when parse returns at all, with true or with false: a damaged stream must throw
        // and may not pass as an ordinary refusal.
        FAIL() << "no error";
    } catch (const FduError &e) {
        EXPECT_STREQ(e.what(), "error");
    }
    // The error has to come before anything of the block reaches the document.
    EXPECT_EQ(doc.VersionText, "old");
}

INSTANTIATE_TEST_SUITE_P(UnpackBlock, ZlibErrorCases, testing::ValuesIn(zlibErrorCases()),
                         [](const testing::TestParamInfo<ZlibErrorCase> &info) { return std::string(info.param.name); });

TEST(UnpackBlock, LargeOutputComesBackWholeOrCutToCheck)
{
    // Several times the first output step, so the output has to grow.
    Bytes data(300000);
    // Within a stretch of 512 bytes the pattern repeats after 256, so it packs well, and the
    // shifted term makes neighbouring stretches differ, so a piece of output in the wrong place
    // shows.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
    const Bytes packed = zlibPack(data);

    // UnpackBlock takes header and data apart, so no block has to be put together here. The fields
    // are identifier, length, check and packed.
    vantrel::BlockHeader h{vantrel::SatelliteBlockId, static_cast<std::uint32_t>(packed.size()),
                           static_cast<std::uint32_t>(data.size()), 1};
    auto whole = vantrel::UnpackBlock(h, packed);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, data);

    // Only the claimed size goes down; the stream still holds 300000 bytes. The result must be its
    // first 100001, a count that is no multiple of a power-of-two buffer step.
    h.check = 100001;
    auto cut = vantrel::UnpackBlock(h, packed);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, Bytes(data.begin(), data.begin() + 100001));
}

TEST(UnpackBlock, CheckOf16MiBIsAllowed)
{
    // The limit itself is allowed; one byte more is the case check_above_16MiB, refused without
    // unpacking.
    const Bytes data(16 * MiB, 0x5A);
    const Bytes packed = zlibPack(data);
    const vantrel::BlockHeader h{vantrel::SatelliteBlockId, static_cast<std::uint32_t>(packed.size()), 16 * MiB, 1};
    auto out = vantrel::UnpackBlock(h, packed);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), data.size());
}

// -------------------------------------------------------- container walk

TEST_F(ContainerTest, WalksTheTableInItsOrderNotInPlacementOrder)
{
    ContainerBuilder c;
    const int first = c.add(versionBlock("placed first"));
    const int second = c.add(versionBlock("placed second"));
    const std::uint32_t a = c.offsetOf(first);
    // Swaps the offsets of the two entries, so entry 0 leads to the block placed second and entry
    // 1 to the one placed first.
    c.setOffset(first, c.offsetOf(second));
    c.setOffset(second, a);
    EXPECT_TRUE(parse(c.block()));
    // Both blocks are read and the later one overwrites the text, so the text names the block that
    // the last table entry points to.
    EXPECT_EQ(doc.VersionText, "placed first");
}

TEST_F(ContainerTest, FreeAndRejectedEntriesAreSkippedAndReported)
{
    const Bytes payload = noise(vantrel::PreservedAreaSize, 1);
    ContainerBuilder c;
    c.add(versionBlock("A"));
    c.addFree();
    // Comes after "A", so if it were read the version would end up as "X".
    c.add(rawBlock(vantrel::VersionBlockId, 1, 0x12345678, 0, bytesOf("X")));  // checksum mismatch
    c.add(storedBlock(vantrel::PreservedBlockId, preservedData(payload)));

    // One refused entry does not make the container fail.
    EXPECT_TRUE(parse(c.block()));
    EXPECT_EQ(doc.VersionText, "A");
    EXPECT_EQ(Bytes(doc.PreservedArea.begin(), doc.PreservedArea.end()), payload);

    // Three reports for four entries: the free one leaves none, and index keeps the position in
    // the table, hence 0, 2, 3. The refused block is listed with accepted false.
    ASSERT_EQ(doc.RootBlocks.size(), 3U);
    EXPECT_EQ(doc.RootBlocks[0].index, 0);
    EXPECT_TRUE(doc.RootBlocks[0].accepted);
    EXPECT_EQ(doc.RootBlocks[1].index, 2);
    EXPECT_EQ(doc.RootBlocks[1].id, vantrel::VersionBlockId);
    EXPECT_FALSE(doc.RootBlocks[1].accepted);
    EXPECT_EQ(doc.RootBlocks[2].index, 3);
    EXPECT_EQ(doc.RootBlocks[2].length, 1852U + 3U);
    EXPECT_TRUE(doc.RootBlocks[2].accepted);
}

TEST_F(ContainerTest, EntriesFromCountOnAreNotVisited)
{
    ContainerBuilder c;
    c.add(versionBlock("inside count"));
    c.add(versionBlock("past count"));
    // The second entry stays filled in; lowering the count alone must hide it from the walk and
    // from the report.
    c.setCount(1);
    EXPECT_TRUE(parse(c.block()));
    EXPECT_EQ(doc.VersionText, "inside count");
    EXPECT_EQ(doc.RootBlocks.size(), 1U);
}

TEST_F(ContainerTest, NestedContainersAreWalkedUpTo16Deep)
{
    // levels containers in a chain; the innermost holds a VersionBlock and
    // sits at depth levels - 1.
    auto chain = [](int levels) {
        Bytes block = versionBlock("deep");
        // Wraps from the inside outwards, so the last container made is the outermost one.
        for (int i = 0; i < levels; ++i) {
            ContainerBuilder c;
            c.add(block);
            block = c.block();
        }
        return block;
    };
    doc.VersionText = "old";
    EXPECT_TRUE(parse(chain(2)));
    EXPECT_EQ(doc.VersionText, "deep");

    doc.VersionText = "old";
    // Seventeen containers put the innermost at depth 16, the last one that is walked. With 18 it
    // would be at depth 17 and its version block stays unread, though the outermost container
    // still counts as accepted.
    EXPECT_TRUE(parse(chain(17)));
    EXPECT_EQ(doc.VersionText, "deep");

    // A container can contain itself through packing; depth is what stops it.
    doc.VersionText = "old";
    EXPECT_TRUE(parse(chain(18)));
    EXPECT_EQ(doc.VersionText, "old");
}

TEST_F(ContainerTest, SharedNestedContainersDoNotMultiplyTheWork)
{
    // Every level's 64 entries point at the one container of the level
    // below: 64^16 walks if nothing bounded them.
    Bytes block = versionBlock("deep");
    // Seventeen levels stay within the depth limit, so depth alone does not bound the work here.
    // The blocks stay small, because a level stores the one below once and merely points at it 64
    // times.
    for (int level = 0; level < 17; ++level) {
        ContainerBuilder c;
        const int first = c.add(block);
        for (int e = 1; e < 64; ++e)
            c.setOffset(c.addFree(), c.offsetOf(first));
        block = c.block();
    }
    EXPECT_TRUE(parse(block));
    EXPECT_EQ(doc.VersionText, "deep");
    // Just the outermost container's entries are reported, however many lie below them.
    EXPECT_EQ(doc.RootBlocks.size(), 64U);
}

// ------------------------------------------------------------------ bounds

TEST_F(ContainerTest, SubBlockMustLieInsideItsContainersData)
{
    // The common start of the three cases. Each adds one bad entry to a copy, and "inside" in the
    // result shows that the good entry was read and the bad one passed over.
    ContainerBuilder c;
    c.add(versionBlock("inside"));
    const Bytes outside = versionBlock("outside");

    // Header just past the container's data, though the file holds it.
    {
        ContainerBuilder h = c;
        const int e = h.addFree();
        // An offset equal to the data's size points at the first byte after the data, which is
        // where the outside block is appended below. Following it would set the version to
        // "outside".
        h.setOffset(e, static_cast<std::uint32_t>(h.data().size()));
        Bytes root = h.block();
        root.insert(root.end(), outside.begin(), outside.end());
        doc.VersionText = "old";
        EXPECT_TRUE(parse(root));
        EXPECT_EQ(doc.VersionText, "inside");
    }
    // Header inside, data ending one byte past the container's data.
    {
        ContainerBuilder d = c;
        d.add(outside);
        Bytes data = d.data();
        const std::uint8_t last = data.back();
        // The last byte moves from the container's data to just behind the container. It is still
        // in the buffer, so checking against the buffer's end instead of the container's would let
        // the block through.
        data.pop_back();
        Bytes root = storedBlock(vantrel::ContainerBlockId, data);
        root.push_back(last);
        doc.VersionText = "old";
        EXPECT_TRUE(parse(root));
        EXPECT_EQ(doc.VersionText, "inside");
    }
    // An offset near 2^32 must not wrap around.
    {
        ContainerBuilder w = c;
        const int e = w.addFree();
        // Adding the 16 header bytes gives exactly 2^32, which is 0 in 32 bits and would look like
        // a position inside the data.
        w.setOffset(e, 0xFFFFFFF0U);
        doc.VersionText = "old";
        EXPECT_TRUE(parse(w.block()));
        EXPECT_EQ(doc.VersionText, "inside");
    }
}

TEST_F(ContainerTest, UnalignedSubBlockOffsetIsRead)
{
    ContainerBuilder c;
    const Bytes v = versionBlock("odd");
    Bytes data = c.data();
    data.push_back(0);  // offset 5897
    data.insert(data.end(), v.begin(), v.end());
    // Fills in the table by hand: the count at byte 0, and the offset at byte 4 of the first
    // entry. The block's place is 5896 + 1, where 5896 is the 8 bytes before the table plus 64
    // entries of 92.
    putU16(data, 0, 1);
    putU32(data, TableStart + 4, static_cast<std::uint32_t>(FirstSubBlock + 1));
    EXPECT_TRUE(parse(storedBlock(vantrel::ContainerBlockId, data)));
    EXPECT_EQ(doc.VersionText, "odd");
}

TEST_F(ContainerTest, ContainerTableMustFitAndHoldAtMost64Entries)
{
    ContainerBuilder full;
    full.add(versionBlock("v"));
    full.place(Bytes(200, 0));  // room for a 65th entry, so only the count is wrong below
    full.setCount(64);  // the other 63 entries are free
    EXPECT_TRUE(parse(full.block()));
    EXPECT_EQ(doc.VersionText, "v");

    doc.VersionText = "old";
    // Differs from the accepted container in the count alone, so 65 is the sole reason for the
    // refusal.
    ContainerBuilder over = full;
    over.setCount(65);
    EXPECT_FALSE(parse(over.block()));
    EXPECT_EQ(doc.VersionText, "old");

    // Count 2 needs 8 + 2 * 92 bytes of data.
    Bytes two(8 + 2 * EntrySize, 0xFF);
    putU16(two, 0, 2);
    for (std::size_t i = 2; i < 8; ++i)
        two[i] = 0;
    // The data are exactly 192 bytes with nothing after the table, which is enough; one byte less
    // cuts the second entry and the container is refused.
    EXPECT_TRUE(parse(storedBlock(vantrel::ContainerBlockId, two)));
    two.pop_back();
    EXPECT_FALSE(parse(storedBlock(vantrel::ContainerBlockId, two)));

    // Too short even for the 8 bytes that come before the table.
    EXPECT_FALSE(parse(storedBlock(vantrel::ContainerBlockId, Bytes(7, 0))));
}

struct SectionSize
{
    const char *name;
    std::uint32_t id;
    // Bytes one record takes, by which the claimed count is multiplied when it is held against the
    // length.
    std::size_t recordSize;
};

class RecordSectionBounds : public ContainerTest, public testing::WithParamInterface<SectionSize>
{
};

TEST_P(RecordSectionBounds, RecordCountMustFitTheLength)
{
    const SectionSize &s = GetParam();
    // An empty section is a valid one.
    EXPECT_TRUE(parse(storedBlock(s.id, recordSection(0, {}))));
    // One byte short of the 16 that precede the records.
    EXPECT_FALSE(parse(storedBlock(s.id, Bytes(15, 0))));
    // One record claimed, one byte of it missing; a huge count must not wrap.
    EXPECT_FALSE(parse(storedBlock(s.id, recordSection(1, Bytes(s.recordSize - 1, 0)))));
    // For the satellite section 65535 records of 48 bytes would need 3145680 bytes, and 144 are
    // there.
    EXPECT_FALSE(parse(storedBlock(s.id, recordSection(0xFFFF, Bytes(s.recordSize * 3, 0)))));
}

// The record sizes belong to the identifiers, so a changed record layout has to be followed here.
// The three transponder identifiers share one size.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, RecordSectionBounds,
    testing::Values(SectionSize{"satellite", vantrel::SatelliteBlockId, 48}
                    , SectionSize{"lnb", vantrel::LnbBlockId, 28}
                    , SectionSize{"transponder", vantrel::TransponderBlockId, 16}
                    , SectionSize{"transponder_1", vantrel::TransponderBlockId1, 16}
                    , SectionSize{"transponder_2", vantrel::TransponderBlockId2, 16}
                    , SectionSize{"tv_services", vantrel::TvServiceBlockId, 40}
                    , SectionSize{"radio_services", vantrel::RadioServiceBlockId, 40}
                    , SectionSize{"timers", vantrel::TimerBlockId, 20}),
    [](const testing::TestParamInfo<SectionSize> &info) { return std::string(info.param.name); });

TEST_F(ContainerTest, FavGroupByteCountMustFit)
{
    // Builds 16 leading bytes with the byte count at offset 0, then an area whose real size is
    // chosen separately, so that claim and content can disagree.
    auto favBlock = [](std::uint32_t byteCount, std::size_t areaBytes) {
        Bytes d(16 + areaBytes, 0);
        putU16(d, 0, byteCount);
        return storedBlock(vantrel::FavGroupBlockId, d);
    };
    EXPECT_TRUE(parse(favBlock(0, 0)));
    EXPECT_FALSE(parse(storedBlock(vantrel::FavGroupBlockId, Bytes(15, 0))));
    EXPECT_FALSE(parse(favBlock(2048, 2047)));
    // Refused although the 2049 bytes claimed are really there, so having enough data is not the
    // only condition.
    EXPECT_FALSE(parse(favBlock(2049, 2049)));
}

TEST_F(ContainerTest, NameBlockIsNeverRefusedAtDispatch)
{
    // A single byte is accepted here, where the record sections above refuse 15. True therefore
    // says nothing about whether the name data are usable.
    EXPECT_TRUE(parse(storedBlock(vantrel::ServiceNameBlockId, Bytes{5})));
    EXPECT_TRUE(parse(storedBlock(vantrel::NetworkNameBlockId, Bytes{5})));
}

// ------------------------------------------------- version and preserved

TEST_F(ContainerTest, VersionTextIsTheRawBytesUpToTheFirstZero)
{
    // Reading takes 20 letters as they come; the limit of 16 belongs to the writer of the version
    // block.
    EXPECT_TRUE(parse(versionBlock("ABCDEFGHIJKLMNOPQRST")));
    EXPECT_EQ(doc.VersionText, "ABCDEFGHIJKLMNOPQRST");

    EXPECT_TRUE(parse(storedBlock(vantrel::VersionBlockId, Bytes{'A', 'B', 0, 'C'})));
    EXPECT_EQ(doc.VersionText, "AB");

    // Not receiver text: 0xB0 stays 0xB0 and 0x86 stays.
    EXPECT_TRUE(parse(storedBlock(vantrel::VersionBlockId, Bytes{0xB0, 0x86})));
    EXPECT_EQ(doc.VersionText, "\xB0\x86");
}

TEST_F(ContainerTest, PreservedBlockReplacesTheAreaWhenLongEnough)
{
    const Bytes first = noise(vantrel::PreservedAreaSize, 2);
    const Bytes second = noise(vantrel::PreservedAreaSize, 3);
    // Takes a fresh copy of the area at each call, so the same name can be used after each parse.
    auto area = [this] { return Bytes(doc.PreservedArea.begin(), doc.PreservedArea.end()); };

    EXPECT_TRUE(parse(storedBlock(vantrel::PreservedBlockId, preservedData(first))));
    EXPECT_EQ(area(), first);

    // A size field other than 1836 still carries the payload over.
    EXPECT_FALSE(parse(storedBlock(vantrel::PreservedBlockId, preservedData(second, 7))));
    EXPECT_EQ(area(), second);

    // 1851 bytes cannot hold the payload: refused, area untouched.
    Bytes shortData = preservedData(first);
    // Cut from the first payload while the area holds the second, so even a partial copy would
    // show.
    shortData.resize(1851);
    EXPECT_FALSE(parse(storedBlock(vantrel::PreservedBlockId, shortData)));
    EXPECT_EQ(area(), second);

    // 1852 bytes are enough; the three trailing zero bytes are not needed.
    Bytes exact = preservedData(first);
    exact.resize(1852);
    // The area goes from the second payload back to the first, which proves that this shorter
    // block was really read.
    EXPECT_TRUE(parse(storedBlock(vantrel::PreservedBlockId, exact)));
    EXPECT_EQ(area(), first);
}

}  // namespace
