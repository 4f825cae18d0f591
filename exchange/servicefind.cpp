/*
 * Finds services by a typed text, which may be part of a name, a number or a service key. The
 * constructor prepares these tests once, so that matching a record needs no more parsing. The
 * functions after it walk a table with the prepared search to step between hits, count them, or
 * test a favourite entry through the service it points to. Key hits are Codes gathered from the
 * database at construction, so they reflect its services at that moment.
 */
#include "servicefind.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "DataModule_7zi.h"
#include "schema.h"
#include "servicecatalog.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

const std::array<unsigned char, 256> &ServiceFind::foldTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
        for (int c = 'A'; c <= 'Z'; ++c)
            t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 'a');
        // Windows-1251: А..Я at 0xC0..0xDF, а..я at 0xE0..0xFF; Ё 0xA8, ё 0xB8.
        for (int c = 0xC0; c <= 0xDF; ++c)
            t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 0x20);
        // Both cases of Ё become the small е, the byte that Е (0xC5) also folds to, so either
        // spelling finds the other.
        t[0xA8] = 0xE5;
        t[0xB8] = 0xE5;
        // Ukrainian and Belarusian letters the receiver shows: Є І Ї Ў Ґ.
        t[0xAA] = 0xBA;
        t[0xB2] = 0xB3;
        t[0xAF] = 0xBF;
        t[0xA1] = 0xA2;
        t[0xA5] = 0xB4;
        return t;
    }();
    return table;
}

ServiceFind::ServiceFind(const TDM_7zi &db, std::string_view text)
{
    text = trimmed(text);
    // Blank text sets up none of the tests, so matches is false for every service.
    if (text.empty())
        return;
    // Letters the receiver cannot show are in no name: the name test finds
    // nothing then, while a number or key still may.
    const std::string bytes = utf8ToCp1251(text);
    if (cp1251ToUtf8(bytes) == text) {
        m_needle.reserve(bytes.size());
        for (const char c : bytes)
            m_needle.push_back(static_cast<char>(folded(static_cast<unsigned char>(c))));
    }
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must take up the whole text: "24h" stops at the h and a value beyond 32 bits
    // gives an error, so neither sets m_number.
    if (error == std::errc() && end == text.data() + text.size())
        m_number = number;
    if (const std::optional<ListKey> key = parseKey(text); key && !m_number) {
        for (const ServiceInfo &s : catalogServices(db, CatalogNames::Left)) {
            // A key without a position accepts its ids on any satellite; one with a position needs
            // a service whose satellite was found.
            const bool samePosition = !key->hasPosition || (s.hasSatellite && s.key.position == key->key.position);
            if (s.hasTransponder && samePosition && s.key.onid == key->key.onid && s.key.tsid == key->key.tsid
                && s.key.sid == key->key.sid)
                m_keyCodes.insert(s.code);
        }
    }
}

bool ServiceFind::nameHolds(std::string_view name) const
{
    if (m_needle.empty() || name.size() < m_needle.size())
        return false;
    // Only the name's byte is folded here, since m_needle was folded when it was built.
    const auto same = [](char a, char b) { return folded(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b); };
    return std::search(name.begin(), name.end(), m_needle.begin(), m_needle.end(), same) != name.end();
}

bool ServiceFind::matches(const RecordView &service) const
{
    // A number that equals neither SvcId nor N still goes on to the name test, so "24" can also
    // find "News 24".
    if (m_number && (service.asInt(SvcF::SvcId) == *m_number || service.asInt(SvcF::N) == *m_number))
        return true;
    if (!m_keyCodes.empty() && m_keyCodes.contains(service.asInt(SvcF::Code)))
        return true;
    return nameHolds(service.asText(SvcF::Name));
}

int nextHit(const Table &services, const ServiceFind &find, int from, int step, bool inclusive)
{
    const int rows = services.recordCount();
    if (rows == 0 || find.isEmpty())
        return -1;
    step = step < 0 ? -1 : 1;
    from = std::clamp(from, 0, rows - 1);
    // Adding rows keeps the dividend from going negative: with 5 rows, a step back from row 0
    // gives (0 - 1 + 5) % 5 = 4. When not inclusive, from is tried last, so a sole hit there is
    // returned again.
    int row = inclusive ? from : (from + step + rows) % rows;
    for (int seen = 0; seen < rows; ++seen) {
        if (find.matches(services.row(row)))
            return row;
        row = (row + step + rows) % rows;
    }
    return -1;
}

HitCount countHits(const Table &services, const ServiceFind &find, int row)
{
    HitCount count;
    if (find.isEmpty())
        return count;
    for (int r = 0; r < services.recordCount(); ++r) {
        if (find.matches(services.row(r))) {
            ++count.total;
            // Hits strictly above row are counted: with hits at 2, 5 and 9 and row 5, before is 1
            // and total 3.
            count.before += r < row ? 1 : 0;
        }
    }
    return count;
}

bool entryMatches(const Table &services, const ServiceFind &find, const RecordView &entry)
{
    // An entry whose Service_Code leads to no service never matches.
    const RecordView service = services.findByCode(entry.asInt(FavF::Service_Code));
    return !service.isNull() && find.matches(service);
}

}  // namespace vantrel
