#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "fielddef.h"

namespace vantrel
{

class RecordLayout;
class Table;
struct SortScratch;

// Order of texts in Windows-1251: letters compared without case (Latin and
// Cyrillic), then, for texts equal that way, by their bytes, so the order is
// total and "abc" sorts next to "ABC".
int compareText(std::string_view a, std::string_view b);

// Orders records on a list of fields, all ascending or all descending.
class TableSort
{
public:
    TableSort(const Table &table, const RecordLayout &layout, std::vector<int> fields, bool descending);

    const std::vector<int> &fields() const { return m_fields; }
    bool descending() const { return m_descending; }

    // Sorts records handed over in stored order; records equal on every field
    // keep that order.
    void sort(std::vector<std::byte *> &records) const;

    // Brings records that are already in this order on the first
    // `orderedFields` fields into the full order, as sort() would: only the
    // records equal on those fields are ordered, on the other fields and
    // then by storedIndex (a record's place in the stored order). Returns
    // false, leaving the records as they were, when they are not in order
    // on those fields after all (a calculated value changed meanwhile).
    bool refine(std::vector<std::byte *> &records, std::size_t orderedFields,
                const std::function<std::int32_t(const std::byte *)> &storedIndex) const;

    // Compares two record images on the sort fields only (direction applied);
    // callers break ties by stored position.
    int compare(const std::byte *a, const std::byte *b) const;

private:
    // The order is taken apart into steps, each giving a record a 64-bit
    // key: records equal on every earlier step are ordered by the key of the
    // next one. A stored text takes several (see the constructor); the texts
    // of a calculated field are compared as a whole.
    enum class StepKind : std::uint8_t
    {
        Value,  // a number, a flag, a calculated value other than text
        FoldedText,  // eight bytes of a stored text without case
        TextLength,
        RawText,  // eight bytes of a stored text as they are
        ComputedText,
    };
    struct Step
    {
        StepKind kind;
        int field;
        std::uint32_t chunk;  // texts: which eight bytes
    };

    int compareField(std::size_t f, const std::byte *a, const std::byte *b) const;
    void loadKeys(const Step &step, std::byte *const *records, std::size_t begin, std::size_t end,
                  std::uint64_t *keys) const;
    void orderRun(std::byte **records, std::size_t begin, std::size_t end, std::size_t step,
                  SortScratch &scratch) const;
    void orderRunOnText(std::byte **records, std::size_t begin, std::size_t end, std::size_t step,
                        SortScratch &scratch) const;
    Value computedValue(int field, const std::byte *record) const;

    const Table &m_table;
    const RecordLayout &m_layout;
    std::vector<int> m_fields;
    bool m_descending;
    std::vector<Step> m_steps;
    std::vector<std::size_t> m_firstStep;  // per field, then the step count
};

}  // namespace vantrel
