#include "container.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>

#include "Fdu.h"
#include "bytecursor.h"
#include "inflateahead.h"
#include "sections.h"
#include "workarea.h"
#include "zstream.h"

namespace vantrel
{

namespace
{

constexpr std::uint32_t FreeEntry = 0xFFFFFFFFU;
constexpr std::size_t TableOffset = 8;  // container data offset of entry 0
constexpr std::size_t EntrySize = 92;
constexpr std::size_t MaxEntries = 64;
constexpr std::size_t FirstSubBlock = TableOffset + EntrySize * MaxEntries;  // 5896
constexpr std::size_t RootOffset = 1024;
// Nested containers are legal, but a file can make one contain itself (a
// packed block may unpack into a container pointing at a packed copy of it).
constexpr int MaxContainerDepth = 16;
// Depth alone does not bound the work: 64 entries that all point at the same
// nested container, repeated 16 levels down, would take 64^16 walks. Real
// files hold one container, rarely a few.
constexpr int MaxContainersPerRoot = 256;
// Containers walked since the root's ParseBlock began (one load runs on one
// thread, and only the root call, depth 0, starts a new count).
thread_local int containersWalked = 0;
// Far above any real database; keeps a forged `check` from claiming gigabytes.
constexpr std::uint32_t MaxUnpackedLength = 16U * 1024U * 1024U;

constexpr std::size_t VersionTextField = 16;
constexpr std::uint32_t VersionBlockLength = 19;
constexpr std::uint16_t PreservedPayloadSize = 1836;
constexpr std::size_t PreservedPayloadOffset = 16;
constexpr std::uint32_t PreservedBlockLength = 1855;
constexpr std::size_t PreservedMinLength = PreservedPayloadOffset + PreservedAreaSize;  // 1852
constexpr std::size_t SectionHead = 16;
constexpr std::size_t MaxFavGroupBytes = 2048;

static_assert(FirstSubBlock == 0x1708);
static_assert(PreservedPayloadSize == PreservedAreaSize);

// Record sections hold a u16 record count and fixed-size records after a
// 16-byte head; readers may then trust every record to be inside the data.
bool recordsFit(const Block &block, std::size_t recordSize)
{
    ByteReader r(block.data);
    if (r.size() < SectionHead)
        return false;
    const std::uint64_t needed = SectionHead + std::uint64_t{r.u16(0)} * recordSize;
    return needed <= r.size();
}

bool favGroupsFit(const Block &block)
{
    ByteReader r(block.data);
    if (r.size() < SectionHead)
        return false;
    const std::size_t bytes = r.u16(0);
    return bytes <= MaxFavGroupBytes && SectionHead + bytes <= r.size();
}

// Whether UnpackBlock inflates a block with this header at all.
bool inflatable(const BlockHeader &header)
{
    return header.packed == 1 && header.check <= MaxUnpackedLength;
}

// Whether inflating gave the block its stored data.
bool unpacked(const BlockHeader &header, const InflateBuffer &out)
{
    return !out.empty() && out.size() >= header.check;
}

// UnpackBlock into a buffer of the caller; false where UnpackBlock gives none.
bool unpackInto(const BlockHeader &header, std::span<const std::uint8_t> packedData, InflateBuffer &out)
{
    if (!inflatable(header))
        return false;
    InflateLimited(packedData, header.check, out);
    return unpacked(header, out);
}

// One buffer per depth of nesting, kept from block to block and from one
// load to the next: a load unpacks megabytes, and memory freshly taken from
// the system has to be faulted in and zeroed page by page, which cost more
// than the inflating itself.
InflateBuffer &unpackBuffer(int depth)
{
    // A deque: growing it for a deeper level leaves the buffers of the
    // levels above, which are still being read, where they are.
    thread_local std::deque<InflateBuffer> buffers;
    const auto at = static_cast<std::size_t>(depth);
    if (buffers.size() <= at)
        buffers.resize(at + 1);
    return buffers[at];
}

bool containerFits(const Block &block, int depth)
{
    if (depth > MaxContainerDepth || containersWalked >= MaxContainersPerRoot)
        return false;
    ByteReader r(block.data);
    if (r.size() < TableOffset)
        return false;
    const std::size_t count = r.u16(0);
    return count <= MaxEntries && TableOffset + EntrySize * count <= r.size();
}

bool dispatchBlock(CFdu &doc, const Block &block, int depth)
{
    switch (block.id) {
    case ContainerBlockId:
        if (!containerFits(block, depth))
            return false;
        ++containersWalked;
        return WalkContainer(doc, block, depth);
    case VersionBlockId:
        return ReadVersionBlock(doc, block);
    case PreservedBlockId:
        return block.data.size() >= PreservedMinLength && ReadPreservedBlock(doc, block);
    case TvServiceBlockId:
    case RadioServiceBlockId:
        return recordsFit(block, 40) && ReadServiceBlock(doc, block);
    case SatelliteBlockId:
        return recordsFit(block, 48) && ReadSatelliteBlock(doc, block);
    case TransponderBlockId:
    case TransponderBlockId1:
    case TransponderBlockId2:
        return recordsFit(block, 16) && ReadTransponderBlock(doc, block);
    case LnbBlockId:
        return recordsFit(block, 28) && ReadLnbBlock(doc, block);
    case FavGroupBlockId:
        return favGroupsFit(block) && ReadFavGroupBlock(doc, block);
    case ServiceNameBlockId:
    case NetworkNameBlockId:
        return ReadNameBlock(doc, block);
    case TimerBlockId:
        return recordsFit(block, 20) && ReadTimerBlock(doc, block);
    default:
        return false;
    }
}

BlockHeader readHeader(std::span<const std::uint8_t> bytes)
{
    ByteReader r(bytes);
    BlockHeader h;
    h.id = r.u32(0);
    h.length = r.u32(4);
    h.check = r.u32(8);
    h.packed = r.u8(12);
    return h;
}

RootBlockReport reportEntry(int index, std::uint32_t offset, std::span<const std::uint8_t> region, bool accepted)
{
    RootBlockReport report;
    report.index = index;
    report.offset = offset;
    report.accepted = accepted;
    if (region.size() >= BlockHeaderSize) {
        const BlockHeader h = readHeader(region);
        report.id = h.id;
        report.length = h.length;
        report.packed = h.packed;
    }
    return report;
}

// A block whose header ParseBlock accepts: the header and the data it
// frames; none when the block is rejected before its data are looked at.
struct Framed
{
    BlockHeader header;
    std::span<const std::uint8_t> data;
};

std::optional<Framed> frame(std::span<const std::uint8_t> region)
{
    ByteReader r(region);
    if (!r.has(0, BlockHeaderSize))
        return std::nullopt;
    const BlockHeader h = readHeader(region);
    if (h.length == 0 || (h.id >> 24) != 0xFDU)
        return std::nullopt;
    if (!r.has(BlockHeaderSize, h.length))
        return std::nullopt;
    return Framed{h, r.slice(BlockHeaderSize, h.length)};
}

// ParseBlock of a sub-block; when ahead inflates entry, its data come from there.
bool parseEntry(CFdu &doc, std::span<const std::uint8_t> region, int depth, InflateAhead *ahead, std::size_t entry)
{
    if (ahead == nullptr || !ahead->has(entry))
        return ParseBlock(doc, region, depth);
    const std::optional<Framed> block = frame(region);
    const InflateBuffer &out = ahead->take(entry);
    if (!unpacked(block->header, out))
        return false;
    Block data{block->header.id, std::span<const std::uint8_t>(out.data(), out.size())};
    data.serviceNames = ahead->serviceNames(entry);
    return dispatchBlock(doc, data, depth);
}

// The root's packed sub-blocks, as ParseBlock would inflate them, up to as
// much output as one of them may claim: more would only hold memory.
// Calls visit(i, offset) for each used entry of a container's table, in
// order, until the table ends, its bytes run out or visit returns false.
template <typename Visit>
void forEachEntry(ByteReader r, std::size_t count, Visit visit)
{
    for (std::size_t i = 0; i < count && i < MaxEntries; ++i) {
        const std::size_t entry = TableOffset + EntrySize * i;
        if (!r.has(entry, 8))
            return;
        const std::uint32_t offset = r.u32(entry + 4);
        if (offset != FreeEntry && !visit(i, offset))
            return;
    }
}

std::vector<InflateAhead::Job> inflateJobs(const ByteReader &r, std::size_t count)
{
    std::vector<InflateAhead::Job> jobs;
    std::uint64_t claimed = 0;
    forEachEntry(r, count, [&](std::size_t i, std::uint32_t offset) {
        const std::optional<Framed> block = frame(r.tail(offset));
        if (!block || !inflatable(block->header))
            return true;
        claimed += block->header.check;
        if (claimed > MaxUnpackedLength)
            return false;
        jobs.push_back({i, block->data, block->header.check, block->header.id == ServiceNameBlockId});
        return true;
    });
    return jobs;
}

}  // namespace

void WriteBlockHeader(WorkArea &area, std::size_t blockOffset, std::uint32_t id, std::uint32_t length)
{
    ByteWriter w(area.span(blockOffset, BlockHeaderSize));
    w.u32(0, id);
    w.u32(4, length);
    w.u32(8, 0);
    w.u8(12, 0);
    w.fill(13, 3, 0);
}

bool ParseBlock(CFdu &doc, std::span<const std::uint8_t> region, int depth)
{
    if (depth == 0)
        containersWalked = 0;
    const std::optional<Framed> block = frame(region);
    if (!block)
        return false;
    const BlockHeader &h = block->header;
    const std::span<const std::uint8_t> data = block->data;

    if (h.packed != 0) {
        // The copy is read before the next block of its depth is unpacked
        // into the same buffer. Its header would carry check 0, so it is
        // dispatched without a checksum test.
        InflateBuffer &copy = unpackBuffer(depth);
        if (!unpackInto(h, data, copy))
            return false;
        return dispatchBlock(doc, Block{h.id, std::span<const std::uint8_t>(copy.data(), copy.size())}, depth);
    }
    if (h.check != 0 && BlockChecksum(data) != h.check)
        return false;
    return dispatchBlock(doc, Block{h.id, data}, depth);
}

std::optional<std::vector<std::uint8_t>> UnpackBlock(const BlockHeader &header,
                                                     std::span<const std::uint8_t> packedData)
{
    InflateBuffer out;
    if (!unpackInto(header, packedData, out))
        return std::nullopt;
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

bool WalkContainer(CFdu &doc, const Block &block, int depth)
{
    ByteReader r(block.data);
    const std::size_t count = r.u16(0);
    // The root's blocks are inflated ahead of reading; nested containers,
    // rare in real files, are walked as they come.
    std::optional<InflateAhead> ahead;
    if (depth == 0) {
        std::vector<InflateAhead::Job> jobs = inflateJobs(r, count);
        if (jobs.size() > 1)
            ahead.emplace(std::move(jobs));
    }
    forEachEntry(r, count, [&](std::size_t i, std::uint32_t offset) {
        // A rejected sub-block is skipped; the rest of the container still loads.
        const std::span<const std::uint8_t> region = r.tail(offset);
        const bool accepted = parseEntry(doc, region, depth + 1, ahead ? &*ahead : nullptr, i);
        if (depth == 0)
            doc.RootBlocks.push_back(reportEntry(static_cast<int>(i), offset, region, accepted));
        return true;
    });
    doc.ResolveServiceNames();
    return true;
}

bool ReadVersionBlock(CFdu &doc, const Block &block)
{
    const auto end = std::find(block.data.begin(), block.data.end(), std::uint8_t{0});
    doc.VersionText.assign(block.data.begin(), end);
    return true;
}

bool ReadPreservedBlock(CFdu &doc, const Block &block)
{
    ByteReader r(block.data);
    const std::span<const std::uint8_t> payload = r.slice(PreservedPayloadOffset, PreservedAreaSize);
    if (!r.ok())
        return false;
    std::memcpy(doc.PreservedArea.data(), payload.data(), PreservedAreaSize);
    return r.u16(0) == PreservedPayloadSize;
}

void WriteVersionBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    WriteBlockHeader(area, blockOffset, VersionBlockId, VersionBlockLength);
    ByteWriter w(area.span(blockOffset + BlockHeaderSize, VersionBlockLength));
    w.fill(0, VersionBlockLength, 0);
    const std::size_t n = std::min(doc.VersionText.size(), VersionTextField);
    for (std::size_t i = 0; i < n; ++i)
        w.u8(i, static_cast<unsigned char>(doc.VersionText[i]));
}

void WritePreservedBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    WriteBlockHeader(area, blockOffset, PreservedBlockId, PreservedBlockLength);
    ByteWriter w(area.span(blockOffset + BlockHeaderSize, PreservedBlockLength));
    w.fill(0, PreservedBlockLength, 0);
    w.u16(0, PreservedPayloadSize);
    w.put(PreservedPayloadOffset, doc.PreservedArea);
}

void PackBlock(WorkArea &area, std::size_t blockOffset)
{
    const std::uint32_t length = readHeader(area.span(blockOffset, BlockHeaderSize)).length;
    const std::size_t dataOffset = blockOffset + BlockHeaderSize;
    const std::vector<std::uint8_t> packed = DeflateLevel9(area.span(dataOffset, length));
    if (packed.size() > std::numeric_limits<std::uint32_t>::max())
        throw FduError("error");

    ByteWriter(area.span(dataOffset, packed.size())).put(0, packed);
    // The next block is built right after the packed data, and the file must
    // hold zero wherever no block puts a byte.
    if (packed.size() < length)
        ByteWriter(area.span(dataOffset + packed.size(), length - packed.size())).fill(0, length - packed.size(), 0);

    ByteWriter h(area.span(blockOffset, BlockHeaderSize));
    h.u32(4, static_cast<std::uint32_t>(packed.size()));
    h.u32(8, length);
    h.u8(12, 1);
}

std::uint32_t BuildContainer(CFdu &doc, WorkArea &area, std::span<const SectionWriter> writers)
{
    if (writers.size() > MaxEntries)
        throw std::invalid_argument("a container holds at most 64 blocks");

    const std::size_t rootData = RootOffset + BlockHeaderSize;
    WriteBlockHeader(area, RootOffset, ContainerBlockId, 0);
    ByteWriter(area.span(rootData + TableOffset, EntrySize * MaxEntries)).fill(0, EntrySize * MaxEntries, 0xFF);

    std::uint64_t next = FirstSubBlock;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const std::size_t blockOffset = rootData + static_cast<std::size_t>(next);
        writers[i](doc, area, blockOffset);
        const std::uint32_t id = readHeader(area.span(blockOffset, BlockHeaderSize)).id;
        PackBlock(area, blockOffset);
        const std::uint64_t size = BlockHeaderSize + std::uint64_t{readHeader(area.span(blockOffset, BlockHeaderSize)).length};

        const std::uint64_t following = (next + size + 3) & ~std::uint64_t{3};
        // Offsets, sizes and the container length are u32 in the file.
        if (following > std::numeric_limits<std::uint32_t>::max())
            throw FduError("error");

        ByteWriter entry(area.span(rootData + TableOffset + EntrySize * i, 12));
        entry.u32(0, id);
        entry.u32(4, static_cast<std::uint32_t>(next));
        entry.u32(8, static_cast<std::uint32_t>(size));
        next = following;
    }

    const std::uint32_t length = static_cast<std::uint32_t>(next);
    ByteWriter(area.span(rootData, 2)).u16(0, static_cast<std::uint32_t>(writers.size()));
    ByteWriter(area.span(RootOffset, BlockHeaderSize)).u32(4, length);
    // The fill after the last block belongs to the container too.
    area.span(rootData, length);
    return length;
}

}  // namespace vantrel
