/*
 * Checks the writing side of the container format: section writers put blocks into a WorkArea,
 * PackBlock compresses one in place, and BuildContainer runs a list of writers and lays the
 * results out as one container. Expected bytes are put together separately with rawBlock, zlibPack
 * and preservedData and compared with the area. Containers are taken apart again by
 * checkSavedLayout or, in the last test, by ParseBlock into a second CFdu. The small writers
 * defined here ignore the document and store fixed contents, so a test can compare what comes out
 * with the same constant that went in.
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
#include "fdulayout.h"
#include "workarea.h"

using namespace fdutest;
using vantrel::CFdu;
using vantrel::WorkArea;

namespace
{

constexpr std::size_t MiB = 1024 * 1024;

// Copies the range so it can be compared with expected Bytes. from + n must not pass the end of
// the area, as the iterators are not checked.
Bytes areaBytes(const WorkArea &area, std::size_t from, std::size_t n)
{
    return Bytes(area.bytes().begin() + static_cast<std::ptrdiff_t>(from),
                 area.bytes().begin() + static_cast<std::ptrdiff_t>(from + n));
}

// Records of a made-up section: compressible, but not trivially so.
Bytes records(std::size_t n)
{
    Bytes b(n);
    // Records of 40 bytes: the first four hold the record number, low byte first, the other 36
    // their own offset in the record. Record 257 thus starts 1, 1, 0, 0, 4, 5.
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i % 40 < 4) ? (i / 40) >> (8 * (i % 4)) : i % 40);
    return b;
}

// Puts a stored, not packed, block at the given offset: the header first, the data HeaderSize
// bytes further on.
void writeStored(WorkArea &area, std::size_t at, std::uint32_t id, const Bytes &data)
{
    vantrel::WriteBlockHeader(area, at, id, static_cast<std::uint32_t>(data.size()));
    auto dst = area.span(at + HeaderSize, data.size());
    std::copy(data.begin(), data.end(), dst.begin());
}

const Bytes &smallContent()
{
    // Built on first use and then shared, so the writer and the test's expectation refer to the
    // same bytes.
    static const Bytes b = bytesOf("a small block");
    return b;
}
const Bytes &largeContent()
{
    static const Bytes b = records(60000 * 40);  // 2.4 MB stored
    return b;
}
const Bytes &noiseContent()
{
    static const Bytes b = noise(3001, 7);
    return b;
}
const Bytes &hugeNoiseContent()
{
    // One and a half MiB that do not shrink when packed, so this block alone outgrows an area of
    // one MiB.
    static const Bytes b = noise(MiB + MiB / 2, 9);
    return b;
}

// These have the signature of a SectionWriter: document, area, and the offset for the block's
// header. Their identifiers differ, so a test can tell from the result which writer a block came
// from.
void writeSmall(CFdu &, WorkArea &a, std::size_t at) { writeStored(a, at, vantrel::VersionBlockId, smallContent()); }
void writeLarge(CFdu &, WorkArea &a, std::size_t at) { writeStored(a, at, vantrel::TvServiceBlockId, largeContent()); }
void writeNoise(CFdu &, WorkArea &a, std::size_t at) { writeStored(a, at, vantrel::LnbBlockId, noiseContent()); }
void writeHugeNoise(CFdu &, WorkArea &a, std::size_t at)
{
    writeStored(a, at, vantrel::TimerBlockId, hugeNoiseContent());
}

class BuildTest : public testing::Test
{
protected:
    // Must stay above doc, which is constructed from it: members are built in the order of
    // declaration.
    vantrel::TDM_7zi db;
    CFdu doc{db};
};

TEST_F(BuildTest, VersionBlockCarriesTheFirst16BytesZeroFilled)
{
    struct Case
    {
        std::string text;
        Bytes data;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", bytesOf("ABCDEFGHIJKLMNOP")}
        , {"R1", bytesOf("R1")}
        , {"", {}}
    };
    for (const Case &c : cases) {
        WorkArea area(100);
        // Junk around and under the block: the writer must set every byte of it.
        auto all = area.span(0, 100);
        std::fill(all.begin(), all.end(), 0xEE);
        doc.VersionText = c.text;
        vantrel::WriteVersionBlock(doc, area, 20);

        // The block has 19 data bytes, 16 for the text and three zeros, whatever the text's
        // length. rawBlock gets just the text, and the resize supplies the zeros up to 16 + 19 =
        // 35 bytes.
        Bytes expected = rawBlock(vantrel::VersionBlockId, 19, 0, 0, c.data);
        expected.resize(16 + 19, 0);
        EXPECT_EQ(areaBytes(area, 20, 35), expected) << c.text;
        // The block fills bytes 20 to 54, so 19 and 55 are its neighbours and must keep the junk.
        EXPECT_EQ(area.bytes()[19], 0xEE);
        EXPECT_EQ(area.bytes()[55], 0xEE);
    }
}

TEST_F(BuildTest, PreservedBlockCarriesTheArea)
{
    const Bytes payload = noise(vantrel::PreservedAreaSize, 4);
    std::copy(payload.begin(), payload.end(), doc.PreservedArea.begin());
    WorkArea area(4000);
    auto all = area.span(0, 4000);
    std::fill(all.begin(), all.end(), 0xEE);
    vantrel::WritePreservedBlock(doc, area, 8);
    EXPECT_EQ(areaBytes(area, 8, 16 + 1855), rawBlock(vantrel::PreservedBlockId, 1855, 0, 0, preservedData(payload)));
    // The first byte after the block: 8 for its offset, 16 of header and 1855 of data.
    EXPECT_EQ(area.bytes()[8 + 16 + 1855], 0xEE);
}

TEST_F(BuildTest, PackBlockReplacesTheDataInPlace)
{
    // The records shrink when packed, while the noise comes out longer than it went in, so both
    // directions of a size change in place are covered.
    for (const Bytes &data : {records(5000), noise(1000, 5)}) {
        WorkArea area(64);  // smaller than the block: the area grows
        writeStored(area, 8, vantrel::SatelliteBlockId, data);
        vantrel::PackBlock(area, 8);

        const Bytes packed = zlibPack(data);
        // After packing, the length field holds the packed size, the check field the size before
        // packing, and the last field is 1.
        EXPECT_EQ(areaBytes(area, 8, 16),
                  Bytes(rawBlock(vantrel::SatelliteBlockId, static_cast<std::uint32_t>(packed.size()),
                                 static_cast<std::uint32_t>(data.size()), 1, {})));
        // Compared byte for byte with zlibPack, so the two have to compress with the same
        // settings.
        EXPECT_EQ(areaBytes(area, 24, packed.size()), packed);
        // What the packed data no longer use is zero again.
        for (std::size_t k = 24 + packed.size(); k < area.size(); ++k)
            ASSERT_EQ(area.bytes()[k], 0) << "byte " << k;
    }
}

TEST_F(BuildTest, ContainerLayoutAndContents)
{
    const vantrel::SectionWriter writers[] = {writeSmall, writeLarge, writeNoise};
    WorkArea area(MiB);
    const std::uint32_t length = vantrel::BuildContainer(doc, area, writers);
    // The returned length is also the container header's length field, which follows the four
    // bytes of the identifier.
    EXPECT_EQ(getU32(area.bytes(), LeadIn + 4), length);

    const auto blocks = checkSavedLayout(area.bytes(), 3);
    ASSERT_EQ(blocks.size(), 3U);
    EXPECT_EQ(blocks[0].id, vantrel::VersionBlockId);
    EXPECT_EQ(blocks[0].data, smallContent());
    EXPECT_EQ(blocks[1].id, vantrel::TvServiceBlockId);
    EXPECT_EQ(blocks[1].data, largeContent());
    EXPECT_EQ(blocks[2].id, vantrel::LnbBlockId);
    EXPECT_EQ(blocks[2].data, noiseContent());
}

TEST_F(BuildTest, ContainerLargerThanTheAreaGrowsIt)
{
    const vantrel::SectionWriter writers[] = {writeSmall, writeHugeNoise, writeSmall};
    WorkArea area(MiB);
    const std::uint32_t length = vantrel::BuildContainer(doc, area, writers);
    // Makes sure the case is a real one: lead-in, header and data together pass the one MiB the
    // area began with, and the last small block lies beyond that point.
    EXPECT_GT(LeadIn + HeaderSize + length, MiB);
    ASSERT_GE(area.size(), LeadIn + HeaderSize + length);
    const auto blocks = checkSavedLayout(area.bytes(), 3);
    ASSERT_EQ(blocks.size(), 3U);
    EXPECT_EQ(blocks[1].data, hugeNoiseContent());
    EXPECT_EQ(blocks[2].data, smallContent());
}

TEST_F(BuildTest, BuiltContainerReadsBack)
{
    doc.VersionText = "ABCDEFGHIJKLMNOPQRST";
    const Bytes payload = noise(vantrel::PreservedAreaSize, 6);
    std::copy(payload.begin(), payload.end(), doc.PreservedArea.begin());
    const vantrel::SectionWriter writers[] = {vantrel::WriteVersionBlock, vantrel::WritePreservedBlock};
    WorkArea area(MiB);
    vantrel::BuildContainer(doc, area, writers);

    // A second document, so that what is checked below can only have come from the bytes and not
    // from doc.
    CFdu reader{db};
    // Parsing starts at the container's header, hence the lead-in is skipped. The span runs on to
    // the end of the area, and the header's length field tells where the container stops.
    ASSERT_TRUE(vantrel::ParseBlock(reader, std::span(area.bytes()).subspan(LeadIn)));
    EXPECT_EQ(reader.VersionText, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Bytes(reader.PreservedArea.begin(), reader.PreservedArea.end()), payload);
    ASSERT_EQ(reader.RootBlocks.size(), 2U);
    EXPECT_TRUE(reader.RootBlocks[0].accepted);
    // Even a block as small as the version text is packed by the build.
    EXPECT_EQ(reader.RootBlocks[0].packed, 1);
    EXPECT_TRUE(reader.RootBlocks[1].accepted);
}

}  // namespace
