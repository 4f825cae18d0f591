// Conversion between Windows-1251 and UTF-8.

#include <gtest/gtest.h>

#include <string>

#include "text1251.h"

namespace vantrel
{
namespace
{

TEST(Text1251, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = cp1251ToUtf8(all);
    EXPECT_EQ(utf8ToCp1251(utf8), all);
}

TEST(Text1251, KnownCharacters)
{
    const struct
    {
        const char *cp1251;
        const char *utf8;
    } cases[] = {
        {"\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"\xA8\xB8", "Ёё"},
        {"\x88\xB9", "€№"},
        {"\x98", "\xC2\x98"},  // unassigned in the code page: kept as U+0098
        {"\xA5\xB4\xAA\xBA\xB2\xB3\xAF\xBF", "ҐґЄєІіЇї"},
        {"\x80\x90\xA1\xA2", "ЂђЎў"},
        {"A-z 09", "A-z 09"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cp1251ToUtf8(c.cp1251), c.utf8) << c.utf8;
        EXPECT_EQ(utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
    }
}

TEST(Text1251, UnmappableAndMalformedBecomeQuestionMarks)
{
    const struct
    {
        const char *utf8;
        const char *cp1251;
    } cases[] = {
        {"\xE4\xB8\xAD", "?"},  // a Chinese character
        {"\xF0\x9F\x98\x80x", "?x"},  // an emoji
        {"\xFF", "?"},
        {"a\xD0", "a?"},  // cut off
        {"\xD0" "A", "?A"},  // broken: the next character survives
        {"\xC0\xAF", "??"},  // overlong
        {"\xED\xA0\x80", "???"},  // a surrogate
        {"\xE2\x82\xAC\x80", "\x88?"},  // a stray continuation byte
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

}  // namespace
}  // namespace vantrel
