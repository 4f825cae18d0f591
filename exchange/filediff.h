#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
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

// One difference between two databases. Its texts are UTF-8 and belong to
// the FileDiff that holds the entry.
struct DiffEntry
{
    DiffRecord record = DiffRecord::Service;
    DiffKind kind = DiffKind::Added;
    std::string_view key;  // position for a satellite, position, frequency, polarisation and ids for a transponder, the service key
    std::string_view name;  // the name in B (in A for a removed record)
    std::string_view oldName;  // Renamed
    std::int32_t code = 0;  // the record's Code in B (in A for a removed one)
    bool tv = true;  // services
    int oldNumber = 0;  // the service's N in A; 0 when added
    int newNumber = 0;  // the service's N in B; 0 when removed
    std::uint32_t oldGroups = 0, newGroups = 0;  // favourite group bits
    bool oldLock = false, oldSkip = false;  // FlagsChanged
    bool newLock = false, newSkip = false;
};

// The differences between two databases and the texts they name. The
// texts sit in blocks of their own, so a service whose order, groups and
// flags all changed has its key and name written once for its three
// entries, and moving the whole keeps every entry's texts where they are.
class FileDiff
{
public:
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    const DiffEntry &operator[](std::size_t i) const { return m_entries[i]; }
    std::vector<DiffEntry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<DiffEntry>::const_iterator end() const { return m_entries.end(); }
    std::span<const DiffEntry> entries() const { return m_entries; }

    // For the comparison that fills it: room for entries, an entry, and a
    // text kept as long as this diff.
    void reserve(std::size_t count) { m_entries.reserve(count); }
    DiffEntry &add(const DiffEntry &entry) { return m_entries.emplace_back(entry); }
    std::string_view keep(std::string_view text);
    std::string_view keepAsUtf8(std::string_view cp1251);  // Windows-1251 text, kept as UTF-8

private:
    char *room(std::size_t size);

    std::unique_ptr<std::pmr::monotonic_buffer_resource> m_texts;
    std::vector<DiffEntry> m_entries;
};

// What changed from a to b: satellites (by position) and transponders added
// or removed; services added, removed, renamed, moved, with other groups or
// flags. Services are paired by key and kind, the name deciding between
// services that share a key. A service counts as moved when its place
// relative to the other services of its kind changed, not when services
// added or removed before it only shifted its N.
FileDiff diffDatabases(const TDM_7zi &a, const TDM_7zi &b);

// One line for each difference, control characters of names as '?'.
std::string formatDiffText(std::span<const DiffEntry> diff);
std::string formatDiffJson(std::span<const DiffEntry> diff);

}  // namespace vantrel
