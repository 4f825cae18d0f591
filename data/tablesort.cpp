#include "tablesort.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "fieldvalue.h"
#include "recordlayout.h"
#include "table.h"

namespace vantrel
{

namespace
{

// Upper-case partner of every Windows-1251 byte: ASCII letters, the Russian
// alphabet 0xE0-0xFF, and the letters of the other Cyrillic alphabets that
// the code page places in 0x80-0xBF.
constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> t{};
    for (unsigned i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (unsigned c = 'a'; c <= 'z'; ++c)
        t[c] = static_cast<unsigned char>(c - 'a' + 'A');
    for (unsigned c = 0xE0; c <= 0xFF; ++c)
        t[c] = static_cast<unsigned char>(c - 0x20);
    constexpr unsigned char pairs[][2] = {
        {0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
        {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5}, {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD},
        {0xBF, 0xAF},
    };
    for (const auto &p : pairs)
        t[p[0]] = p[1];
    return t;
}

constexpr std::array<unsigned char, 256> foldTable = makeFoldTable();

unsigned char byteAt(std::string_view s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

std::uint64_t intKey(std::int32_t v)
{
    return static_cast<std::uint32_t>(v) ^ 0x80000000u;
}

std::uint64_t floatKey(double v)
{
    if (v == 0.0)
        v = 0.0;  // -0.0 and 0.0 are one value
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// The first eight folded bytes, most significant first; texts whose keys
// differ are ordered by them, equal keys need the full comparison.
std::uint64_t textKey(std::string_view s)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < s.size() ? foldTable[byteAt(s, i)] : 0u);
    return key;
}

int sign(bool less, bool greater)
{
    return less ? -1 : (greater ? 1 : 0);
}

}  // namespace

int compareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = foldTable[byteAt(a, i)];
        const unsigned char y = foldTable[byteAt(b, i)];
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return byteAt(a, i) < byteAt(b, i) ? -1 : 1;
    }
    return 0;
}

TableSort::TableSort(const Table &table, const RecordLayout &layout, std::vector<int> fields, bool descending)
    : m_table(table)
    , m_layout(layout)
    , m_fields(std::move(fields))
    , m_descending(descending)
{
    for (const int field : m_fields)
        m_types.push_back(layout.slot(field).type);
}

Value TableSort::computedValue(int field, const std::byte *record) const
{
    const FieldType type = m_layout.slot(field).type;
    try {
        return convertValue(RecordView(&m_table, record).value(field), type, {});
    } catch (const TableError &) {
        // A value that does not convert to the field's type sorts as empty
        // rather than breaking the sort.
        return emptyValue(type);
    }
}

std::uint64_t TableSort::keyOf(std::size_t f, const std::byte *record) const
{
    const int field = m_fields[f];
    const FieldSlot &slot = m_layout.slot(field);
    std::uint64_t key = 0;
    if (slot.kind == FieldKind::Data) {
        switch (slot.type) {
        case FieldType::Float:
            key = floatKey(RecordLayout::readFloat(record, slot.offset));
            break;
        case FieldType::Boolean:
            key = RecordLayout::readBool(record, slot.offset) ? 1 : 0;
            break;
        case FieldType::Text:
            key = textKey(RecordLayout::readText(record, slot));
            break;
        default:
            key = intKey(RecordLayout::readInt(record, slot.offset));
            break;
        }
    } else {
        const Value v = computedValue(field, record);
        if (const auto *i = std::get_if<std::int32_t>(&v))
            key = intKey(*i);
        else if (const auto *d = std::get_if<double>(&v))
            key = floatKey(*d);
        else if (const auto *b = std::get_if<bool>(&v))
            key = *b ? 1 : 0;
        else
            key = textKey(std::get<std::string>(v));
    }
    return m_descending ? ~key : key;
}

int TableSort::compareField(std::size_t f, const std::byte *a, const std::byte *b) const
{
    const int field = m_fields[f];
    const FieldSlot &slot = m_layout.slot(field);
    int c = 0;
    if (slot.kind == FieldKind::Data) {
        switch (slot.type) {
        case FieldType::Float: {
            const std::uint64_t x = floatKey(RecordLayout::readFloat(a, slot.offset));
            const std::uint64_t y = floatKey(RecordLayout::readFloat(b, slot.offset));
            c = sign(x < y, x > y);
            break;
        }
        case FieldType::Boolean: {
            const bool x = RecordLayout::readBool(a, slot.offset);
            const bool y = RecordLayout::readBool(b, slot.offset);
            c = sign(!x && y, x && !y);
            break;
        }
        case FieldType::Text:
            c = compareText(RecordLayout::readText(a, slot), RecordLayout::readText(b, slot));
            break;
        default: {
            const std::int32_t x = RecordLayout::readInt(a, slot.offset);
            const std::int32_t y = RecordLayout::readInt(b, slot.offset);
            c = sign(x < y, x > y);
            break;
        }
        }
    } else {
        const Value x = computedValue(field, a);
        const Value y = computedValue(field, b);
        if (slot.type == FieldType::Text) {
            c = compareText(std::get<std::string>(x), std::get<std::string>(y));
        } else {
            // Same encoding as the sort keys, so that a full sort and the
            // insertion of a single record agree.
            const auto key = [](const Value &v) -> std::uint64_t {
                if (const auto *i = std::get_if<std::int32_t>(&v))
                    return intKey(*i);
                if (const auto *d = std::get_if<double>(&v))
                    return floatKey(*d);
                return std::get<bool>(v) ? 1 : 0;
            };
            const std::uint64_t kx = key(x);
            const std::uint64_t ky = key(y);
            c = sign(kx < ky, kx > ky);
        }
    }
    return m_descending ? -c : c;
}

int TableSort::compare(const std::byte *a, const std::byte *b) const
{
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        if (const int c = compareField(f, a, b))
            return c;
    }
    return 0;
}

void TableSort::sort(std::vector<std::byte *> &records) const
{
    // The keys are taken out of the records once into a compact array, so
    // the comparisons of the sort read neighbouring memory instead of
    // chasing record pointers; only equal text prefixes go back to the
    // records. The index breaks ties, which keeps the stored order among
    // equal records while allowing the faster unstable sort.
    struct Entry
    {
        std::uint64_t k0;
        std::uint64_t k1;
        std::uint32_t index;
    };
    const std::size_t n = records.size();
    const std::size_t keyCount = m_fields.size();
    if (n < 2 || keyCount == 0)
        return;
    const std::size_t extraCount = keyCount > 2 ? keyCount - 2 : 0;
    std::vector<Entry> entries(n);
    std::vector<std::uint64_t> extra(n * extraCount);
    for (std::size_t i = 0; i < n; ++i) {
        const std::byte *r = records[i];
        entries[i].k0 = keyOf(0, r);
        entries[i].k1 = keyCount > 1 ? keyOf(1, r) : 0;
        entries[i].index = static_cast<std::uint32_t>(i);
        for (std::size_t f = 2; f < keyCount; ++f)
            extra[i * extraCount + f - 2] = keyOf(f, r);
    }

    bool anyText = false;
    bool anyFloat = false;
    for (const FieldType type : m_types) {
        anyText = anyText || type == FieldType::Text;
        anyFloat = anyFloat || type == FieldType::Float;
    }

    if (!anyText && !anyFloat && keyCount <= 2) {
        // Integer-like keys take 32 bits each (the complement of a descending
        // key too), so two of them pack into one word and a stable sort on it
        // alone keeps the stored order among equal records.
        struct Packed
        {
            std::uint64_t key;
            std::uint32_t index;
        };
        std::vector<Packed> packed(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t high = entries[i].k0 & 0xFFFFFFFFu;
            const std::uint64_t low = entries[i].k1 & 0xFFFFFFFFu;
            packed[i] = {(high << 32) | low, static_cast<std::uint32_t>(i)};
        }
        std::stable_sort(packed.begin(), packed.end(),
                         [](const Packed &a, const Packed &b) { return a.key < b.key; });
        std::vector<std::byte *> sorted(n);
        for (std::size_t i = 0; i < n; ++i)
            sorted[i] = records[packed[i].index];
        records.swap(sorted);
        return;
    }

    if (!anyText && keyCount <= 2) {
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            if (a.k0 != b.k0)
                return a.k0 < b.k0;
            if (a.k1 != b.k1)
                return a.k1 < b.k1;
            return a.index < b.index;
        });
    } else {
        // Stored texts whose first eight bytes tie (network names shared by
        // many transponders, names with a common prefix) are compared in
        // full from a side table: per record the folded text padded to the
        // field size, its length, then the raw text padded. Two memcmp calls
        // on neighbouring memory then give the exact order of compareText.
        struct TextColumn
        {
            bool present = false;  // computed texts have none
            std::size_t width = 0;
            std::vector<unsigned char> bytes;
        };
        std::vector<TextColumn> columns(keyCount);
        for (std::size_t f = 0; f < keyCount; ++f) {
            const FieldSlot &slot = m_layout.slot(m_fields[f]);
            if (slot.kind != FieldKind::Data || slot.type != FieldType::Text)
                continue;
            TextColumn &column = columns[f];
            column.present = true;
            column.width = slot.capacity;
            const std::size_t stride = 2 * column.width + 1;
            column.bytes.assign(n * stride, 0);
            for (std::size_t i = 0; i < n; ++i) {
                const std::string_view text = RecordLayout::readText(records[i], slot);
                unsigned char *out = column.bytes.data() + i * stride;
                for (std::size_t k = 0; k < text.size(); ++k) {
                    out[k] = foldTable[byteAt(text, k)];
                    out[column.width + 1 + k] = byteAt(text, k);
                }
                out[column.width] = static_cast<unsigned char>(text.size());
            }
        }
        const auto tieLess = [&](std::size_t f, std::uint32_t ia, std::uint32_t ib, int &result) {
            if (m_types[f] != FieldType::Text)
                return false;
            const TextColumn &column = columns[f];
            if (!column.present) {
                result = compareField(f, records[ia], records[ib]);
            } else {
                const std::size_t stride = 2 * column.width + 1;
                const unsigned char *x = column.bytes.data() + ia * stride;
                const unsigned char *y = column.bytes.data() + ib * stride;
                int c = std::memcmp(x, y, column.width + 1);
                if (c == 0)
                    c = std::memcmp(x + column.width + 1, y + column.width + 1, column.width);
                result = m_descending ? -c : c;
            }
            return result != 0;
        };
        std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
            int c = 0;
            if (a.k0 != b.k0)
                return a.k0 < b.k0;
            if (tieLess(0, a.index, b.index, c))
                return c < 0;
            if (keyCount > 1) {
                if (a.k1 != b.k1)
                    return a.k1 < b.k1;
                if (tieLess(1, a.index, b.index, c))
                    return c < 0;
            }
            for (std::size_t f = 2; f < keyCount; ++f) {
                const std::uint64_t x = extra[a.index * extraCount + f - 2];
                const std::uint64_t y = extra[b.index * extraCount + f - 2];
                if (x != y)
                    return x < y;
                if (tieLess(f, a.index, b.index, c))
                    return c < 0;
            }
            return a.index < b.index;
        });
    }

    std::vector<std::byte *> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = records[entries[i].index];
    records.swap(sorted);
}

}  // namespace vantrel
