#include "recordstore.h"

#include <algorithm>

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

void RecordStore::addChunk()
{
    m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(m_slotSize << m_shift));
    const ChunkStart start{reinterpret_cast<std::uintptr_t>(m_chunks.back().get()),
                           static_cast<std::uint32_t>(m_chunks.size() - 1)};
    m_byAddress.insert(std::upper_bound(m_byAddress.begin(), m_byAddress.end(), start,
                                        [](const ChunkStart &a, const ChunkStart &b) { return a.address < b.address; }),
                       start);
}

std::uint32_t RecordStore::find(const std::byte *data) const
{
    // Compared as integers: ordering pointers into different allocations
    // with < is unspecified.
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    auto it = std::upper_bound(m_byAddress.begin(), m_byAddress.end(), address,
                               [](std::uintptr_t a, const ChunkStart &c) { return a < c.address; });
    if (it == m_byAddress.begin())
        return noId;
    --it;
    const std::uintptr_t offset = address - it->address;
    if (offset < headerSize || offset >= (m_slotSize << m_shift))
        return noId;
    if ((offset - headerSize) % m_slotSize != 0)
        return noId;
    const auto id = static_cast<std::uint32_t>((std::uintptr_t{it->chunk} << m_shift)
                                               | ((offset - headerSize) / m_slotSize));
    return id < m_next ? id : noId;
}

}  // namespace vantrel
