#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servicekey.h"

namespace vantrel
{

class TDM_7zi;

enum class ListKind : std::uint8_t
{
    Any  // the list does not say (txt)
    , Tv
    , Radio
};

// One line of a reference list: where the service it names goes, and what
// the list says about it.
struct ListEntry
{
    int line = 0;  // 1-based line of the list (the stored position for a list taken from a file)
    int number = 0;  // the list's N
    ListKind kind = ListKind::Any;
    std::optional<ListKey> key;  // none: the line names its service by name only
    std::string name;  // Windows-1251, as the tables hold names
    bool hasFlags = false;
    std::uint32_t groups = 0;  // favourite group bits the list sets
    std::uint32_t groupBits = 0;  // the group bits the list can state at all
    bool lock = false;
    bool skip = false;
};

// Something about one line (0: the list as a whole) worth telling the user.
struct ListMessage
{
    int line = 0;
    std::string text;
};

struct ChannelList
{
    std::vector<ListEntry> entries;
    std::vector<ListMessage> messages;
};

// A text of a list, as a message quotes it: in double quotes, in UTF-8
// (from Windows-1251 where the list or the name is in it), control
// characters as '?', and cut after QuoteMax characters with "..." after it,
// so that a line of binary junk still makes a message one can read and
// that a terminal shows as it is.
inline constexpr std::size_t QuoteMax = 60;
std::string quoteForMessage(std::string_view text, bool cp1251);

// Reads a csv, txt or json reference list (told apart by the first line: csv
// lines start with a comma, a json export with '{'; jsonlist.h says how json
// is read). UTF-8 is expected; a UTF-8 byte order mark is skipped and text
// that is not UTF-8 is read as Windows-1251, each with a message. Lines that
// do not parse are left out with a message naming them.
ChannelList readChannelList(std::string_view text);

// The services of another database as a list: its order, keys, names,
// favourite groups (all sixteen), lock and skip flags.
ChannelList channelListOf(const TDM_7zi &db);

}  // namespace vantrel
