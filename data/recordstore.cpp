#include "recordstore.h"

namespace vantrel
{

namespace
{

// Chunks of about 64 KiB: big enough that allocation is rare, small enough
// that an almost empty table (a value list) costs little.
constexpr std::size_t chunkBytes = 64 * 1024;

}  // namespace

RecordStore::RecordStore(std::size_t recordSize)
    : m_slotSize(headerSize + ((recordSize + 7) & ~std::size_t{7}))
    , m_shift(2)
{
    while (m_shift < 16 && (std::size_t{2} << m_shift) * m_slotSize <= chunkBytes)
        ++m_shift;
    m_mask = (std::uint32_t{1} << m_shift) - 1;
}

std::uint32_t RecordStore::allocate()
{
    const std::uint32_t id = m_next;
    if ((id >> m_shift) == m_chunks.size())
        m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(m_slotSize << m_shift));
    ++m_next;
    std::memcpy(data(id) - headerSize, &id, sizeof id);
    return id;
}

}  // namespace vantrel
