/*
 * Turns a table's field definitions into byte positions in its record image. The constructor first
 * gives each stored field a size and a direct write, then hands out offsets by alignment. The
 * result fills m_slots, which the read and write helpers use to find a value. The name comparison
 * at the end stands apart from the layout.
 */
#include "recordlayout.h"

#include <algorithm>

namespace vantrel
{

namespace
{

// The constructor places fields of alignment 8, 4 and 1 only, so a type given another value here
// would keep offset 0 and overlap the first field placed.
std::uint32_t alignmentOf(FieldType type)
{
    switch (type) {
    case FieldType::Float:
        return 8;
    case FieldType::Boolean:
    case FieldType::Text:
        return 1;
    default:
        return 4;
    }
}

}  // namespace

RecordLayout::RecordLayout(const std::vector<FieldDef> &fields)
{
    if (fields.empty())
        throw TableError("A table needs at least its Code field");
    if (fields.front().kind != FieldKind::Data
        || (fields.front().type != FieldType::AutoInc && fields.front().type != FieldType::Integer))
        throw TableError("The first field of a table must be an integer Code");

    m_slots.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &def = fields[i];
        FieldSlot &slot = m_slots[i];
        slot.type = def.type;
        slot.kind = def.kind;
        // Fields that are not stored keep size 0 and DirectWrite::None, and their declared text
        // size is not checked.
        if (def.kind != FieldKind::Data)
            continue;
        switch (def.type) {
        case FieldType::Float:
            slot.size = 8;
            slot.direct = DirectWrite::Float;
            break;
        case FieldType::Boolean:
            slot.size = 1;
            slot.direct = DirectWrite::Bool;
            break;
        case FieldType::Text:
            // The length is stored in a single byte, which sets the limit of 255.
            if (def.size < 0 || def.size > 255)
                throw TableError("Field '" + def.name + "': a text holds 0 to 255 characters");
            slot.capacity = static_cast<std::uint32_t>(def.size);
            slot.size = slot.capacity + 1;
            slot.direct = DirectWrite::Text;
            break;
        default:
            slot.size = 4;
            slot.direct = DirectWrite::Int;
            break;
        }
    }

    // Wider fields first keeps every value naturally aligned without padding
    // between fields, so records stay small and scans touch fewer cache lines.
    std::uint32_t offset = 0;
    for (const std::uint32_t alignment : {8u, 4u, 1u}) {
        for (FieldSlot &slot : m_slots) {
            if (slot.kind == FieldKind::Data && alignmentOf(slot.type) == alignment) {
                slot.offset = offset;
                offset += slot.size;
            }
        }
    }
    // Satellite records: the float at 0, four integers from 8, the 33-byte name at 24, so 57 bytes
    // in use, rounded up to 64.
    m_recordSize = std::max<std::size_t>((offset + 7u) & ~std::uint32_t{7}, 8);
}

void RecordLayout::writeText(std::byte *data, const FieldSlot &slot, std::string_view text)
{
    const auto length = std::min<std::size_t>(text.size(), slot.capacity);
    data[slot.offset] = static_cast<std::byte>(length);
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (length > 0)
        std::memcpy(data + slot.offset + 1, text.data(), length);
    std::memset(data + slot.offset + 1 + length, 0, slot.capacity - length);
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Only A to Z are folded; other bytes, such as those of UTF-8 letters, must match exactly.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace vantrel
