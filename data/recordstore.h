#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vantrel
{

// Memory for the posted records of one table: fixed-size slots in chunks
// that never move, so a record's address stays valid while it exists and a
// scan in stored order walks memory mostly forward. Every slot starts with a
// small header holding the slot's id, which lets a bare data pointer be
// mapped back to the table's bookkeeping. Slots of deleted records are only
// reused after clear(), so stale views never alias a newer record while the
// table stays open.
class RecordStore
{
public:
    static constexpr std::size_t headerSize = 8;
    static constexpr std::uint32_t noId = 0xFFFFFFFFu;

    explicit RecordStore(std::size_t recordSize);

    // A new slot (contents undefined); the caller fills the whole record.
    std::uint32_t allocate()
    {
        const std::uint32_t id = m_next;
        if ((id >> m_shift) == m_chunks.size())
            addChunk();
        ++m_next;
        std::memcpy(data(id) - headerSize, &id, sizeof id);
        return id;
    }
    std::byte *data(std::uint32_t id) const
    {
        return m_chunks[id >> m_shift].get() + (id & m_mask) * m_slotSize + headerSize;
    }
    std::uint32_t slotCount() const { return m_next; }
    // Forgets every record; the chunks are kept for the next fill.
    void clear() { m_next = 0; }

    // Only for the data address of a slot of this store: reads its header.
    static std::uint32_t idOf(const std::byte *data)
    {
        std::uint32_t id;
        std::memcpy(&id, data - headerSize, sizeof id);
        return id;
    }

    // The id of the allocated slot whose record starts at data; noId for any
    // other address (a copy, a buffer, a record of another store, an address
    // inside a record, a slot given up by clear()). Touches nothing at data,
    // so it is safe for pointers of unknown origin.
    std::uint32_t find(const std::byte *data) const;

private:
    void addChunk();

    struct ChunkStart
    {
        std::uintptr_t address;
        std::uint32_t chunk;
    };

    std::size_t m_slotSize;
    unsigned m_shift;
    std::uint32_t m_mask;
    std::uint32_t m_next = 0;
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    std::vector<ChunkStart> m_byAddress;  // the chunks in address order, for find()
};

}  // namespace vantrel
