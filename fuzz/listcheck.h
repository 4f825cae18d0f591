#pragma once

#include <string>
#include <string_view>

#include "channellist.h"

namespace vantrelfuzz
{

// What makes text unfit to show as a message: bytes that are not UTF-8, or
// control characters (C0, DEL, C1) other than those allowed, which a
// terminal would obey. Empty when it is fit.
std::string unreadable(std::string_view text, std::string_view allowedControls = {});

// What is wrong with the list read from text; empty when nothing is.
std::string listProblem(std::string_view text, const vantrel::ChannelList &list);

}  // namespace vantrelfuzz
