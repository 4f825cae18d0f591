#pragma once

#include <string>

namespace vantrel
{

// An error text for a single-line status or message box: line breaks become blanks.
std::string oneLine(std::string text);

}  // namespace vantrel
