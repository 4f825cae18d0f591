#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel
{

class RecordLayout;
struct FieldDef;

// A parsed filter text: a conjunction of "integer field = number" tests,
// evaluated directly on record images. An empty filter lets everything pass.
class TableFilter
{
public:
    // Throws TableError ("Filter: ...") naming what is wrong with the text.
    static TableFilter parse(std::string_view text, const std::vector<FieldDef> &fields,
                             const RecordLayout &layout);

    // Empty: neither a term nor a narrowing.
    bool isEmpty() const { return m_terms.empty() && !m_narrowing; }

    // A test records must pass besides the terms (null: none). It comes
    // from outside the filter text and outlives a new text.
    void setNarrowing(std::function<bool(const std::byte *)> keep) { m_narrowing = std::move(keep); }
    const std::function<bool(const std::byte *)> &narrowing() const { return m_narrowing; }

    bool passes(const std::byte *data) const { return passesTerms(data) && (!m_narrowing || m_narrowing(data)); }

    // Where in a record image the first test reads: what a walk over many
    // records fetches ahead.
    std::uint32_t firstOffset() const { return m_terms.empty() ? 0 : m_terms.front().offset; }

    bool passesTerms(const std::byte *data) const
    {
        for (const Term &term : m_terms) {
            std::int32_t v;
            if (term.oneByte) {
                v = std::to_integer<std::int32_t>(data[term.offset]);
            } else {
                std::memcpy(&v, data + term.offset, sizeof v);
            }
            if (v != term.value)
                return false;
        }
        return true;
    }

private:
    struct Term
    {
        std::uint32_t offset = 0;
        bool oneByte = false;  // Boolean fields, compared as 0 or 1
        std::int32_t value = 0;
    };
    std::vector<Term> m_terms;
    std::function<bool(const std::byte *)> m_narrowing;
};

}  // namespace vantrel
