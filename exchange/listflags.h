#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel
{

// The flags column of a csv list: "1" to "8" for favourite groups 0 to 7,
// "L" locked, "S" skipped. Groups 8 to 15 have no letter there.
inline constexpr std::uint32_t ListFlagGroups = 0xFFu;

std::string formatListFlags(std::uint32_t favIdx, bool lock, bool skip);

struct ListFlags
{
    std::uint32_t groups = 0;  // bits 0 to 7
    bool lock = false;
    bool skip = false;
};
// nullopt when a character is none of the above.
std::optional<ListFlags> parseListFlags(std::string_view text);

}  // namespace vantrel
