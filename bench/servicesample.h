#pragma once

#include <cstdint>
#include <string>

namespace vantrel::bench
{

// The values of one generated service. The same index always gives the same
// values, so every run measures the same data.
struct ServiceSample
{
    std::int32_t svcId = 0;  // scattered, so sorting on it does real work
    std::int32_t typCh = 0;  // 1 TV for even indexes, 0 radio for odd ones
    std::int32_t tpIdx = 0;
    std::int32_t satIdx = 0;
    std::int32_t favIdx = 0;  // about one service in five belongs to a group, some to two
    std::int32_t pmtPid = 0;
    std::int32_t pcrPid = 0;
    std::int32_t videoPid = 0;
    std::int32_t audioPid = 0;
    std::int32_t caSystemId = 0;
    std::string name;  // Windows-1251; Cyrillic and Latin names alternate in pairs
};

// Service i of a list whose services spread over `transponders`
// transponders, transponder t lying on satellite t % satellites.
ServiceSample serviceSample(int i, int transponders, int satellites);

// A name in Windows-1251 for item i, Cyrillic for some i, Latin for others;
// at most 24 characters.
std::string sampleName(int i);

}  // namespace vantrel::bench
