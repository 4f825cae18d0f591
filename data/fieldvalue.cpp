/*
 * Converts a Value to another field type, going by the alternative the variant holds at the
 * moment. convertValue picks the conversion from the FieldType; the numeric and boolean ones test
 * for int32, double and bool in turn and take what is left as text. That text is trimmed first,
 * and blank text counts as 0 or false. Text that does not parse as a whole ends in notA, which
 * throws TableError with the field's name.
 */
#include "fieldvalue.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "recordlayout.h"

namespace vantrel
{

namespace
{

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void notA(std::string_view what, std::string_view text, std::string_view fieldName)
{
    throw TableError("'" + std::string(text) + "' is not a valid " + std::string(what) + " for field '"
                     + std::string(fieldName) + "'");
}

// Rounds halves away from zero and clamps to the int32 range, so the final cast never meets a
// value it cannot represent: 2.5 gives 3, -2.5 gives -3, 1e10 gives 2147483647. NaN is taken out
// first because it would fail both range checks.
std::int32_t roundToInt(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::round(v);
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

}  // namespace

Value emptyValue(FieldType type)
{
    switch (type) {
    case FieldType::Float:
        return 0.0;
    case FieldType::Boolean:
        return false;
    case FieldType::Text:
        return std::string();
    default:
        return std::int32_t{0};
    }
}

std::int32_t valueToInt(const Value &value, std::string_view fieldName)
{
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return *i;
    if (const auto *d = std::get_if<double>(&value))
        return roundToInt(*d);
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    const std::string_view text = trimmed(std::get<std::string>(value));
    if (text.empty())
        return 0;
    // from_chars accepts a minus sign but no plus, so a leading plus is dropped from this copy;
    // text stays whole for the error message.
    std::string_view digits = text;
    if (digits.front() == '+')
        digits.remove_prefix(1);
    std::int32_t result = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    // Both checks are needed: "12a" parses but stops before the end, while "3000000000" is read to
    // the end but reports out of range. "1.5" is refused as well, although a double 1.5 would
    // round to 2.
    if (ec != std::errc() || end != digits.data() + digits.size())
        notA("integer", text, fieldName);
    return result;
}

double valueToFloat(const Value &value, std::string_view fieldName)
{
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return *i;
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? 1.0 : 0.0;
    const std::string_view text = trimmed(std::get<std::string>(value));
    if (text.empty())
        return 0.0;
    std::string_view digits = text;
    if (digits.front() == '+')
        digits.remove_prefix(1);
    double result = 0.0;
    // from_chars ignores the locale, so the decimal separator is a point: "1,5" stops at the comma
    // and is refused.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    if (ec != std::errc() || end != digits.data() + digits.size())
        notA("number", text, fieldName);
    return result;
}

bool valueToBool(const Value &value, std::string_view fieldName)
{
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return *i != 0;
    if (const auto *d = std::get_if<double>(&value))
        return *d != 0.0;
    if (const auto *b = std::get_if<bool>(&value))
        return *b;
    const std::string_view text = trimmed(std::get<std::string>(value));
    // Text is stricter than numbers here: an int32 of 2 counts as true, the text "2" raises.
    if (text.empty() || text == "0" || equalsNoCase(text, "false"))
        return false;
    if (text == "1" || equalsNoCase(text, "true"))
        return true;
    notA("boolean", text, fieldName);
}

std::string valueToText(const Value &value)
{
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&value)) {
        // to_chars writes the shortest text that reads back as the same double, at most 24
        // characters, so the buffer cannot run out.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, result.ptr);
    }
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? "True" : "False";
    return std::get<std::string>(value);
}

Value convertValue(const Value &value, FieldType type, std::string_view fieldName)
{
    switch (type) {
    case FieldType::Float:
        return valueToFloat(value, fieldName);
    case FieldType::Boolean:
        return valueToBool(value, fieldName);
    case FieldType::Text:
        return valueToText(value);
    default:
        return valueToInt(value, fieldName);
    }
}

}  // namespace vantrel
