#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "block.h"

namespace vantrel
{

struct BlockHeader
{
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    std::uint32_t check = 0;
    std::uint8_t packed = 0;
};

// CRC-32/MPEG-2 (poly 0x04C11DB7, init 0xFFFFFFFF, not reflected, no final xor).
std::uint32_t BlockChecksum(std::span<const std::uint8_t> data);

// Accepts or rejects the block whose header starts at region[0]; region runs
// to the end of the data that hold the block, so nothing past it is read.
// depth is 0 for the root. Rejection is silent (false). Throws FduError("error")
// on a zlib error while unpacking, and lets reader errors through.
bool ParseBlock(CFdu &doc, std::span<const std::uint8_t> region, int depth = 0);

// Unpacks a packed block's data: a stored copy of the first `check` bytes the
// zlib stream gives, or none when packed is not 1, check exceeds 16 MiB, or the
// stream gives fewer than check bytes. Throws FduError("error") on any zlib error.
std::optional<std::vector<std::uint8_t>> UnpackBlock(const BlockHeader &header,
                                                     std::span<const std::uint8_t> packedData);

// Walks a ContainerBlock's table (depth as ParseBlock's); always true.
bool WalkContainer(CFdu &doc, const Block &block, int depth);

bool ReadVersionBlock(CFdu &doc, const Block &block);
bool ReadPreservedBlock(CFdu &doc, const Block &block);
void WriteVersionBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);
void WritePreservedBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);

// Packs the stored block at blockOffset in place with zlib level 9 and zeroes
// the bytes the packed data no longer use. Throws FduError("error") when zlib fails.
void PackBlock(WorkArea &area, std::size_t blockOffset);

// Lays the root ContainerBlock out at file offset 1024 with the writers in
// order; returns the container's length.
std::uint32_t BuildContainer(CFdu &doc, WorkArea &area, std::span<const SectionWriter> writers);

}  // namespace vantrel
