/*
 * Writes favourite groups, lock and skip as one short text and reads such text back.
 */
#include "listflags.h"

namespace vantrel
{

std::string formatListFlags(std::uint32_t favIdx, bool lock, bool skip)
{
    std::string flags;
    // Digits come out in ascending order, then L, then S: favIdx 0x5 with lock set gives "13L".
    // Bits from 8 up are left out.
    for (int g = 0; g < 8; ++g) {
        if (favIdx & (1u << g))
            flags += static_cast<char>('1' + g);
    }
    if (lock)
        flags += 'L';
    if (skip)
        flags += 'S';
    return flags;
}

std::optional<ListFlags> parseListFlags(std::string_view text)
{
    ListFlags flags;
    for (char c : text) {
        if (c >= '1' && c <= '8')
            flags.groups |= 1u << (c - '1');
        else if (c == 'L' || c == 'l')
            flags.lock = true;
        else if (c == 'S' || c == 's')
            flags.skip = true;
        else if (c != ' ')
            return std::nullopt;
    }
    return flags;
}

}  // namespace vantrel
