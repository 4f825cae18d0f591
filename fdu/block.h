#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantrel
{

class CFdu;
class NameList;
class WorkArea;

// Block identifiers, compared as whole 32-bit values.
inline constexpr std::uint32_t ContainerBlockId = 0xFD010000;
inline constexpr std::uint32_t VersionBlockId = 0xFD020100;
inline constexpr std::uint32_t TvServiceBlockId = 0xFD030100;
inline constexpr std::uint32_t RadioServiceBlockId = 0xFD030101;
inline constexpr std::uint32_t SatelliteBlockId = 0xFD030200;
inline constexpr std::uint32_t TransponderBlockId = 0xFD030300;
inline constexpr std::uint32_t TransponderBlockId1 = 0xFD030301;
inline constexpr std::uint32_t TransponderBlockId2 = 0xFD030302;
inline constexpr std::uint32_t LnbBlockId = 0xFD030400;
inline constexpr std::uint32_t FavGroupBlockId = 0xFD030500;
inline constexpr std::uint32_t ServiceNameBlockId = 0xFD040000;
inline constexpr std::uint32_t NetworkNameBlockId = 0xFD040001;
inline constexpr std::uint32_t PreservedBlockId = 0xFD050100;
inline constexpr std::uint32_t TimerBlockId = 0xFD050200;

inline constexpr std::size_t BlockHeaderSize = 16;

// An accepted, stored block as a section reader sees it: its identifier and
// its `length` data bytes (the header is not part of data).
struct Block
{
    std::uint32_t id = 0;
    std::span<const std::uint8_t> data;
    // For a service-name block, its names when they were decoded ahead of
    // reading (DecodeServiceNames of data); null otherwise.
    const NameList *serviceNames = nullptr;
};

// A section reader: true when it read the block.
using SectionReader = bool (*)(CFdu &, const Block &);

// A section writer: builds its block stored (id, length, check 0, packed 0,
// data) at blockOffset of the work area, growing the area when needed.
using SectionWriter = void (*)(CFdu &, WorkArea &, std::size_t blockOffset);

// Writes a stored block header at blockOffset (check 0, packed 0, reserved zero).
void WriteBlockHeader(WorkArea &area, std::size_t blockOffset, std::uint32_t id, std::uint32_t length);

}  // namespace vantrel
