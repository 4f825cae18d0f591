#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recordstore.h"

namespace vantrel
{

// One record image outside the store (the pending buffer of an insert or
// edit, the working copy of a modification), with a header that marks it as
// not posted.
class RecordBuffer
{
public:
    explicit RecordBuffer(std::size_t recordSize)
        : m_bytes(RecordStore::headerSize + recordSize)
    {
        const std::uint32_t id = RecordStore::noId;
        std::memcpy(m_bytes.data(), &id, sizeof id);
    }
    std::byte *data() { return m_bytes.data() + RecordStore::headerSize; }
    const std::byte *data() const { return m_bytes.data() + RecordStore::headerSize; }
    void clear() { std::memset(data(), 0, m_bytes.size() - RecordStore::headerSize); }
    void copyFrom(const std::byte *record)
    {
        std::memcpy(data(), record, m_bytes.size() - RecordStore::headerSize);
    }

private:
    std::vector<std::byte> m_bytes;
};

}  // namespace vantrel
