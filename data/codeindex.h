#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel
{

// Hash index from a record's Code to its slot id. Open addressing with
// linear probing over one flat array: no allocation per record, and a lookup
// touches one or two cache lines. Several records may share a Code (tables
// without a unique index); callers choose among the matches.
class CodeIndex
{
public:
    CodeIndex();

    void insert(std::int32_t code, std::uint32_t id);
    void erase(std::int32_t code, std::uint32_t id);
    void clear();

    // Starts bringing the entries of the code into the cache: an insert
    // that is announced early does not wait for memory.
    void prefetch(std::int32_t code) const { __builtin_prefetch(m_entries.data() + home(code)); }

    // Calls fn(id) for every record holding the code; stops early when fn
    // returns false.
    template <typename Fn>
    void forEach(std::int32_t code, Fn &&fn) const
    {
        for (std::size_t i = home(code);; i = (i + 1) & m_mask) {
            const Entry &e = m_entries[i];
            if (e.id == emptyId)
                return;
            if (e.code == code && !fn(e.id))
                return;
        }
    }

private:
    static constexpr std::uint32_t emptyId = 0xFFFFFFFFu;
    struct Entry
    {
        std::int32_t code = 0;
        std::uint32_t id = emptyId;
    };

    std::size_t home(std::int32_t code) const
    {
        // Codes come in runs (a table fills in Code order), and a lookup
        // that misses the cache costs more than the rest of an insert. So
        // runs of eight consecutive Codes take eight neighbouring entries,
        // one cache line, and Fibonacci hashing spreads the runs over the
        // array, which keeps strided Codes apart as well.
        const auto c = static_cast<std::uint32_t>(code);
        const std::uint64_t h = static_cast<std::uint64_t>(c >> runBits) * 0x9E3779B97F4A7C15ull;
        return (static_cast<std::size_t>(h >> (m_hashShift + runBits)) << runBits) | (c & runMask);
    }
    static constexpr unsigned runBits = 3;
    static constexpr std::uint32_t runMask = (1u << runBits) - 1;
    void grow();

    std::vector<Entry> m_entries;
    std::size_t m_mask = 0;
    unsigned m_hashShift = 0;
    std::size_t m_count = 0;
};

}  // namespace vantrel
