#pragma once

#include <string>
#include <vector>

#include "channellist.h"

namespace vantrel
{

class CFdu;
class TDM_7zi;

struct ApplySummary
{
    int byKey = 0;  // the full key
    int byKeyWithoutPosition = 0;  // onid-tsid-sid alone
    int byName = 0;  // a name no other service of the file has
    int unmatchedInFile = 0;  // services of the file no line names
    int notFound = 0;  // list lines naming no service of the file, or several by name alone
    int repeated = 0;  // list lines naming a service an earlier line named
    bool changed = false;  // the order or a flag differs from what the file had
    std::vector<ListMessage> messages;  // the list's own, then one per line not applied
};

// Puts the services the list names in the list's order (TV and radio each
// by the list's N), the others after them in their own order, and gives
// them the list's favourite groups, lock and skip flags where it states
// them. A line is matched by the full key, then by the key without the
// satellite part, then by a name only one service of the file carries;
// where services share a key the name decides. Nothing is deleted. With
// dryRun the tables are left as they are and only the summary is made.
ApplySummary applyChannelList(TDM_7zi &db, CFdu &doc, const ChannelList &list, bool dryRun = false);

// The summary as lines for the user, messages last, each prefixed with source.
std::string formatApplySummary(const ApplySummary &summary, const std::string &source);

}  // namespace vantrel
