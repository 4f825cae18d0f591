/*
 * Parses the text of an Enigma2 service list, format 4, into a Lamedb. readLamedb loads the file
 * and passes it to parseLamedb, which takes one LineReader through the header, the transponders
 * and the services in that fixed order. The reader's position is the state they share: each
 * section reader takes lines until it meets "end", and the next step carries on from there. Input
 * that does not fit throws with a line number, and readLamedb adds the path in front.
 */
#include "lamedb.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace makesample
{

namespace
{

// Walks the text line by line and keeps the line number for messages.
class LineReader
{
public:
    // Keeps just a view, so the text must outlive the reader and the lines it hands out.
    explicit LineReader(std::string_view text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    int lineNumber() const { return m_line; }

    // Returns the next line without its LF or CR LF. Running out of text throws, so the section
    // loops end even when "end" is missing. A newline at the very end of the text does not produce
    // an extra empty line.
    std::string_view next()
    {
        if (atEnd())
            fail("unexpected end of the list");
        const std::size_t end = m_text.find('\n', m_pos);
        std::string_view line = m_text.substr(m_pos, end == std::string_view::npos ? std::string_view::npos
                                                                                    : end - m_pos);
        m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
        ++m_line;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    [[noreturn]] void fail(const std::string &what) const
    {
        throw std::runtime_error("line " + std::to_string(m_line) + ": " + what);
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 0;
};

// Empty parts are kept, so fields stay at their index: "a::b" gives three parts and an empty text
// gives one empty part.
std::vector<std::string_view> split(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// The whole text must be a number that fits T: "12x" fails, and so does hexadecimal 10000 for a
// 16-bit id. from_chars does not accept a leading plus, so it is stepped over first.
template <typename T>
T number(const LineReader &in, std::string_view text, int base)
{
    T value{};
    const char *first = text.data();
    const char *last = text.data() + text.size();
    if (!text.empty() && text.front() == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value, base);
    if (error != std::errc() || end != last || first == last)
        in.fail("not a number: \"" + std::string(text) + "\"");
    return value;
}

void expectLine(LineReader &in, std::string_view expected)
{
    if (in.next() != expected)
        in.fail("expected \"" + std::string(expected) + "\"");
}

// "NNNNNNNN:TTTT:OOOO" then "\ts freq:sr:pol:fec:orbpos:inversion:flags[:...]" then "/".
void readTransponders(LineReader &in, Lamedb &db)
{
    for (;;) {
        const std::string_view key = in.next();
        if (key == "end")
            return;
        const auto keyParts = split(key, ':');
        if (keyParts.size() != 3)
            in.fail("expected a transponder key \"namespace:tsid:onid\"");
        const std::string_view data = in.next();
        // The letter after the tab names the kind of transponder, and the fields start at index 3,
        // after the space.
        if (data.size() < 3 || data[0] != '\t' || data[2] != ' ')
            in.fail("expected a tab-indented transponder line");
        // Other kinds are read past without being stored, but their closing "/" is still required
        // below.
        if (data[1] == 's') {
            const auto f = split(data.substr(3), ':');
            if (f.size() < 5)
                in.fail("a satellite transponder line needs at least five fields");
            LamedbTransponder t;
            t.dvbNamespace = number<std::uint32_t>(in, keyParts[0], 16);
            t.tsId = number<std::uint16_t>(in, keyParts[1], 16);
            t.orgNetId = number<std::uint16_t>(in, keyParts[2], 16);
            t.frequencyKhz = number<std::uint32_t>(in, f[0], 10);
            t.symbolRate = number<std::uint32_t>(in, f[1], 10);
            t.polarisation = number<int>(in, f[2], 10);
            // In tenths of a degree: 3300 becomes -300, which is 30.0 west, while 130 stays 13.0
            // east.
            int position = number<int>(in, f[4], 10);
            // West positions are written either negative or as 3600 minus the degrees.
            if (position > 1800)
                position -= 3600;
            t.orbitalPosition = position;
            db.transponders.push_back(t);
        }
        expectLine(in, "/");
    }
}

// "SSSS:NNNNNNNN:TTTT:OOOO:type:number[:...]", the name, then "p:provider,c:TTVVVV,C:caid,f:flags".
void readServices(LineReader &in, Lamedb &db)
{
    for (;;) {
        const std::string_view reference = in.next();
        if (reference == "end")
            return;
        const auto r = split(reference, ':');
        if (r.size() < 6)
            in.fail("expected a service reference \"sid:namespace:tsid:onid:type:number\"");
        LamedbService s;
        s.serviceId = number<std::uint16_t>(in, r[0], 16);
        s.dvbNamespace = number<std::uint32_t>(in, r[1], 16);
        s.tsId = number<std::uint16_t>(in, r[2], 16);
        s.orgNetId = number<std::uint16_t>(in, r[3], 16);
        s.serviceType = number<int>(in, r[4], 10);
        // Taken as it stands, so a channel named "end" does not close the section; that word
        // counts just where a reference is expected.
        s.name = std::string(in.next());
        for (std::string_view item : split(in.next(), ',')) {
            // Items without a letter and colon are passed over, as are unknown letters in the
            // switch, so additional fields do not stop the import.
            if (item.size() < 2 || item[1] != ':')
                continue;
            const std::string_view value = item.substr(2);
            switch (item[0]) {
            case 'p':
                s.provider = std::string(value);
                break;
            case 'c':
                if (value.size() != 6)
                    in.fail("a cached PID is written as six hexadecimal digits");
                // The first two digits are the slot and the other four the PID: 000101 stores 257
                // in slot 0. A repeated slot replaces the earlier value, and the PID's range is
                // checked later, in addChannelLists.
                s.cachedPids[number<int>(in, value.substr(0, 2), 16)] = number<int>(in, value.substr(2), 16);
                break;
            case 'C':
                // Ids keep the order of the line, which matters because caSystemOf takes the first
                // one it knows.
                s.caIds.push_back(number<std::uint16_t>(in, value, 16));
                break;
            default:
                break;
            }
        }
        db.services.push_back(std::move(s));
    }
}

}  // namespace

Lamedb parseLamedb(std::string_view text)
{
    LineReader in(text);
    expectLine(in, "eDVB services /4/");
    Lamedb db;
    expectLine(in, "transponders");
    readTransponders(in, db);
    expectLine(in, "services");
    readServices(in, db);
    return db;
}

Lamedb readLamedb(const std::string &path)
{
    // Binary mode leaves the bytes as they are; LineReader deals with the CR of CR LF line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        throw std::runtime_error("cannot read " + path);
    try {
        return parseLamedb(text.str());
    } catch (const std::runtime_error &e) {
        throw std::runtime_error(path + ", " + e.what());
    }
}

}  // namespace makesample
