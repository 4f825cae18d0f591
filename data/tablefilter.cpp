/*
 * Turns a filter text such as "A=1 and B=-2" into a list of terms, each holding a record offset, a
 * width flag and the number to compare with. TableFilter::parse drives a parser that walks the
 * text once, left to right: a name, "=", a number, then either the end or "and" and another round.
 * Each step skips leading blanks and moves the shared position past what it accepted, so the calls
 * must follow the order of the grammar. Text that does not fit raises a TableError, so a partly
 * built filter is never returned.
 */
#include "tablefilter.h"

#include <charconv>
#include <string>

#include "fielddef.h"
#include "recordlayout.h"

namespace vantrel
{

namespace
{

// Splits the filter text into names, numbers and "=" and reports the first
// thing that does not fit the grammar  term { "and" term }.
class FilterParser
{
public:
    explicit FilterParser(std::string_view text)
        : m_text(text)
    {
    }

    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }

    std::string_view name()
    {
        skipBlanks();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        // Blanks are skipped by now, so running out of text here means a dangling "and", as in
        // "A=1 and"; a stray character gets the other message.
        if (m_pos == start && start >= m_text.size())
            fail("a comparison is missing at the end");
        if (m_pos == start)
            fail("expected a field name at '" + std::string(rest(start)) + "'");
        return m_text.substr(start, m_pos - start);
    }

    void equalsSign(std::string_view field)
    {
        skipBlanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '=')
            fail("expected '=' after '" + std::string(field) + "'");
        ++m_pos;
    }

    std::int32_t number(std::string_view field)
    {
        skipBlanks();
        const std::size_t start = m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
            ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
            ++m_pos;
        std::string_view digits = m_text.substr(start, m_pos - start);
        // std::from_chars takes a minus but no plus, so "+5" is handed over as "5"; a lone "+"
        // becomes empty and is refused below.
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec == std::errc::result_out_of_range)
            fail("number out of range for '" + std::string(field) + "'");
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
            fail("expected a whole number after '" + std::string(field) + "='");
        // Refuses a number that runs straight into a word, such as "12abc" or "1and".
        if (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            fail("expected a whole number after '" + std::string(field) + "='");
        return value;
    }

    void andKeyword()
    {
        skipBlanks();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        // The whole word is compared, so "android" does not pass for "and".
        if (!equalsNoCase(m_text.substr(start, m_pos - start), "and"))
            fail("expected 'and' at '" + std::string(rest(start)) + "'");
    }

    [[noreturn]] static void fail(const std::string &message) { throw TableError("Filter: " + message); }

private:
    static bool isNameChar(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    std::string_view rest(std::size_t from) const { return m_text.substr(from); }

    // Only a view: the caller's text must outlive the parser and the names it returns.
    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

TableFilter TableFilter::parse(std::string_view text, const std::vector<FieldDef> &fields,
                               const RecordLayout &layout)
{
    TableFilter filter;
    FilterParser parser(text);
    // Empty or blank text is valid and gives a filter without terms.
    if (parser.atEnd())
        return filter;
    for (;;) {
        const std::string_view name = parser.name();
        int field = -1;
        for (std::size_t i = 0; i < fields.size() && field < 0; ++i) {
            if (equalsNoCase(fields[i].name, name))
                field = static_cast<int>(i);
        }
        if (field < 0)
            FilterParser::fail("unknown field '" + std::string(name) + "'");
        // The index found in fields is used for the layout too, so both must list the fields in
        // the same order.
        const FieldSlot &slot = layout.slot(field);
        if (slot.kind != FieldKind::Data
            || !(RecordLayout::isIntegerType(slot.type) || slot.type == FieldType::Boolean))
            FilterParser::fail("field '" + std::string(name) + "' cannot be compared with a number");
        parser.equalsSign(name);
        Term term;
        term.offset = slot.offset;
        term.oneByte = slot.type == FieldType::Boolean;
        term.value = parser.number(name);
        filter.m_terms.push_back(term);
        if (parser.atEnd())
            return filter;
        parser.andKeyword();
    }
}

}  // namespace vantrel
