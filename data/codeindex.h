#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel
{

// Index from a record's Code to its slot id. Several records may share a
// Code (tables without a unique index); callers choose among the matches.
//
// Codes are mostly small and dense (given out in order from 0, or slot
// numbers of a file), so the first record of each such Code sits in an array
// indexed by the Code itself: filling a table in Code order then walks that
// array forward instead of landing on a random cache line and page for every
// record. Everything else (negative or far-off Codes, a second record of a
// Code) goes to a hash part, open addressing with linear probing over one
// flat array, which stays empty in the usual case.
class CodeIndex
{
public:
    CodeIndex();

    void insert(std::int32_t code, std::uint32_t id)
    {
        // The usual case, a table filled in Code order, stays inline.
        if (inDense(code)) {
            std::uint32_t &slot = m_dense[static_cast<std::size_t>(code)];
            if (slot == emptyId) {
                slot = id;
                ++m_denseCount;
                return;
            }
        }
        insertElsewhere(code, id);
    }
    void erase(std::int32_t code, std::uint32_t id);
    // Forgets every entry; both arrays keep their size for the next fill.
    void clear();

    // Calls fn(id) for every record holding the code; stops early when fn
    // returns false.
    template <typename Fn>
    void forEach(std::int32_t code, Fn &&fn) const
    {
        if (inDense(code)) {
            const std::uint32_t id = m_dense[static_cast<std::size_t>(code)];
            if (id != emptyId && !fn(id))
                return;
        }
        if (m_count == 0)
            return;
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

    bool inDense(std::int32_t code) const
    {
        return code >= 0 && static_cast<std::size_t>(code) < m_dense.size();
    }
    // Makes the dense array reach code when that keeps it within a few
    // entries per record; false when the code is too far off.
    bool reachDense(std::int32_t code);

    std::size_t home(std::int32_t code) const
    {
        // Fibonacci hashing spreads the Codes that land here.
        const std::uint64_t h
            = static_cast<std::uint64_t>(static_cast<std::uint32_t>(code)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> m_hashShift);
    }
    // insert() of a Code the dense array does not reach yet, or whose entry there is taken.
    void insertElsewhere(std::int32_t code, std::uint32_t id);
    void insertHashed(std::int32_t code, std::uint32_t id);
    void grow();

    std::vector<std::uint32_t> m_dense;  // by Code: the id of a record holding it, or emptyId
    std::size_t m_denseCount = 0;
    std::vector<Entry> m_entries;
    std::size_t m_mask = 0;
    unsigned m_hashShift = 0;
    std::size_t m_count = 0;  // entries of the hash part
};

}  // namespace vantrel
