#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "servicekey.h"

namespace vantrel
{

class TDM_7zi;

// How the copies of one service were told apart from different services.
enum class DuplicateKind
{
    SameTransponder  // one service id twice on one transponder: a scan stored it again
    , SameNameAndKey  // the same name and key on transponders stored twice
};

// One service stored more than once. Services of one kind only (TV or
// radio): a TV and a radio service are never copies of each other.
struct DuplicateSet
{
    DuplicateKind kind = DuplicateKind::SameTransponder;
    ServiceKey key;
    bool tv = true;
    // Service Codes in stored order; the first is the one kept.
    std::vector<std::int32_t> codes;
    // Their places among the services of their kind (the N a list shows), in the same order.
    std::vector<int> numbers;
};

// Every set of copies among the services with a transponder, in the stored
// order of each set's first service. A service is in one set at most: sets
// that share a service are one set.
std::vector<DuplicateSet> findDuplicates(const TDM_7zi &db);

struct DedupeSummary
{
    int sets = 0;
    int removed = 0;  // services
    int favouritesMoved = 0;  // entries that now name the kept service
    int favouritesDropped = 0;  // entries of groups the kept service was already in
    int timersMoved = 0;  // timers that now name the kept service
};

// Keeps the first service of each set and deletes the others. What the
// user had on a deleted copy goes to the one kept: its place in a favourite
// group the kept one is not in, and the timers naming it. Services named in
// no set, and sets whose first service is gone, are left alone.
DedupeSummary removeDuplicates(TDM_7zi &db, const std::vector<DuplicateSet> &sets);

// "TV 12, 57: 1-1019-10301 twice on one transponder" and the like, one
// line without its newline; names are the records' own (Windows-1251).
std::string describeDuplicateSet(const DuplicateSet &set);
std::string formatDedupeSummary(const DedupeSummary &summary);

}  // namespace vantrel
