#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fielddef.h"

namespace vantrel
{

class RecordLayout;
class Table;

// Order of texts in Windows-1251: letters compared without case (Latin and
// Cyrillic), then, for texts equal that way, by their bytes, so the order is
// total and "abc" sorts next to "ABC".
int compareText(std::string_view a, std::string_view b);

// Orders records on a list of fields, all ascending or all descending.
class TableSort
{
public:
    TableSort(const Table &table, const RecordLayout &layout, std::vector<int> fields, bool descending);

    // Sorts records handed over in stored order; records equal on every field
    // keep that order.
    void sort(std::vector<std::byte *> &records) const;

    // Compares two record images on the sort fields only (direction applied);
    // callers break ties by stored position.
    int compare(const std::byte *a, const std::byte *b) const;

private:
    int compareField(std::size_t f, const std::byte *a, const std::byte *b) const;
    std::uint64_t keyOf(std::size_t f, const std::byte *record) const;
    Value computedValue(int field, const std::byte *record) const;

    const Table &m_table;
    const RecordLayout &m_layout;
    std::vector<int> m_fields;
    std::vector<FieldType> m_types;
    bool m_descending;
};

}  // namespace vantrel
