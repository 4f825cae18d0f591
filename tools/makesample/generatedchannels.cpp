// Generated transponders and services that give the sample the size of a
// real receiver's database. Every value is arithmetic on the satellite,
// transponder and service numbers, so each run yields the same records.
#include <map>
#include <string>

#include "favouritegroups.h"
#include "samplebuilder.h"
#include "satelliteplan.h"

namespace makesample
{

namespace
{

// SplitMix64's finaliser: a fixed, well-spread mix of the inputs.
std::uint64_t mix(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0)
{
    // The products wrap modulo 2^64, which unsigned arithmetic allows. The final + 1 matters for
    // the all-zero input of the first transponder, because the steps below would turn 0 into 0
    // again.
    std::uint64_t x = a * 0x9E3779B97F4A7C15ULL + b * 0xC2B2AE3D27D4EB4FULL + c * 0x165667B19E3779F9ULL + 1;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

struct Theme
{
    std::string_view word;
    int group;  // favourite group the theme suggests, -1 for none
};

// pick chooses by remainder over the array size, so adding, removing or moving an entry changes
// the generated records. The same holds for the arrays below.
constexpr Theme TvThemes[] = {
    {"Канал", -1}, {"Новости", Fav::News}, {"Кино", Fav::Movies}, {"Спорт", Fav::Sport}
    , {"Музыка", Fav::Music}, {"Детский", Fav::Kids}, {"Наука", Fav::Knowledge}, {"Юмор", Fav::Entertainment}
    , {"Сериал", Fav::Movies}, {"Регион", -1}, {"Магазин", -1}, {"Channel", -1}, {"News", Fav::News}
    , {"Movie", Fav::Movies}, {"Sport", Fav::Sport}, {"Music", Fav::Music}, {"Kids", Fav::Kids}
    , {"Docu", Fav::Knowledge}, {"Fun", Fav::Entertainment}};

constexpr std::string_view RadioWords[] = {"Радио", "Волна", "Ретро", "Radio", "Jazz"};

// 27500 is listed twice, which makes it twice as likely as the others.
constexpr int KuSymbolRates[] = {27500, 29900, 30000, 22000, 27500, 45000, 13333, 6111};
constexpr int CSymbolRates[] = {3333, 4444, 7500, 14400, 30000, 2850};

// Transponder i of n on satellite number sat, spread over the band with the
// two polarisations interleaved half a channel apart.
int frequencyOf(Band band, int sat, int i, int n)
{
    // Rounded up so that an odd n has room for its last transponder; n must be at least 1, or the
    // spacing divides by zero. For Ku, sat 2, i 3 and n 10 there are 5 per polarisation, a spacing
    // of 408, and the result is 10700 + 2 + 408 + 204 = 11314.
    const int perPolarisation = (n + 1) / 2;
    const int low = band == Band::C ? 3400 : 10700;
    const int width = band == Band::C ? 790 : 2040;
    const int spacing = width / perPolarisation;
    return low + sat + (i / 2) * spacing + (i % 2) * (spacing / 2);
}

template <typename T, std::size_t N>
const T &pick(const T (&values)[N], std::uint64_t h)
{
    return values[h % N];
}

}  // namespace

void SampleBuilder::addGeneratedChannels()
{
    // One counter per word runs across all satellites, so a word and number pair does not repeat.
    // The " HD" and " FM" endings are added after the number.
    std::map<std::string_view, int> nextNumber;
    auto numbered = [&nextNumber](std::string_view word) {
        return std::string(word) + " " + std::to_string(++nextNumber[word]);
    };

    for (std::size_t sat = 0; sat < SatellitePlan.size(); ++sat) {
        const SatelliteSpec &plan = SatellitePlan[sat];
        const int n = plan.generatedTransponders;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t h = mix(sat, static_cast<std::uint64_t>(i));
            Transponder t;
            t.satellite = satelliteCode(plan.tenths);
            t.freqMhz = frequencyOf(plan.band, static_cast<int>(sat), i, n);
            t.symbolRate = plan.band == Band::C ? pick(CSymbolRates, h) : pick(KuSymbolRates, h);
            t.polar = i % 2;
            t.orgNetId = plan.orgNetId;
            // Satellite 2 with i 3 gives 2004. The ids of two satellites stay apart as long as
            // neither has more than 1000 transponders.
            t.tsId = static_cast<int>(sat) * 1000 + i + 1;
            t.network = plan.network;
            const std::int32_t transponder = appendTransponder(t);

            // Zero to four TV services, and on about a quarter of the transponders one to three
            // radio services. Both can be zero, which leaves a transponder without services.
            const int tvCount = static_cast<int>(h % 5);
            const int radioCount = (h >> 8) % 4 == 0 ? 1 + static_cast<int>((h >> 16) % 3) : 0;
            for (int k = 0; k < tvCount + radioCount; ++k) {
                // k + 1 keeps the third input above zero, so the first service does not get the
                // transponder's own hash again. The choices below read g at different shifts so
                // that they do not simply follow each other.
                const std::uint64_t g
                    = mix(sat, static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(k) + 1);
                Service s;
                s.tv = k < tvCount;
                s.transponder = transponder;
                s.satellite = t.satellite;
                // With i 3 and k 2 this is 43. k is at most 6, so the last digit runs from 1 to 7
                // and ids on different transponders of a satellite cannot meet.
                s.serviceId = 10 * (i + 1) + k + 1;
                planPids(s, k);
                // The plan must name at least one CA system, or the remainder divides by zero.
                s.caSystemId = plan.caSystems[(g >> 24) % plan.caSystems.size()];
                s.eit = g % 3 != 0;
                s.skip = g % 50 == 0;
                if (s.tv) {
                    const Theme &theme = pick(TvThemes, g >> 4);
                    s.name = numbered(theme.word);
                    // The group is tested first because -1 must not reach favBit, where it would
                    // be a negative shift.
                    if (theme.group >= 0 && (g >> 12) % 4 == 0)
                        s.favourites |= favBit(theme.group);
                    // About one TV service in five is HD. Only these can get ac3, and about a
                    // third of them join the Hd group.
                    if ((g >> 16) % 5 == 0) {
                        s.name += " HD";
                        s.ac3 = (g >> 20) % 2 == 0;
                        if ((g >> 28) % 3 == 0)
                            s.favourites |= favBit(Fav::Hd);
                    }
                    if ((g >> 32) % 97 == 0)
                        s.favourites |= favBit(Fav::Favourites);
                } else {
                    s.name = numbered(pick(RadioWords, g >> 4));
                    if ((g >> 16) % 3 == 0)
                        s.name += " FM";
                    if ((g >> 12) % 5 == 0)
                        s.favourites |= favBit(Fav::Radio);
                }
                appendService(s);
            }
        }
    }
}

}  // namespace makesample
