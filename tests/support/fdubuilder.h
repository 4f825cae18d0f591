#pragma once

// Builds small FDU images for tests, independently of the code under test:
// its own bitwise CRC, zlib called directly, byte layouts written out by hand.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace fdutest
{

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t LeadIn = 1024;
inline constexpr std::size_t HeaderSize = 16;
inline constexpr std::size_t EntrySize = 92;
inline constexpr std::size_t TableStart = 8;
inline constexpr std::size_t FirstSubBlock = 5896;

inline void putU16(Bytes &b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, 0);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putU32(Bytes &b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4, 0);
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t getU16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8);
}

inline std::uint32_t getU32(std::span<const std::uint8_t> b, std::size_t at)
{
    return getU16(b, at) | (getU16(b, at + 2) << 16);
}

// Deterministic bytes that deflate poorly (xorshift), for packing tests.
inline Bytes noise(std::size_t n, std::uint32_t seed)
{
    Bytes b(n);
    std::uint32_t x = seed * 2654435761U + 1;
    for (auto &v : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

inline Bytes bytesOf(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// CRC-32/MPEG-2 bit by bit, as a reference for the table-driven one.
inline std::uint32_t referenceCrc(std::span<const std::uint8_t> data)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::uint8_t byte : data) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
    }
    return crc;
}

inline Bytes zlibPack(std::span<const std::uint8_t> data, int level = 9)
{
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    Bytes out(n);
    if (compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(n);
    return out;
}

// A zlib stream that needs a preset dictionary to inflate.
inline Bytes zlibPackWithDictionary(std::span<const std::uint8_t> data, std::string_view dictionary)
{
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    Bytes dict = bytesOf(dictionary);
    deflateSetDictionary(&z, dict.data(), static_cast<uInt>(dict.size()));
    Bytes in(data.begin(), data.end());
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())) + 16);
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

// Inflates a whole zlib stream; throws when it is not one.
inline Bytes zlibUnpack(std::span<const std::uint8_t> packed, std::size_t expected)
{
    Bytes out(expected);
    uLongf n = static_cast<uLongf>(expected);
    uLong used = static_cast<uLong>(packed.size());
    if (uncompress2(out.data(), &n, packed.data(), &used) != Z_OK)
        throw std::runtime_error("uncompress2 failed");
    out.resize(n);
    return out;
}

// A block with full control over every header field.
inline Bytes rawBlock(std::uint32_t id, std::uint32_t length, std::uint32_t check, std::uint8_t packed,
                      std::span<const std::uint8_t> data)
{
    Bytes b(HeaderSize, 0);
    putU32(b, 0, id);
    putU32(b, 4, length);
    putU32(b, 8, check);
    b[12] = packed;
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline Bytes storedBlock(std::uint32_t id, std::span<const std::uint8_t> data)
{
    return rawBlock(id, static_cast<std::uint32_t>(data.size()), 0, 0, data);
}

inline Bytes checkedBlock(std::uint32_t id, std::span<const std::uint8_t> data)
{
    return rawBlock(id, static_cast<std::uint32_t>(data.size()), referenceCrc(data), 0, data);
}

// Packed with zlib; check defaults to the unpacked length.
inline Bytes packedBlock(std::uint32_t id, std::span<const std::uint8_t> data,
                         std::optional<std::uint32_t> check = std::nullopt)
{
    const Bytes packed = zlibPack(data);
    return rawBlock(id, static_cast<std::uint32_t>(packed.size()), check.value_or(static_cast<std::uint32_t>(data.size())),
                    1, packed);
}

inline Bytes versionBlock(std::string_view text)
{
    return storedBlock(0xFD020100, bytesOf(text));
}

// PreservedBlock data: size field, 14 zero bytes, payload, 3 zero bytes.
inline Bytes preservedData(std::span<const std::uint8_t> payload, std::uint32_t sizeField = 1836)
{
    Bytes d(16, 0);
    putU16(d, 0, sizeField);
    d.insert(d.end(), payload.begin(), payload.end());
    d.resize(d.size() + 3, 0);
    return d;
}

// A record section: u16 record count, 14 zero bytes, then the records.
inline Bytes recordSection(std::uint32_t count, std::span<const std::uint8_t> records)
{
    Bytes d(16, 0);
    putU16(d, 0, count);
    d.insert(d.end(), records.begin(), records.end());
    return d;
}

// A ContainerBlock's data: the block table with free entries (0xFF), sub-blocks
// from data offset 5896 at multiples of 4. Entries can be edited afterwards to
// forge tables.
class ContainerBuilder
{
public:
    ContainerBuilder()
        : m_data(FirstSubBlock, 0xFF)
    {
        for (std::size_t i = 0; i < TableStart; ++i)
            m_data[i] = 0;
    }

    // Places block after the others and points the next entry at it; returns
    // the entry's index.
    int add(std::span<const std::uint8_t> block)
    {
        const int index = m_entries++;
        const std::uint32_t offset = place(block);
        const std::size_t e = entryAt(index);
        putU32(m_data, e, getU32(block, 0));
        putU32(m_data, e + 4, offset);
        putU32(m_data, e + 8, static_cast<std::uint32_t>(block.size()));
        setCount(static_cast<std::uint32_t>(m_entries));
        return index;
    }

    // Uses the next entry as a free one (92 bytes of 0xFF).
    int addFree()
    {
        const int index = m_entries++;
        setCount(static_cast<std::uint32_t>(m_entries));
        return index;
    }

    // Appends bytes without an entry, at a multiple of 4; returns their offset.
    std::uint32_t place(std::span<const std::uint8_t> bytes)
    {
        while (m_data.size() % 4 != 0)
            m_data.push_back(0);
        const auto offset = static_cast<std::uint32_t>(m_data.size());
        m_data.insert(m_data.end(), bytes.begin(), bytes.end());
        return offset;
    }

    void setCount(std::uint32_t count) { putU16(m_data, 0, count); }
    void setOffset(int index, std::uint32_t offset) { putU32(m_data, entryAt(index) + 4, offset); }
    std::uint32_t offsetOf(int index) const { return getU32(m_data, entryAt(index) + 4); }

    const Bytes &data() const { return m_data; }
    Bytes block() const { return storedBlock(0xFD010000, m_data); }

private:
    static std::size_t entryAt(int index) { return TableStart + EntrySize * static_cast<std::size_t>(index); }

    Bytes m_data;
    int m_entries = 0;
};

// A whole file: zero lead-in, the root block, then zero bytes up to minSize.
inline Bytes fduFile(std::span<const std::uint8_t> root, std::size_t minSize = 0)
{
    Bytes f(LeadIn, 0);
    f.insert(f.end(), root.begin(), root.end());
    if (f.size() < minSize)
        f.resize(minSize, 0);
    return f;
}

// A fresh directory under the system's temporary folder, removed with its
// contents when the test ends.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void writeFile(const std::string &path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fdutest
