/*
 * Converts UTF-8 text to the Windows-1251 bytes of a record field, testing each character by a
 * round trip through the receiver's own encoder and decoder, and works out which service names
 * need the code-page marker.
 */
#include "receivername.h"

#include <cstdint>
#include <span>

#include "receivertext.h"
#include "text1251.h"

namespace makesample
{

namespace
{

constexpr std::size_t ServiceNameBytes = 32;
constexpr int CyrillicCodePage = 1;

// A character the receiver gives back unchanged: printable, and equal to
// itself after the trip through the receiver's charset (which moves only the
// Cyrillic letters and drops 0x86/0x87).
bool survivesReceiver(char c)
{
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        return false;
    const std::string one(1, c);
    const std::string stored = vantrel::EncodeReceiverText(one);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(stored.data());
    return vantrel::DecodeReceiverText(std::span(bytes, stored.size()), 1) == one;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement is never scanned again; from
    // must not be empty, as an empty string matches at every position and the loop would not end.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace

std::string receiverText(std::string_view utf8, std::size_t size)
{
    std::string text = replaceAll(replaceAll(std::string(utf8), "ё", "е"), "Ё", "Е");
    text = vantrel::utf8ToCp1251(text);
    for (char &c : text) {
        if (!survivesReceiver(c))
            c = '?';
    }
    // Cutting after the conversion means one byte is one character, so no letter is split.
    if (text.size() > size)
        text.resize(size);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

ServiceName serviceName(std::string_view utf8)
{
    ServiceName name;
    name.text = receiverText(utf8, ServiceNameBytes);
    for (char c : name.text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            name.codePage = CyrillicCodePage;
    }
    // Starts again from the UTF-8 text, so the blanks are trimmed at the new cut of 31 too.
    if (name.codePage != 0)
        name.text = receiverText(utf8, ServiceNameBytes - 1);
    return name;
}

}  // namespace makesample
