#include "channellist.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <iterator>
#include <limits>

#include "jsonlist.h"
#include "listflags.h"
#include "servicecatalog.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Length of the UTF-8 sequence starting at s[i]; 0 when it is not one.
// Overlong forms, surrogates and code points past U+10FFFF are not UTF-8:
// text holding them is Windows-1251 (or junk), and quoted in a message as
// UTF-8 they would pass on bytes no UTF-8 reader shows.
std::size_t utf8Sequence(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t length = 0;
    // The range the byte after the lead may take; the others are 0x80..0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > s.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The 1-based line of the first byte that is not UTF-8; 0 when all is UTF-8.
int firstNonUtf8Line(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        // Eight ASCII bytes at a time: most of any list is ASCII.
        std::uint64_t eight = 0;
        if (i + sizeof eight <= s.size()) {
            std::memcpy(&eight, s.data() + i, sizeof eight);
            if ((eight & 0x8080808080808080ULL) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        // Cyrillic letters, the rest of most lists, are two bytes each.
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        const std::size_t n = utf8Sequence(s, i);
        if (n == 0)
            return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(i), '\n'));
        i += n;
    }
    return 0;
}

// Lines in text, counting a last one without its line feed.
std::size_t lineCount(std::string_view text)
{
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

// A list's N: decimal digits between blanks, 1 or more, as an int holds.
std::optional<int> parseNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        const unsigned digit = digitValue(c);
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<int>(value);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Comma-separated fields of one line; a field in double quotes may hold
// commas and doubled quotes. false when a quote is left open. Fields are
// views into the line; only a field with doubled quotes is written out, into
// unescaped. A list has tens of thousands of lines.
bool csvFields(std::string_view line, std::vector<std::string_view> &fields, std::deque<std::string> &unescaped)
{
    fields.clear();
    if (!unescaped.empty())
        unescaped.clear();
    // One plain scan: the fields are short, so a search call for each
    // separator would cost more than it saves.
    const char *const end = line.data() + line.size();
    const char *at = line.data();
    while (true) {
        std::string_view field;
        const bool quoted = at != end && *at == '"';
        if (quoted) {
            const char *piece = ++at;  // the text since the last doubled quote
            std::string *written = nullptr;
            while (true) {
                const char *quote = piece;
                while (quote != end && *quote != '"')
                    ++quote;
                if (quote == end)
                    return false;
                const bool doubled = quote + 1 != end && quote[1] == '"';
                if (doubled && written == nullptr)
                    written = &unescaped.emplace_back();
                if (written != nullptr)
                    written->append(piece, quote);
                if (doubled) {
                    *written += '"';
                    piece = quote + 2;
                    continue;
                }
                field = written != nullptr ? std::string_view(*written)
                                           : std::string_view(piece, static_cast<std::size_t>(quote - piece));
                at = quote + 1;
                break;
            }
        }
        const char *comma = at;
        while (comma != end && *comma != ',')
            ++comma;
        // Text after a closing quote (there should be none) is left out.
        if (!quoted)
            field = std::string_view(at, static_cast<std::size_t>(comma - at));
        fields.push_back(field);
        if (comma == end)
            return true;
        at = comma + 1;
    }
}

// UTF-8 to Windows-1251 for the common case: ASCII and the 64 Russian
// letters А…я, two bytes each. Anything else goes through the general
// conversion. Half the names of a list are Cyrillic, so this is most of them.
std::string listNameToCp1251(std::string_view text)
{
    // Written to a buffer on the stack and made a string once: most names
    // then fit the string's own buffer, and no append checks for room.
    char buffer[128];
    if (text.size() > sizeof buffer)
        return utf8ToCp1251(text);
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            buffer[length++] = static_cast<char>(c);
            continue;
        }
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (c == 0xD0 && next >= 0x90 && next <= 0xBF)
            buffer[length++] = static_cast<char>(next + 0x30);  // U+0410..U+043F: 0xC0..0xEF
        else if (c == 0xD1 && next >= 0x80 && next <= 0x8F)
            buffer[length++] = static_cast<char>(next + 0x70);  // U+0440..U+044F: 0xF0..0xFF
        else
            return utf8ToCp1251(text);
        ++i;
    }
    return std::string(buffer, length);
}

// TV for a source "DST…", radio for "DSR…"; Any for any other.
ListKind sourceKind(std::string_view source)
{
    if (source.size() < 3 || source[0] != 'D' || source[1] != 'S')
        return ListKind::Any;
    return source[2] == 'T' ? ListKind::Tv : source[2] == 'R' ? ListKind::Radio : ListKind::Any;
}

// Reads lines into entries one after another from out, which has room for
// one entry per line.
class ListReader
{
public:
    ListReader(bool cp1251, ListEntry *out)
        : m_cp1251(cp1251)
        , m_out(out)
    {
    }

    std::vector<ListMessage> messages;
    std::size_t count() const { return m_count; }

    void csvLine(int line, std::string_view text)
    {
        if (plainCsvLine(line, text))
            return;
        if (!csvFields(text, m_fields, m_unescaped) || m_fields.size() < 5) {
            fail(line, "not a list line of the form ,N,,KEY,\"Name\",SOURCE,FLAGS");
            return;
        }
        const std::vector<std::string_view> &f = m_fields;
        ListEntry entry;
        entry.line = line;
        if (!number(entry, f[1]) || !key(entry, f[3]))
            return;
        entry.name = name(f[4]);
        const std::string_view source = f.size() > 5 ? trimmed(f[5]) : std::string_view();
        entry.kind = sourceKind(source);
        if (entry.kind == ListKind::Any && !source.empty())
            messages.push_back({line, "unknown source " + quoteForMessage(source, m_cp1251) + "; TV or radio not known"});
        // A line without the flags column says nothing about them; an empty
        // column says the service is in no group, neither locked nor skipped.
        if (f.size() > 6) {
            if (const std::optional<ListFlags> flags = parseListFlags(trimmed(f[6]))) {
                takeFlags(entry, *flags);
            } else {
                messages.push_back({line, "unknown flags " + quoteForMessage(f[6], m_cp1251) + "; the service keeps its own"});
            }
        }
        add(std::move(entry));
    }

    void txtLine(int line, std::string_view text)
    {
        const std::size_t first = text.find(';');
        if (first == std::string_view::npos) {
            fail(line, "not a list line of the form N;Name;KEY");
            return;
        }
        ListEntry entry;
        entry.line = line;
        if (!number(entry, text.substr(0, first)))
            return;
        std::string_view rest = text.substr(first + 1);
        const std::size_t last = rest.rfind(';');
        if (last != std::string_view::npos) {
            if (!key(entry, rest.substr(last + 1)))
                return;
            rest = rest.substr(0, last);
        }
        entry.name = name(rest);
        add(std::move(entry));
    }

private:
    // The line as exports write it, ",N,,KEY,"Name",SOURCE,FLAGS" with the
    // name free of quotes and nothing to trim or report, read in one pass
    // over it; false, with nothing added, for any other line, which the
    // general reading then takes.
    bool plainCsvLine(int line, std::string_view text)
    {
        const char *at = text.data();
        const char *const end = at + text.size();
        const auto upTo = [&at, end](char stop) {
            const char *const begin = at;
            while (at != end && *at != stop)
                ++at;
            return std::string_view(begin, static_cast<std::size_t>(at - begin));
        };
        if (at == end || *at++ != ',')
            return false;
        const std::optional<int> number = parseNumber(upTo(','));
        if (!number || at == end || *at++ != ',' || at == end || *at++ != ',')
            return false;
        const std::string_view keyText = upTo(',');
        if (keyText.empty() || at == end || ++at == end || *at != '"')
            return false;
        ++at;
        const std::string_view nameText = upTo('"');
        if (at == end || at + 1 == end || at[1] != ',')
            return false;
        at += 2;
        const std::string_view source = upTo(',');
        const bool hasFlags = at != end;
        const std::string_view flagsText = hasFlags ? std::string_view(at + 1, static_cast<std::size_t>(end - at - 1))
                                                    : std::string_view();
        const ListKind kind = sourceKind(source);
        if (kind == ListKind::Any && !source.empty())
            return false;
        if (source.ends_with(' ') || source.ends_with('\t') || flagsText.find(',') != std::string_view::npos)
            return false;
        std::optional<ListKey> key = parseKey(keyText);
        if (!key)
            return false;
        std::optional<ListFlags> flags;
        if (hasFlags) {
            flags = parseListFlags(flagsText);
            if (!flags)
                return false;
        }
        ListEntry entry;
        entry.line = line;
        entry.number = *number;
        entry.kind = kind;
        entry.key = key;
        entry.name = name(nameText);
        if (flags)
            takeFlags(entry, *flags);
        add(std::move(entry));
        return true;
    }

    static void takeFlags(ListEntry &entry, const ListFlags &flags)
    {
        entry.hasFlags = true;
        entry.groups = flags.groups;
        entry.groupBits = ListFlagGroups;
        entry.lock = flags.lock;
        entry.skip = flags.skip;
    }

    void add(ListEntry &&entry) { m_out[m_count++] = std::move(entry); }
    void fail(int line, std::string text) { messages.push_back({line, std::move(text) + "; line skipped"}); }

    bool number(ListEntry &entry, std::string_view text)
    {
        const std::optional<int> n = parseNumber(text);
        if (!n) {
            fail(entry.line, "bad number " + quoteForMessage(text, m_cp1251));
            return false;
        }
        entry.number = *n;
        return true;
    }

    bool key(ListEntry &entry, std::string_view text)
    {
        text = trimmed(text);
        if (text.empty())
            return true;
        entry.key = parseKey(text);
        if (!entry.key)
            fail(entry.line, "unknown key " + quoteForMessage(text, m_cp1251));
        return entry.key.has_value();
    }

    std::string name(std::string_view text) const
    {
        return m_cp1251 ? std::string(text) : listNameToCp1251(text);
    }

    bool m_cp1251;
    ListEntry *m_out;
    std::size_t m_count = 0;
    std::vector<std::string_view> m_fields;  // of the current csv line
    std::deque<std::string> m_unescaped;  // its quoted fields that held doubled quotes
};

// Lists this long are read in two halves at once.
constexpr std::size_t TwoHalvesFrom = 256 * 1024;

// Each line of text without its line end; a carriage return before the
// line feed is left out too.
template <typename EachLine>
void forEachLine(std::string_view text, EachLine eachLine)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view current = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (current.ends_with('\r'))
            current.remove_suffix(1);
        if (!eachLine(current))
            return;
    }
}

// csv when the first line that is not blank starts with a comma; nothing
// when every line is blank.
std::optional<bool> csvFormat(std::string_view text)
{
    std::optional<bool> csv;
    forEachLine(text, [&csv](std::string_view line) {
        if (trimmed(line).empty())
            return true;
        csv = line.front() == ',';
        return false;
    });
    return csv;
}

// Reads the lines of text into reader, the first of them numbered line.
void readLines(ListReader &reader, std::string_view text, int line, bool csv)
{
    forEachLine(text, [&](std::string_view current) {
        ++line;
        if (!trimmed(current).empty()) {
            if (csv)
                reader.csvLine(line - 1, current);
            else
                reader.txtLine(line - 1, current);
        }
        return true;
    });
}

}  // namespace

std::string quoteForMessage(std::string_view text, bool cp1251)
{
    // Characters are counted as the list holds them: one byte each in
    // Windows-1251, a lead byte and its continuation bytes in UTF-8.
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < QuoteMax; ++characters) {
        ++end;
        while (!cp1251 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    const std::string utf8 = cp1251 ? cp1251ToUtf8(text.substr(0, end)) : std::string(text.substr(0, end));
    std::string quoted = "\"";
    quoted.reserve(utf8.size() + 5);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // C0 controls, DEL, and the C1 controls U+0080..U+009F (0xC2 0x80..0x9F).
        if (byte < 0x20 || byte == 0x7F) {
            quoted += '?';
        } else if (byte == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80) {
            quoted += '?';
            ++i;
        } else {
            quoted += utf8[i];
        }
    }
    return quoted + (end < text.size() ? "...\"" : "\"");
}

ChannelList readChannelList(std::string_view text)
{
    std::vector<ListMessage> notes;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        ChannelList list;
        list.messages.push_back({1, "UTF-16 text is not read; save the list as UTF-8"});
        return list;
    }
    if (text.starts_with(Utf8Bom)) {
        text.remove_prefix(Utf8Bom.size());
        notes.push_back({1, "UTF-8 byte order mark skipped"});
    }
    const int badLine = firstNonUtf8Line(text);
    if (badLine > 0)
        notes.push_back({badLine, "not UTF-8; the list is read as Windows-1251"});

    ChannelList list;
    list.messages = std::move(notes);
    if (looksLikeJsonList(text)) {
        // json is UTF-8; a json list saved in Windows-1251 is taken as the
        // csv and txt lists are.
        if (badLine > 0)
            readJsonList(cp1251ToUtf8(text), list);
        else
            readJsonList(text, list);
        return list;
    }
    const std::optional<bool> csv = csvFormat(text);
    if (!csv) {
        list.messages.push_back({0, "the list is empty"});
        return list;
    }
    const auto takeMessages = [&list](ListReader &reader) {
        list.messages.insert(list.messages.end(), std::make_move_iterator(reader.messages.begin()),
                             std::make_move_iterator(reader.messages.end()));
    };
    const std::size_t middle = text.size() >= TwoHalvesFrom ? text.find('\n', text.size() / 2) : std::string_view::npos;
    if (middle == std::string_view::npos) {
        list.entries.resize(lineCount(text));
        ListReader reader(badLine > 0, list.entries.data());
        readLines(reader, text, 1, *csv);
        list.entries.resize(reader.count());
        takeMessages(reader);
        return list;
    }
    // Every line is read on its own, so the second half goes to another
    // thread. Both halves write into the one array of entries, made here:
    // memory the other thread allocated would come from its own heap, which
    // gives it back to the system when freed, and every read would touch
    // fresh pages again.
    const std::string_view first = text.substr(0, middle + 1);
    const std::string_view second = text.substr(middle + 1);
    const std::size_t firstLines = lineCount(first);
    list.entries.resize(firstLines + lineCount(second));
    ListReader firstReader(badLine > 0, list.entries.data());
    ListReader secondReader(badLine > 0, list.entries.data() + firstLines);
    std::future<void> readingSecond = std::async(std::launch::async, [&] {
        readLines(secondReader, second, 1 + static_cast<int>(firstLines), *csv);
    });
    readLines(firstReader, first, 1, *csv);
    readingSecond.get();
    // The second half's entries close up to the first half's, past the
    // room its blank and bad lines left unused.
    const auto secondBegin = list.entries.begin() + static_cast<std::ptrdiff_t>(firstLines);
    if (firstReader.count() < firstLines)
        std::move(secondBegin, secondBegin + static_cast<std::ptrdiff_t>(secondReader.count()),
                  list.entries.begin() + static_cast<std::ptrdiff_t>(firstReader.count()));
    list.entries.resize(firstReader.count() + secondReader.count());
    takeMessages(firstReader);
    takeMessages(secondReader);
    return list;
}

ChannelList channelListOf(const TDM_7zi &db)
{
    ChannelList list;
    const std::vector<ServiceInfo> services = catalogServices(db);
    list.entries.reserve(services.size());
    int position = 0;
    for (const ServiceInfo &s : services) {
        ListEntry entry;
        entry.line = ++position;
        entry.number = s.number;
        entry.kind = s.tv ? ListKind::Tv : ListKind::Radio;
        entry.key = ListKey{true, s.key};
        entry.name = s.name;
        entry.hasFlags = true;
        entry.groups = s.favIdx & FavouriteGroupBits;
        entry.groupBits = FavouriteGroupBits;
        entry.lock = s.lock;
        entry.skip = s.skip;
        list.entries.push_back(std::move(entry));
    }
    return list;
}

}  // namespace vantrel
