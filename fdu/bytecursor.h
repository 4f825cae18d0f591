#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vantrel
{

// Little-endian reads from a byte range. Every read is bounds-checked; a read
// past the end yields 0 and sets a sticky failure flag, so a caller tests ok()
// once after a run of reads.
class ByteReader
{
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    std::size_t size() const { return m_bytes.size(); }
    bool ok() const { return m_ok; }
    std::span<const std::uint8_t> bytes() const { return m_bytes; }

    // True when n bytes from offset lie inside the range (overflow-safe).
    bool has(std::size_t offset, std::size_t n) const
    {
        return offset <= m_bytes.size() && n <= m_bytes.size() - offset;
    }

    std::uint8_t u8(std::size_t offset)
    {
        if (!has(offset, 1))
            return fail<std::uint8_t>();
        return m_bytes[offset];
    }
    std::uint16_t u16(std::size_t offset)
    {
        if (!has(offset, 2))
            return fail<std::uint16_t>();
        return static_cast<std::uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset)
    {
        if (!has(offset, 4))
            return fail<std::uint32_t>();
        return static_cast<std::uint32_t>(m_bytes[offset]) | (static_cast<std::uint32_t>(m_bytes[offset + 1]) << 8)
            | (static_cast<std::uint32_t>(m_bytes[offset + 2]) << 16)
            | (static_cast<std::uint32_t>(m_bytes[offset + 3]) << 24);
    }
    std::int16_t s16(std::size_t offset) { return static_cast<std::int16_t>(u16(offset)); }

    // The n bytes at offset, or an empty span (and failure) when out of range.
    std::span<const std::uint8_t> slice(std::size_t offset, std::size_t n)
    {
        if (!has(offset, n))
            return fail<std::span<const std::uint8_t>>();
        return m_bytes.subspan(offset, n);
    }
    // The bytes from offset to the end (empty when offset is past the end; no failure).
    std::span<const std::uint8_t> tail(std::size_t offset) const
    {
        return offset >= m_bytes.size() ? std::span<const std::uint8_t>() : m_bytes.subspan(offset);
    }

private:
    template <typename T>
    T fail()
    {
        m_ok = false;
        return T{};
    }

    std::span<const std::uint8_t> m_bytes;
    bool m_ok = true;
};

// Little-endian writes into a byte range that the caller sized; a write past
// the end writes nothing and sets a sticky failure flag.
class ByteWriter
{
public:
    explicit ByteWriter(std::span<std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    bool ok() const { return m_ok; }
    std::span<std::uint8_t> bytes() const { return m_bytes; }

    void u8(std::size_t offset, std::uint32_t v)
    {
        if (has(offset, 1))
            m_bytes[offset] = static_cast<std::uint8_t>(v);
    }
    void u16(std::size_t offset, std::uint32_t v)
    {
        if (has(offset, 2)) {
            m_bytes[offset] = static_cast<std::uint8_t>(v);
            m_bytes[offset + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    void u32(std::size_t offset, std::uint32_t v)
    {
        if (has(offset, 4)) {
            for (int i = 0; i < 4; ++i)
                m_bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    void put(std::size_t offset, std::span<const std::uint8_t> src)
    {
        if (has(offset, src.size()) && !src.empty())
            std::memcpy(m_bytes.data() + offset, src.data(), src.size());
    }
    void fill(std::size_t offset, std::size_t n, std::uint8_t v)
    {
        if (has(offset, n) && n != 0)
            std::memset(m_bytes.data() + offset, v, n);
    }

private:
    bool has(std::size_t offset, std::size_t n)
    {
        if (offset <= m_bytes.size() && n <= m_bytes.size() - offset)
            return true;
        m_ok = false;
        return false;
    }

    std::span<std::uint8_t> m_bytes;
    bool m_ok = true;
};

}  // namespace vantrel
