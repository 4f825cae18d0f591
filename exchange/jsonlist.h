#pragma once

#include <string_view>

#include "channellist.h"

namespace vantrel
{

// Whether text (after a UTF-8 byte order mark, which the caller has taken
// off, and white space) is a json list: it starts with '{', as no csv or
// txt line does.
bool looksLikeJsonList(std::string_view text);

// Reads a json list as the json export writes it, UTF-8:
//   {"groups": [...], "services": [{"kind": "tv"|"radio", "N": 1,
//    "key": "S13.0E-318-12400-3401", "favouriteGroups": [0, 3],
//    "service": {"Name": "...", "IsLock": false, "IsSkip": true, ...}, ...}, ...]}
// Each element of "services" becomes an entry whose line is the line its
// '{' stands on. "N" is required; without "key" (or with null or "") the
// service is named by name alone; "kind" other than "tv" or "radio" is told
// and leaves TV or radio unknown, as an unknown csv source does. The flags
// are the sixteen favourite groups, IsLock and IsSkip: all three or none,
// else the service keeps its own. Members the export writes besides these
// (the group names, the other fields, transponder and satellite) are not
// read. A service with a bad member is left out with a message; json that
// breaks off or goes wrong keeps the services read before the fault and
// names its line. Entries and messages are added to list.
void readJsonList(std::string_view text, ChannelList &list);

}  // namespace vantrel
