#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace makesample
{

// A service name as the service table holds it: Windows-1251 bytes and the
// code-page marker that the receiver puts in front of Cyrillic names.
struct ServiceName
{
    std::string text;
    int codePage = 0;
};

// Turns UTF-8 text into Windows-1251 text of at most size characters that
// survives the receiver's charset unchanged: Ё and ё become Е and е, and any
// other character the receiver would not give back as it was (control codes,
// letters outside its table) becomes '?'. Trailing blanks left by the cut are
// dropped.
std::string receiverText(std::string_view utf8, std::size_t size);

// Like receiverText for a service name of a 32-character field; a name with
// Cyrillic letters gets code page 1 and loses one character to the marker,
// which the receiver stores inside the same 32 bytes.
ServiceName serviceName(std::string_view utf8);

}  // namespace makesample
