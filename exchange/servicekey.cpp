#include "servicekey.h"

#include <charconv>
#include <cmath>

namespace vantrel
{

namespace
{

// Decimal digits only, 0…65535, as the ids of a key are. A plain loop:
// a list has four of these numbers on each of tens of thousands of lines.
std::optional<std::int32_t> parseNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 0xFFFF)
            return std::nullopt;
    }
    return value;
}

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
    int sign = 1;
    if (!text.empty() && (text.back() == 'E' || text.back() == 'e' || text.back() == 'W' || text.back() == 'w')) {
        sign = text.back() == 'W' || text.back() == 'w' ? -1 : 1;
        text.remove_suffix(1);
    }
    const std::size_t dot = text.find('.');
    const std::optional<std::int32_t> whole = parseNumber(text.substr(0, dot));
    if (!whole || *whole > 1800)
        return std::nullopt;
    std::int32_t tenth = 0;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (fraction.size() != 1 || fraction[0] < '0' || fraction[0] > '9')
            return std::nullopt;
        tenth = fraction[0] - '0';
    }
    return sign * (*whole * 10 + tenth);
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
    ListKey result;
    if (!text.empty() && (text[0] == 'S' || text[0] == 's')) {
        const std::size_t dash = text.find('-');
        if (dash == std::string_view::npos)
            return std::nullopt;
        const std::optional<std::int32_t> position = parsePosition(text.substr(1, dash - 1));
        if (!position)
            return std::nullopt;
        result.hasPosition = true;
        result.key.position = *position;
        text.remove_prefix(dash + 1);
    }
    // Three ids of digits, joined by dashes, read in one pass: a list has
    // a key on each of tens of thousands of lines.
    const char *at = text.data();
    const char *const end = at + text.size();
    std::int32_t *const parts[] = {&result.key.onid, &result.key.tsid, &result.key.sid};
    for (std::size_t i = 0; i < 3; ++i) {
        const char *const digits = at;
        std::int32_t value = 0;
        while (at != end && *at >= '0' && *at <= '9') {
            value = value * 10 + (*at++ - '0');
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
