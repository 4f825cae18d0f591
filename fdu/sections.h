#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "block.h"

namespace vantrel
{

// The most records a reader takes of a block; it reads no further even when
// the block's record count says more.
inline constexpr std::uint32_t SatellitesRead = 250;
inline constexpr std::uint32_t LnbsRead = 67;
inline constexpr std::uint32_t TransponderSlotsRead = 8000;

// Section readers and writers of the FDU format, one pair per block kind.
bool ReadNameBlock(CFdu &doc, const Block &block);
// Appends the names of a service-name block's data to names, as
// ReadNameBlock reads them; needs nothing else of the document.
void DecodeServiceNames(std::span<const std::uint8_t> data, NameList &names);
void WriteServiceNameBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);
void WriteNetworkNameBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);

bool ReadSatelliteBlock(CFdu &doc, const Block &block);
void WriteSatelliteBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);
bool ReadLnbBlock(CFdu &doc, const Block &block);
void WriteLnbBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);

bool ReadTransponderBlock(CFdu &doc, const Block &block);
void WriteTransponderBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);

bool ReadServiceBlock(CFdu &doc, const Block &block);
void WriteTvServiceBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);
void WriteRadioServiceBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);
std::string_view CaSystemName(std::uint32_t caSystemId);
// Whether a stored service name holds nothing but characters of code 32 or
// less; the load names such a service "SVC_" and its SvcId.
bool BlankServiceName(std::string_view name);

bool ReadFavGroupBlock(CFdu &doc, const Block &block);
void WriteFavGroupBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);

bool ReadTimerBlock(CFdu &doc, const Block &block);
void WriteTimerBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset);

}  // namespace vantrel
