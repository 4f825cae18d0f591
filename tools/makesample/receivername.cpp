#include "receivername.h"

#include "text1251.h"

namespace makesample
{

namespace
{

constexpr std::size_t ServiceNameBytes = 32;
constexpr int CyrillicCodePage = 1;

// The receiver stores Cyrillic at other byte values than Windows-1251 and
// maps back only these letters; any other byte from 0x80 up could come back
// as a different character, and 0x86/0x87 would vanish.
bool survivesReceiver(unsigned char c)
{
    const bool ascii = c >= 0x20 && c < 0x7F;
    const bool letter = c >= 0xC0  // А to я
        || c == 0xAA || c == 0xB2 || c == 0xAF || c == 0xBA || c == 0xB3 || c == 0xBF;  // Є І Ї є і ї
    return ascii || letter;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to)
{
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
        if (!survivesReceiver(static_cast<unsigned char>(c)))
            c = '?';
    }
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
    if (name.codePage != 0)
        name.text = receiverText(utf8, ServiceNameBytes - 1);
    return name;
}

}  // namespace makesample
