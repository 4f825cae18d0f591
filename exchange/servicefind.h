#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "servicekey.h"
#include "table.h"

namespace vantrel
{

class TDM_7zi;

// What a search typed by the user finds among the services: those whose
// name holds the text, whatever the case of Latin and Cyrillic letters and
// with "ё" and "е" taken as one letter; when the text is a number, also the
// services whose SvcId or N is that number; when it is a key
// ("S13.0E-318-12400-3401" or "318-12400-3401"), the services of that key.
class ServiceFind
{
public:
    // text is UTF-8 as typed; blanks around it are not part of it. A key
    // is matched against db's transponders and satellites as they are now.
    ServiceFind(const TDM_7zi &db, std::string_view text);

    // An empty text finds nothing: the caller shows everything then.
    bool isEmpty() const { return m_needle.empty() && !m_number && m_keyCodes.empty(); }
    bool matches(const RecordView &service) const;

    // The byte a Windows-1251 letter is compared as: lower case, "ё" as "е".
    static unsigned char folded(unsigned char c) { return foldTable()[c]; }

private:
    static const std::array<unsigned char, 256> &foldTable();
    bool nameHolds(std::string_view name) const;

    std::string m_needle;  // folded Windows-1251; empty when the text has a letter the receiver lacks
    std::optional<std::int32_t> m_number;
    std::unordered_set<std::int32_t> m_keyCodes;  // services of the key typed
};

// Where a search leads without narrowing the view: the row of the next
// (step 1) or previous (step -1) service of services' view that find
// matches, counted from row `from` itself when inclusive, else from the
// row after (before) it; past the last row it goes on at the first, and
// the other way round. -1 when the view holds no hit.
// Whether find matches the service a favourite entry names (none: no).
bool entryMatches(const Table &services, const ServiceFind &find, const RecordView &entry);
int nextHit(const Table &services, const ServiceFind &find, int from, int step, bool inclusive);
// How many services of the view find matches, and how many of them come
// before row (so row's hit is number before + 1).
struct HitCount
{
    int total = 0;
    int before = 0;
};
HitCount countHits(const Table &services, const ServiceFind &find, int row);

}  // namespace vantrel
