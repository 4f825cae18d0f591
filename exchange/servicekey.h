#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel
{

// How owners' channel lists name a service: the orbital position of its
// satellite in tenths of a degree (east positive, as USALS holds it), its
// transponder's original network and transport stream ids, and its own
// service id. Two services may share a key; their names tell them apart.
struct ServiceKey
{
    std::int32_t position = 0;
    std::int32_t onid = 0;
    std::int32_t tsid = 0;
    std::int32_t sid = 0;

    friend bool operator==(const ServiceKey &, const ServiceKey &) = default;
};

struct ServiceKeyHash
{
    std::size_t operator()(const ServiceKey &k) const noexcept;
};

// A key as a list line carries it: the satellite part may be missing.
struct ListKey
{
    bool hasPosition = false;
    ServiceKey key;
};

// USALS degrees to tenths, rounded (13.0 and 12.99999 are both 130).
std::int32_t positionTenths(double usals);

// "13.0E", "5.0W"; position 0 is "0.0E".
std::string formatPosition(std::int32_t tenths);
// The inverse of formatPosition; also takes a bare "13" as 13.0E.
std::optional<std::int32_t> parsePosition(std::string_view text);

// "S13.0E-1-1019-10301" with the satellite part, "1-1019-10301" without.
std::string formatKey(const ServiceKey &key, bool withPosition);

// The same text in a buffer of its own, for callers that write a key for
// each of tens of thousands of services and keep few of them.
class KeyText
{
public:
    KeyText(const ServiceKey &key, bool withPosition);
    std::string_view view() const { return {m_text, m_size}; }

private:
    // "S" + position + three ids, each at most 20 characters, and dashes.
    static constexpr std::size_t Max = 96;
    char m_text[Max];
    std::size_t m_size = 0;
};
std::optional<ListKey> parseKey(std::string_view text);

// The value of a decimal digit; above 9 for any other character. One
// comparison where a range check takes two, for the numbers of every list
// line.
inline unsigned digitValue(char c)
{
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

}  // namespace vantrel
