#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel
{

class TDM_7zi;

enum class DiffRecord : std::uint8_t
{
    Satellite
    , Transponder
    , Service
};

enum class DiffKind : std::uint8_t
{
    Added
    , Removed
    , Renamed
    , Moved
    , GroupsChanged
    , FlagsChanged
};

// One difference between two databases. Names are UTF-8.
struct DiffEntry
{
    DiffRecord record = DiffRecord::Service;
    DiffKind kind = DiffKind::Added;
    std::string key;  // position for a satellite, position, frequency, polarisation and ids for a transponder, the service key
    std::string name;  // the name in B (in A for a removed record)
    std::string oldName;  // Renamed
    std::int32_t code = 0;  // the record's Code in B (in A for a removed one)
    bool tv = true;  // services
    int oldNumber = 0;  // the service's N in A; 0 when added
    int newNumber = 0;  // the service's N in B; 0 when removed
    std::uint32_t oldGroups = 0, newGroups = 0;  // favourite group bits
    bool oldLock = false, oldSkip = false;  // FlagsChanged
    bool newLock = false, newSkip = false;
};

// What changed from a to b: satellites (by position) and transponders added
// or removed; services added, removed, renamed, moved, with other groups or
// flags. Services are paired by key and kind, the name deciding between
// services that share a key. A service counts as moved when its place
// relative to the other services of its kind changed, not when services
// added or removed before it only shifted its N.
std::vector<DiffEntry> diffDatabases(const TDM_7zi &a, const TDM_7zi &b);

std::string formatDiffText(const std::vector<DiffEntry> &diff);
std::string formatDiffJson(const std::vector<DiffEntry> &diff);

}  // namespace vantrel
