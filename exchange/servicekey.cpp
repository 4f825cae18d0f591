#include "servicekey.h"

#include <charconv>
#include <cmath>

namespace vantrel
{

namespace
{

// Keys and positions are written into a buffer on the stack and made a
// string once: a comparison or an export writes one for each of tens of
// thousands of services.
constexpr std::size_t KeyTextMax = 96;  // "S" + position + three ids, each at most 20 characters, and dashes

char *writeNumber(char *at, std::int64_t value)
{
    return std::to_chars(at, at + 24, value).ptr;
}

char *writePosition(char *at, std::int32_t tenths)
{
    const std::int64_t magnitude = tenths < 0 ? -static_cast<std::int64_t>(tenths) : tenths;
    at = writeNumber(at, magnitude / 10);
    *at++ = '.';
    *at++ = static_cast<char>('0' + magnitude % 10);
    *at++ = tenths < 0 ? 'W' : 'E';
    return at;
}

// Whole degrees a position may have: a file holds USALS as tenths in a
// signed 16-bit number, down to 3276.8W, and the export writes whatever a
// file holds, so a list must take it back.
constexpr std::int32_t MaxWholeDegrees = 3276;

// Reads a position, "13", "13.0" or either with E or W after it, from the
// start of [at, end): the end of what it took, or null when no position
// starts there.
const char *readPosition(const char *at, const char *const end, std::int32_t &tenths)
{
    const char *const digits = at;
    std::int32_t whole = 0;
    for (unsigned digit; at != end && (digit = digitValue(*at)) <= 9; ++at) {
        whole = whole * 10 + static_cast<std::int32_t>(digit);
        if (whole > MaxWholeDegrees)
            return nullptr;
    }
    if (at == digits)
        return nullptr;
    std::int32_t tenth = 0;
    if (at != end && *at == '.') {
        if (++at == end || digitValue(*at) > 9)
            return nullptr;
        tenth = static_cast<std::int32_t>(digitValue(*at++));
    }
    const bool west = at != end && (*at == 'W' || *at == 'w');
    if (west || (at != end && (*at == 'E' || *at == 'e')))
        ++at;
    tenths = (west ? -1 : 1) * (whole * 10 + tenth);
    return at;
}

}  // namespace

std::size_t ServiceKeyHash::operator()(const ServiceKey &k) const noexcept
{
    std::uint64_t h = static_cast<std::uint32_t>(k.position);
    h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(k.onid);
    h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(k.tsid);
    h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(k.sid);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::int32_t positionTenths(double usals)
{
    const double tenths = std::round(usals * 10.0);
    if (!std::isfinite(tenths) || std::abs(tenths) > 1e9)
        return 0;
    return static_cast<std::int32_t>(tenths);
}

std::string formatPosition(std::int32_t tenths)
{
    char text[KeyTextMax];
    return std::string(text, writePosition(text, tenths));
}

std::optional<std::int32_t> parsePosition(std::string_view text)
{
    std::int32_t tenths = 0;
    const char *const end = text.data() + text.size();
    const char *const taken = readPosition(text.data(), end, tenths);
    if (taken == nullptr || taken != end)
        return std::nullopt;
    return tenths;
}

KeyText::KeyText(const ServiceKey &key, bool withPosition)
{
    static_assert(Max >= KeyTextMax);
    char *at = m_text;
    if (withPosition) {
        *at++ = 'S';
        at = writePosition(at, key.position);
        *at++ = '-';
    }
    at = writeNumber(at, key.onid);
    *at++ = '-';
    at = writeNumber(at, key.tsid);
    *at++ = '-';
    at = writeNumber(at, key.sid);
    m_size = static_cast<std::size_t>(at - m_text);
}

std::string formatKey(const ServiceKey &key, bool withPosition)
{
    return std::string(KeyText(key, withPosition).view());
}

std::optional<ListKey> parseKey(std::string_view text)
{
    // Read in one pass: a list has a key on each of tens of thousands of lines.
    ListKey result;
    const char *at = text.data();
    const char *const end = at + text.size();
    if (at != end && (*at == 'S' || *at == 's')) {
        at = readPosition(at + 1, end, result.key.position);
        if (at == nullptr || at == end || *at != '-')
            return std::nullopt;
        ++at;
        result.hasPosition = true;
    }
    // Three ids of digits, joined by dashes.
    std::int32_t *const parts[] = {&result.key.onid, &result.key.tsid, &result.key.sid};
    for (std::size_t i = 0; i < 3; ++i) {
        const char *const digits = at;
        std::int32_t value = 0;
        for (unsigned digit; at != end && (digit = digitValue(*at)) <= 9; ++at) {
            value = value * 10 + static_cast<std::int32_t>(digit);
            if (value > 0xFFFF)
                return std::nullopt;
        }
        if (at == digits)
            return std::nullopt;
        if (i < 2) {
            if (at == end || *at != '-')
                return std::nullopt;
            ++at;
        }
        *parts[i] = value;
    }
    if (at != end)
        return std::nullopt;
    return result;
}

}  // namespace vantrel
