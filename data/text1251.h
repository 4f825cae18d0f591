#pragma once

#include <string>
#include <string_view>

namespace vantrel
{

// Windows-1251 bytes to UTF-8 by the WHATWG windows-1251 table (0x98, which
// the table leaves unassigned, maps to U+0098).
std::string cp1251ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1251; a character the code page lacks becomes '?'.
// Malformed UTF-8 sequences become '?' as well.
std::string utf8ToCp1251(std::string_view utf8);

}  // namespace vantrel
