/*
 * Breaks one reading of the system time into local calendar fields and derives both the day number
 * and the seconds from it, so the two agree even around midnight.
 */
#include "display.h"

#include <chrono>
#include <ctime>

namespace vantrel
{

LocalDateTime SystemClock::now() const
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const auto day = std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                                 std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                                 std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    LocalDateTime result;
    // The local date is counted as it stands, without a zone shift: 1970-01-02 gives 1.
    result.days = static_cast<std::int32_t>(std::chrono::sys_days{day}.time_since_epoch().count());
    result.seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return result;
}

}  // namespace vantrel
