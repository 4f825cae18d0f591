#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fielddef.h"

namespace vantrel
{

// Which typed write stores a value in a field as it is, without converting:
// the one of the field's own type, and none for a field that takes no bytes.
enum class DirectWrite : std::uint8_t
{
    None
    , Int
    , Float
    , Bool
    , Text
};

// Where one field lives in a record image. Lookup and calculated fields take
// no bytes; their offset is 0 and must not be used.
struct FieldSlot
{
    FieldType type = FieldType::Integer;
    FieldKind kind = FieldKind::Data;
    DirectWrite direct = DirectWrite::None;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;  // bytes taken in the record (Text: length byte + characters)
    std::uint32_t capacity = 0;  // Text: most characters kept
};

// The byte layout of the records of one table, built once from its field
// definitions, and raw access to the values in a record image.
class RecordLayout
{
public:
    // Throws TableError for definitions that cannot be laid out (no fields,
    // a first field that is not an integer Code, a text longer than 255).
    explicit RecordLayout(const std::vector<FieldDef> &fields);

    std::size_t recordSize() const { return m_recordSize; }
    int fieldCount() const { return static_cast<int>(m_slots.size()); }
    // Not named slots(): the word is a macro in Qt code that includes this header.
    const FieldSlot *fieldSlots() const { return m_slots.data(); }
    const FieldSlot &slot(int field) const { return m_slots[static_cast<std::size_t>(field)]; }
    bool isValidField(int field) const { return field >= 0 && field < fieldCount(); }

    static bool isIntegerType(FieldType type)
    {
        return type == FieldType::Integer || type == FieldType::AutoInc || type == FieldType::Time
            || type == FieldType::Date;
    }

    static std::int32_t readInt(const std::byte *data, std::uint32_t offset)
    {
        std::int32_t v;
        std::memcpy(&v, data + offset, sizeof v);
        return v;
    }
    static void writeInt(std::byte *data, std::uint32_t offset, std::int32_t v)
    {
        std::memcpy(data + offset, &v, sizeof v);
    }
    static double readFloat(const std::byte *data, std::uint32_t offset)
    {
        double v;
        std::memcpy(&v, data + offset, sizeof v);
        return v;
    }
    static void writeFloat(std::byte *data, std::uint32_t offset, double v)
    {
        std::memcpy(data + offset, &v, sizeof v);
    }
    static bool readBool(const std::byte *data, std::uint32_t offset) { return data[offset] != std::byte{0}; }
    static void writeBool(std::byte *data, std::uint32_t offset, bool v)
    {
        data[offset] = v ? std::byte{1} : std::byte{0};
    }
    // The stored characters; a corrupt length byte is clamped to the capacity.
    static std::string_view readText(const std::byte *data, const FieldSlot &slot)
    {
        const auto length
            = std::min<std::uint32_t>(std::to_integer<std::uint32_t>(data[slot.offset]), slot.capacity);
        return {reinterpret_cast<const char *>(data + slot.offset + 1), length};
    }
    // Cuts the text to the field's capacity; unused characters are zeroed so
    // that equal values have equal images.
    static void writeText(std::byte *data, const FieldSlot &slot, std::string_view text);

private:
    std::vector<FieldSlot> m_slots;
    std::size_t m_recordSize = 0;
};

// Case-insensitive comparison of ASCII names and keywords.
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace vantrel
