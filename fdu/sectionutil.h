#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "block.h"
#include "bytecursor.h"
#include "table.h"
#include "workarea.h"

namespace vantrel
{

// The rows of a table's view, in the order the table presents them. Writers
// walk this snapshot rather than the cursor, so renumbering N in a table
// sorted on N cannot skip or repeat a record.
inline std::vector<RecordView> viewRows(const Table &table)
{
    std::vector<RecordView> rows;
    const int n = table.recordCount();
    rows.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        rows.push_back(table.row(r));
    return rows;
}

// Sets integer fields of a posted record without moving the cursor, in one
// change of the record (none when every field already holds its value).
inline void setRecordInts(Table &table, RecordView record,
                          std::initializer_list<std::pair<int, std::int32_t>> values)
{
    bool changed = false;
    for (const auto &[field, value] : values)
        changed = changed || record.asInt(field) != value;
    if (!changed)
        return;
    table.modifyRecord(record, [values](Table::Editor &e) {
        for (const auto &[field, value] : values)
            e.setInt(field, value);
    });
}

// One fixed-size record of a record section, copied out whole so that its
// fields are read without a bounds check each. Bytes past the end of the
// data read as 0, as ByteReader's reads do.
template <std::size_t Size>
class RecordBytes
{
public:
    RecordBytes(std::span<const std::uint8_t> data, std::size_t at)
    {
        // A whole record, the usual case, is a copy of known size.
        if (at <= data.size() && data.size() - at >= Size) {
            std::memcpy(m_bytes.data(), data.data() + at, Size);
            return;
        }
        m_bytes.fill(0);
        if (at < data.size())
            std::memcpy(m_bytes.data(), data.data() + at, data.size() - at);
    }

    std::uint8_t u8(std::size_t offset) const { return m_bytes[offset]; }
    std::uint16_t u16(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(u16(offset)) | (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
    }

private:
    std::array<std::uint8_t, Size> m_bytes;
};

// Bit fields of a record: a table value cut to the width of its bits.
inline std::uint32_t packBit(bool b, int shift)
{
    return static_cast<std::uint32_t>(b ? 1 : 0) << shift;
}
inline std::uint32_t packBits(std::int32_t v, std::uint32_t mask, int shift)
{
    return (static_cast<std::uint32_t>(v) & mask) << shift;
}

// A record section: u16 record count at data offset 0, 14 reserved bytes,
// records from data offset 16.
inline constexpr std::size_t RecordsOffset = 16;

// Lays out a record section of count records at blockOffset: the stored block
// header, and the record count at data offset 0. Returns a writer over the
// block's data for the records.
inline ByteWriter beginRecordSection(WorkArea &area, std::size_t blockOffset, std::uint32_t id,
                                     std::size_t recordSize, std::size_t count)
{
    const std::size_t length = RecordsOffset + recordSize * count;
    WriteBlockHeader(area, blockOffset, id, static_cast<std::uint32_t>(length));
    ByteWriter out(area.span(blockOffset + BlockHeaderSize, length));
    out.u16(0, static_cast<std::uint32_t>(count));
    return out;
}

}  // namespace vantrel
