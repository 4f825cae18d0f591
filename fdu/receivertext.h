#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantrel
{

// Receiver bytes to editor text (Windows-1251): at most n bytes, never past
// the end of bytes, stopping at a zero byte; 0x86 and 0x87 are dropped and the
// Cyrillic letters move from their ISO 8859-5 places to Windows-1251.
std::string DecodeReceiverText(std::span<const std::uint8_t> bytes, std::size_t n);
// The same text appended to out.
void AppendReceiverText(std::string &out, std::span<const std::uint8_t> bytes, std::size_t n);

// Editor text to receiver bytes, one byte per character, no terminator.
std::string EncodeReceiverText(std::string_view text);

}  // namespace vantrel
