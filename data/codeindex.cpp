#include "codeindex.h"

#include <algorithm>
#include <utility>

namespace vantrel
{

namespace
{

constexpr unsigned initialBits = 4;

}  // namespace

CodeIndex::CodeIndex()
{
    clear();
}

void CodeIndex::clear()
{
    // A table is emptied to be filled again (a file loaded over the last
    // one), so the array keeps its size instead of growing step by step
    // through every doubling again.
    if (m_entries.empty()) {
        m_entries.assign(std::size_t{1} << initialBits, Entry{});
        m_mask = m_entries.size() - 1;
        m_hashShift = 64 - initialBits;
    } else {
        std::fill(m_entries.begin(), m_entries.end(), Entry{});
    }
    m_count = 0;
}

void CodeIndex::insert(std::int32_t code, std::uint32_t id)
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
            insert(e.code, e.id);
    }
}

}  // namespace vantrel
