/*
 * Converts text between Windows-1251 and UTF-8 one character at a time, with a single table
 * serving both directions. Towards UTF-8, one pass adds up the exact output length and a second
 * writes into a buffer of that size; both must class each byte alike, or the writer would run past
 * the buffer. Towards Windows-1251, a decoder checks each sequence and passes whole code points to
 * encode. Bad input never raises an error: it turns into '?' and conversion goes on.
 */
#include "text1251.h"

#include <array>
#include <cstdint>

namespace vantrel
{

namespace
{

// Code points of the bytes 0x80-0xFF (WHATWG index windows-1251, with 0x98
// taken as U+0098 so that every byte survives a round trip).
constexpr std::array<char16_t, 128> upperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Works as the inverse of upperHalf. The 64 letters at the table's end form one unbroken run and
// are computed, so U+0416 gives 0xC0 + 6 = 0xC6; the others are searched for, so U+20AC is found
// at index 8 and gives 0x88.
char encode(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)  // А…я, most of any Russian text
        return static_cast<char>(0xC0 + (cp - 0x0410));
    for (std::size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Plain char may be signed; without the cast, bytes from 0x80 up could compare as negative and
// miss the range tests.
unsigned char byteAt(std::string_view s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

}  // namespace

std::size_t utf8LengthOf1251(std::string_view bytes)
{
    // Starts from one byte per character, so the loop adds only the surplus: byte 0x88 is U+20AC
    // and adds 2, making three.
    std::size_t length = bytes.size();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80)
            length += upperHalf[b - 0x80u] < 0x800 ? 1 : 2;
    }
    return length;
}

// Checks no bounds and adds no terminating null. Byte 0xC6 is U+0416 and is written as 0xD0 0x96.
char *write1251AsUtf8(std::string_view bytes, char *at)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char32_t cp = b < 0x80 ? char32_t{b} : char32_t{upperHalf[b - 0x80u]};
        if (cp < 0x80) {
            *at++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *at++ = static_cast<char>(0xC0 | (cp >> 6));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *at++ = static_cast<char>(0xE0 | (cp >> 12));
            *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return at;
}

std::string cp1251ToUtf8(std::string_view bytes)
{
    // Sized exactly first: most names are short, and a string that fits
    // its inline buffer costs no allocation.
    std::string out(utf8LengthOf1251(bytes), '\0');
    write1251AsUtf8(bytes, out.data());
    return out;
}

std::string utf8ToCp1251(std::string_view utf8)
{
    std::string out;
    // Each step consumes at least one byte and appends exactly one, so the result never outgrows
    // this.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = byteAt(utf8, i);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Sequence length and the range allowed for the second byte, which
        // rules out overlong forms, surrogates and code points past U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0Fu;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07u;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A broken sequence becomes one '?' for the bytes read so far; the
        // byte that broke it starts the next character.
        std::size_t taken = 1;
        bool valid = true;
        for (; taken < length; ++taken) {
            if (i + taken >= utf8.size()) {
                valid = false;
                break;
            }
            const unsigned char b = byteAt(utf8, i + taken);
            // Only the second byte has a narrowed range; later ones may be anything from 0x80 to
            // 0xBF.
            const unsigned char min = taken == 1 ? low : 0x80;
            const unsigned char max = taken == 1 ? high : 0xBF;
            if (b < min || b > max) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3Fu);
        }
        out += valid ? encode(cp) : '?';
        // For E2 82 41 the loop stops with taken at 2: one '?' stands for E2 82, and 41 is then
        // read as 'A'.
        i += taken;
    }
    return out;
}

}  // namespace vantrel
