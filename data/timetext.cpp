/*
 * Formats time and date fields as text through a fixed local buffer; hours are not wrapped at 24,
 * so 90061 seconds gives "25:01:01".
 */
#include "timetext.h"

#include <chrono>
#include <cstdio>

namespace vantrel
{

std::string formatTime(std::int32_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string formatDate(std::int32_t days)
{
    // Day 31 gives 1970-02-01; negative counts give earlier dates.
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

}  // namespace vantrel
