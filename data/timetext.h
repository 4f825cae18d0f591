#pragma once

#include <cstdint>
#include <string>

namespace vantrel
{

// "HH:MM:SS" of a time field (seconds since midnight); a duration of a whole
// day shows as "24:00:00".
std::string formatTime(std::int32_t seconds);

// "YYYY-MM-DD" of a date field (days since 1970-01-01).
std::string formatDate(std::int32_t days);

}  // namespace vantrel
