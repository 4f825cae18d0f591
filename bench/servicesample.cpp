/*
 * Makes the name and field values of a service from its index by arithmetic alone, so the same
 * index and table sizes give the same service.
 */
#include "servicesample.h"

#include <array>
#include <string_view>

#include "text1251.h"

namespace vantrel::bench
{

namespace
{

constexpr std::array<std::string_view, 12> CyrillicStems{
    "Первый канал"
    , "Россия"
    , "НТВ"
    , "Культура"
    , "Звезда"
    , "Мир"
    , "Матч Спорт"
    , "Дом кино"
    , "Музыка"
    , "Новости 24"
    , "Украина"
    , "Їжак ТВ"
};

constexpr std::array<std::string_view, 12> LatinStems{
    "Eurosport"
    , "Discovery"
    , "BBC World"
    , "Sky News"
    , "Rai Uno"
    , "TVE Internacional"
    , "Arte"
    , "CNN Intl"
    , "MTV Hits"
    , "Fox Life"
    , "Das Erste"
    , "France 24"
};

// Knuth's multiplicative hash: spreads consecutive indexes over 16 bits.
std::int32_t scatter(int i)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(i) * 2654435761U) >> 16) & 0xFFFF;
}

}  // namespace

std::string sampleName(int i)
{
    // The script changes every two services and the stem every four, so 6 gives "Discovery 6". One
    // index serves both lists, so the Latin one must not be shorter.
    const std::size_t stem = static_cast<std::size_t>(i / 4) % CyrillicStems.size();
    const bool cyrillic = (i / 2) % 2 == 0;
    std::string name = cyrillic ? utf8ToCp1251(CyrillicStems[stem]) : std::string(LatinStems[stem]);
    name += ' ';
    name += std::to_string(i);
    return name;
}

ServiceSample serviceSample(int i, int transponders, int satellites)
{
    ServiceSample s;
    s.svcId = scatter(i);
    s.typCh = i % 2 == 0 ? 1 : 0;
    s.tpIdx = transponders > 0 ? i % transponders : 0;
    // Taken from the transponder, not from i, to agree with fillTransponders(): with 10
    // transponders and 4 satellites, service 13 is on transponder 3 and so satellite 3, where 13 %
    // 4 would give 1.
    s.satIdx = satellites > 0 ? s.tpIdx % satellites : 0;
    if (i % 5 == 0)
        s.favIdx = 1 << (i % 16);
    // A multiple of 50 is also one of 5, so this adds to the bit set above: service 50 gets bits 2
    // and 1, making 6.
    if (i % 50 == 0)
        s.favIdx |= 1 << ((i / 50) % 16);
    s.pmtPid = 32 + i % 8000;
    s.pcrPid = 100 + i % 7000;
    s.videoPid = s.typCh == 1 ? 200 + i % 7000 : 0;
    s.audioPid = 300 + i % 7000;
    s.caSystemId = i % 3 == 0 ? 0x400 : 0;
    s.name = sampleName(i);
    return s;
}

}  // namespace vantrel::bench
