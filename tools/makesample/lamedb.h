#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace makesample
{

// One satellite transponder of an Enigma2 channel list.
struct LamedbTransponder
{
    std::uint32_t dvbNamespace = 0;
    std::uint16_t tsId = 0;
    std::uint16_t orgNetId = 0;
    std::uint32_t frequencyKhz = 0;
    std::uint32_t symbolRate = 0;  // symbols per second
    int polarisation = 0;  // 0 horizontal, 1 vertical, 2 circular left, 3 circular right
    int orbitalPosition = 0;  // tenths of a degree, east positive
};

// One service of an Enigma2 channel list.
struct LamedbService
{
    std::uint16_t serviceId = 0;
    std::uint32_t dvbNamespace = 0;
    std::uint16_t tsId = 0;
    std::uint16_t orgNetId = 0;
    int serviceType = 0;  // DVB service type: 1, 17, 22, 25, 31 television, 2 and 10 radio
    std::string name;  // UTF-8, as the list gives it
    std::string provider;  // UTF-8
    std::map<int, int> cachedPids;  // cache slot (0 video, 1 audio, 3 PCR, 4 AC-3 audio, ...) -> value
    std::vector<std::uint16_t> caIds;  // CA system ids, in list order
};

struct Lamedb
{
    std::vector<LamedbTransponder> transponders;
    std::vector<LamedbService> services;
};

// Parses the text of an Enigma2 "lamedb" file of version 4: the
// "transponders" and "services" sections, each closed by "end". Lines after
// the services section are ignored; terrestrial and cable transponders are
// skipped. Throws std::runtime_error naming the line when the text is not
// such a list.
Lamedb parseLamedb(std::string_view text);

// Reads and parses a lamedb file. Throws std::runtime_error naming the path
// when it cannot be read or parsed.
Lamedb readLamedb(const std::string &path);

}  // namespace makesample
