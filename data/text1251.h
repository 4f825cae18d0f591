#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel
{

// Windows-1251 bytes to UTF-8 by the WHATWG windows-1251 table (0x98, which
// the table leaves unassigned, maps to U+0098).
std::string cp1251ToUtf8(std::string_view bytes);

// The same conversion into a buffer of the caller's: the UTF-8 length of
// bytes, and writing them at `at` (which has room for that length); returns
// the end of what was written.
std::size_t utf8LengthOf1251(std::string_view bytes);
char *write1251AsUtf8(std::string_view bytes, char *at);

// UTF-8 to Windows-1251; a character the code page lacks becomes '?'.
// Malformed UTF-8 sequences become '?' as well.
std::string utf8ToCp1251(std::string_view utf8);

}  // namespace vantrel
