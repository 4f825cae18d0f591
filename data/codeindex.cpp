#include "codeindex.h"

#include <algorithm>
#include <utility>

namespace vantrel
{

namespace
{

constexpr unsigned initialBits = 4;
// The dense array may reach this many entries per record, and this many in
// any case, so a few far-off Codes cannot make it large.
constexpr std::size_t denseEntriesPerRecord = 4;
constexpr std::size_t denseFloor = 1024;

}  // namespace

CodeIndex::CodeIndex()
{
    clear();
}

void CodeIndex::clear()
{
    // A table is emptied to be filled again (a file loaded over the last
    // one), so the arrays keep their size instead of growing step by step
    // through every doubling again.
    std::fill(m_dense.begin(), m_dense.end(), emptyId);
    m_denseCount = 0;
    if (m_entries.empty()) {
        m_entries.assign(std::size_t{1} << initialBits, Entry{});
        m_mask = m_entries.size() - 1;
        m_hashShift = 64 - initialBits;
    } else {
        std::fill(m_entries.begin(), m_entries.end(), Entry{});
    }
    m_count = 0;
}

bool CodeIndex::reachDense(std::int32_t code)
{
    if (code < 0)
        return false;
    const auto wanted = static_cast<std::size_t>(code) + 1;
    const std::size_t limit = std::max(denseFloor, denseEntriesPerRecord * (m_denseCount + m_count + 1));
    if (wanted > limit)
        return false;
    m_dense.resize(std::min(limit, std::max(wanted, 2 * m_dense.size())), emptyId);
    return true;
}

void CodeIndex::insertElsewhere(std::int32_t code, std::uint32_t id)
{
    if (!inDense(code) && reachDense(code)) {
        std::uint32_t &slot = m_dense[static_cast<std::size_t>(code)];
        if (slot == emptyId) {
            slot = id;
            ++m_denseCount;
            return;
        }
    }
    insertHashed(code, id);
}

void CodeIndex::insertHashed(std::int32_t code, std::uint32_t id)
{
    // Kept at most half full so probe runs stay short.
    if ((m_count + 1) * 2 > m_entries.size())
        grow();
    std::size_t i = home(code);
    while (m_entries[i].id != emptyId)
        i = (i + 1) & m_mask;
    m_entries[i] = Entry{code, id};
    ++m_count;
}

void CodeIndex::erase(std::int32_t code, std::uint32_t id)
{
    if (inDense(code) && m_dense[static_cast<std::size_t>(code)] == id) {
        // Another record of the code may stay in the hash part; lookups
        // look there as well, so it need not move here.
        m_dense[static_cast<std::size_t>(code)] = emptyId;
        --m_denseCount;
        return;
    }
    std::size_t i = home(code);
    for (;; i = (i + 1) & m_mask) {
        if (m_entries[i].id == emptyId)
            return;
        if (m_entries[i].code == code && m_entries[i].id == id)
            break;
    }
    // Backward-shift deletion: pull later entries of the probe run into the
    // hole so that no tombstones accumulate.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & m_mask; m_entries[j].id != emptyId; j = (j + 1) & m_mask) {
        const std::size_t want = home(m_entries[j].code);
        const bool between = hole <= j ? (want > hole && want <= j) : (want > hole || want <= j);
        if (!between) {
            m_entries[hole] = m_entries[j];
            hole = j;
        }
    }
    m_entries[hole] = Entry{};
    --m_count;
}

void CodeIndex::grow()
{
    std::vector<Entry> old(m_entries.size() * 2, Entry{});
    std::swap(old, m_entries);
    m_mask = m_entries.size() - 1;
    --m_hashShift;
    m_count = 0;
    for (const Entry &e : old) {
        if (e.id != emptyId)
            insertHashed(e.code, e.id);
    }
}

}  // namespace vantrel
