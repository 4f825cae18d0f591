#include <array>
#include <cstdint>
#include <span>

#include "container.h"

namespace vantrel
{

namespace
{

constexpr std::uint32_t CrcPolynomial = 0x04C11DB7;

// T[i] is the remainder of i << 24, most significant bit first; built at
// compile time so the table costs nothing at run time.
constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000U) ? (r << 1) ^ CrcPolynomial : r << 1;
        table[i] = r;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> CrcTable = makeCrcTable();

static_assert(CrcTable[1] == 0x04C11DB7 && CrcTable[2] == 0x09823B6E);

}  // namespace

std::uint32_t BlockChecksum(std::span<const std::uint8_t> data)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::uint8_t b : data)
        crc = CrcTable[((crc >> 24) ^ b) & 0xFFU] ^ (crc << 8);
    return crc;
}

}  // namespace vantrel
