// Reference lists as people download them: whatever the bytes, every line
// that is not blank is read into an entry or named in a message, messages
// are fit to show, and what was read is what the list says, which the
// entries written out again in either layout show when read back. A json
// export is held against what a json parser makes of the same text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "channellist.h"
#include "fuzzchecks.h"
#include "listcheck.h"
#include "listflags.h"
#include "servicecatalog.h"
#include "text1251.h"

namespace vantrelfuzz
{

namespace
{

using vantrel::ChannelList;
using vantrel::ListEntry;
using vantrel::ListKind;

// Lines as the reader splits them: at line feeds, a carriage return before
// one left out.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a line feed left, end is npos and the rest of the text is the last line. A final
        // line feed adds no empty line: "a\nb\n" gives two lines, "a\n\nb" gives three.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

bool blank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string where(const std::string &what, int line)
{
    return what + " (line " + std::to_string(line) + ")";
}

// The entry as an export writes it in each layout, its name in UTF-8.
std::string csvLineOf(const ListEntry &e)
{
    // Number 5, no key, name A "B" and kind Tv come out as ,5,,,"A ""B""",DST0 and a line feed. A
    // missing key still leaves its empty field, so the name keeps its column.
    std::string line = "," + std::to_string(e.number) + ",,";
    if (e.key)
        line += vantrel::formatKey(e.key->key, e.key->hasPosition);
    line += ",\"";
    for (const char c : vantrel::cp1251ToUtf8(e.name)) {
        // Doubling keeps a quote in the name from ending the quoted field. Going byte by byte is
        // enough, since no byte of a longer UTF-8 character equals a quote.
        if (c == '"')
            line += '"';
        line += c;
    }
    line += "\",";
    // ListKind::Any writes nothing, but the comma before it is already there, so flags that follow
    // still land in the column after the kind.
    line += e.kind == ListKind::Tv ? "DST0" : e.kind == ListKind::Radio ? "DSR0" : "";
    if (e.hasFlags)
        line += "," + vantrel::formatListFlags(e.groups, e.lock, e.skip);
    return line + "\n";
}

std::string txtLineOf(const ListEntry &e)
{
    // Nothing is quoted in this layout, and the second semicolon stands even without a key: number
    // 5 named News gives "5;News;".
    std::string line = std::to_string(e.number) + ";" + vantrel::cp1251ToUtf8(e.name) + ";";
    if (e.key)
        line += vantrel::formatKey(e.key->key, e.key->hasPosition);
    return line + "\n";
}

bool sameKey(const ListEntry &a, const ListEntry &b)
{
    if (a.key.has_value() != b.key.has_value())
        return false;
    return !a.key || (a.key->hasPosition == b.key->hasPosition && a.key->key == b.key->key);
}

// The entries written out in one layout and read back: nothing to say about
// any line, and each entry as it was, as far as the layout holds it (txt
// has no kind and no flags); the name as UTF-8 gives it back.
std::string rereadProblem(const ChannelList &list, bool csv)
{
    std::string text;
    for (const ListEntry &e : list.entries)
        text += csv ? csvLineOf(e) : txtLineOf(e);
    const ChannelList again = vantrel::readChannelList(text);
    const std::string layout = csv ? "csv" : "txt";
    // Every line here was written from an entry the reader itself had accepted, so any message at
    // all is a problem.
    if (!again.messages.empty())
        return where("the entries written as " + layout + " read back with the message " + again.messages[0].text,
                     again.messages[0].line);
    // Must come before the loop, which indexes both lists with the same i.
    if (again.entries.size() != list.entries.size())
        return "the entries written as " + layout + " read back as " + std::to_string(again.entries.size())
               + " entries, not " + std::to_string(list.entries.size());
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const ListEntry &was = list.entries[i];
        const ListEntry &now = again.entries[i];
        // Names the line of the first list, since that is where the entry stands in the fuzzer's
        // input; now.line counts lines of the text written here.
        const std::string line = std::to_string(was.line);
        const auto differs = [&](const char *what) {
            return "an entry of line " + line + " written as " + layout + " read back with another " + what;
        };
        if (now.number != was.number)
            return differs("number");
        if (!sameKey(now, was))
            return differs("key");
        // The old name takes the same trip through UTF-8 as the written one did, so a byte that
        // the conversion itself changes is not blamed on the reader.
        if (now.name != vantrel::utf8ToCp1251(vantrel::cp1251ToUtf8(was.name)))
            return differs("name");
        const ListKind kind = csv ? was.kind : ListKind::Any;
        if (now.kind != kind)
            return differs("kind");
        const bool flags = csv && was.hasFlags;
        // Groups, lock and skip are compared only when flags were written. groupBits is left out,
        // unlike in sameEntriesProblem, because the csv line is written without it.
        if (now.hasFlags != flags
            || (flags && (now.groups != was.groups || now.lock != was.lock || now.skip != was.skip)))
            return differs("flags");
    }
    return {};
}

// The entries and the ones read back in their place agree on all a json
// list holds.
std::string sameEntriesProblem(const ListEntry &was, const ListEntry &now, const std::string &how)
{
    const auto differs = [&](const char *what) {
        return "an entry of line " + std::to_string(was.line) + " " + how + " has another " + what;
    };
    if (now.number != was.number)
        return differs("number");
    if (!sameKey(now, was))
        return differs("key");
    if (now.name != vantrel::utf8ToCp1251(vantrel::cp1251ToUtf8(was.name)))
        return differs("name");
    if (now.kind != was.kind)
        return differs("kind");
    // groupBits must agree even when neither entry has flags; the values themselves count only
    // when they are stated.
    if (now.hasFlags != was.hasFlags || now.groupBits != was.groupBits
        || (was.hasFlags && (now.groups != was.groups || now.lock != was.lock || now.skip != was.skip)))
        return differs("flags");
    return {};
}

// What the json parser makes of one element of "services", as an entry:
// the members the json export writes for what a list says. None when the
// element is not of the export's shape (the reader must have said so).
std::optional<ListEntry> entryOfJson(const nlohmann::json &service)
{
    using nlohmann::json;
    // A member that is missing and one that is null both give nullptr, so null reads as not
    // stated. On a value that is not an object, find gives end, so it has no members either.
    const auto member = [](const json &object, const char *name) -> const json * {
        const auto it = object.find(name);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    };
    // The parser keeps only whole numbers without a minus sign as unsigned, so -5, 5.0 and "5" are
    // all refused as N.
    if (!service.is_object() || member(service, "N") == nullptr || !member(service, "N")->is_number_unsigned())
        return std::nullopt;
    ListEntry e;
    e.number = member(service, "N")->get<int>();
    if (const json *kind = member(service, "kind"))
        e.kind = *kind == "tv" ? ListKind::Tv : *kind == "radio" ? ListKind::Radio : ListKind::Any;
    // An empty key string means no key. A key that is not a string makes get throw, which
    // jsonListProblem catches and treats like nullopt.
    if (const json *key = member(service, "key"); key && !key->get<std::string>().empty())
        e.key = vantrel::parseKey(key->get<std::string>());
    const json *record = member(service, "service");
    if (const json *name = record ? member(*record, "Name") : nullptr)
        e.name = vantrel::utf8ToCp1251(name->get<std::string>());
    // The group list decides whether flags are stated: with it, both IsLock and IsSkip are
    // required; without it, they are not looked at and hasFlags stays false.
    if (const json *groups = member(service, "favouriteGroups")) {
        if (!record || !member(*record, "IsLock") || !member(*record, "IsSkip"))
            return std::nullopt;
        e.hasFlags = true;
        e.groupBits = vantrel::FavouriteGroupBits;
        for (const json &g : *groups) {
            // Checked before the shift, so only a bit of a known group is set. Groups [0, 3] give
            // 1 | 8 = 9, and a repeated group changes nothing.
            if (g.get<unsigned>() >= vantrel::FavouriteGroupCount)
                return std::nullopt;
            e.groups |= 1u << g.get<unsigned>();
        }
        e.lock = member(*record, "IsLock")->get<bool>();
        e.skip = member(*record, "IsSkip")->get<bool>();
    }
    return e;
}

// The entries written out as a json export would, one service a line, in
// the order read; members a list does not state are left out.
std::string jsonOf(const ChannelList &list)
{
    std::string text = "{\"groups\": [],\n\"services\": [";
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const ListEntry &e = list.entries[i];
        nlohmann::json service = {{"N", e.number}};
        if (e.kind != ListKind::Any)
            service["kind"] = e.kind == ListKind::Tv ? "tv" : "radio";
        if (e.key)
            service["key"] = vantrel::formatKey(e.key->key, e.key->hasPosition);
        service["service"] = {{"Name", vantrel::cp1251ToUtf8(e.name)}, {"Freq", 11034}};
        if (e.hasFlags) {
            // Made an array at once, so that flags without any group are written as [] and not
            // left out, which would read as no flags stated.
            service["favouriteGroups"] = nlohmann::json::array();
            for (int g = 0; g < vantrel::FavouriteGroupCount; ++g) {
                if (e.groups & (1u << g))
                    service["favouriteGroups"].push_back(g);
            }
            service["service"]["IsLock"] = e.lock;
            service["service"]["IsSkip"] = e.skip;
        }
        // dump without an indent writes one line and escapes line breaks inside strings, so a name
        // cannot shift the lines of later services.
        text += (i == 0 ? "\n" : ",\n") + service.dump();
    }
    return text + "\n]}\n";
}

std::string jsonListProblem(std::string_view text, const ChannelList &list)
{
    const std::vector<std::string_view> lines = linesOf(text);
    const int lineCount = static_cast<int>(lines.size());
    for (const vantrel::ListMessage &m : list.messages) {
        if (m.line < 0 || m.line > std::max(lineCount, 1))
            return where("a message names a line the list does not have", m.line);
    }
    int previous = 1;
    for (const ListEntry &e : list.entries) {
        if (e.line < previous)
            return where("entries are not in the order of their lines", e.line);
        if (e.line > lineCount || lines[static_cast<std::size_t>(e.line) - 1].find('{') == std::string_view::npos)
            return where("an entry names a line where no service starts", e.line);
        if (e.number < 1)
            return where("an entry has the number " + std::to_string(e.number), e.line);
        // An entry either states no groups and has no flags, or has flags and states exactly
        // FavouriteGroupBits; json has no way to state some of the groups.
        if (e.hasFlags != (e.groupBits != 0) || (e.hasFlags && e.groupBits != vantrel::FavouriteGroupBits))
            return where("an entry's flags do not state the sixteen groups json holds", e.line);
        if (e.groups & ~e.groupBits)
            return where("an entry sets groups it cannot state", e.line);
        previous = e.line;
    }

    // A json parser's reading: json it refuses gives a message; a list read
    // without one is every service the json holds, each as it says.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    // With exceptions off, refused text parses to a discarded value that is not an object, so
    // services stays null for broken json as well as for json without a services array.
    const nlohmann::json *services = nullptr;
    if (parsed.is_object() && parsed.contains("services") && parsed["services"].is_array())
        services = &parsed["services"];
    // Holds even when there are messages: a service may be dropped with a message, but an entry
    // cannot come from nothing.
    if (services && list.entries.size() > services->size())
        return "more entries than the json has services";
    // Entries and services can be paired by index only when nothing was reported; one skipped
    // service would shift all that follow.
    if (list.messages.empty()) {
        if (services == nullptr || services->empty())
            return "json without services read without a message";
        if (list.entries.size() != services->size())
            return "a service of the json was neither read nor named in a message";
        for (std::size_t i = 0; i < list.entries.size(); ++i) {
            std::optional<ListEntry> expected;
            // A member of the wrong type makes get throw and leaves expected empty, so it ends in
            // the same report as a shape entryOfJson refuses itself.
            try {
                expected = entryOfJson((*services)[i]);
            } catch (const nlohmann::json::exception &) {
            }
            if (!expected)
                return where("a service not of the export's shape was read without a message", list.entries[i].line);
            // The parsed json knows no line numbers; the reader's is borrowed so that the problem
            // text can name one.
            expected->line = list.entries[i].line;
            if (std::string problem = sameEntriesProblem(*expected, list.entries[i], "is not what its json says");
                !problem.empty())
                return problem;
        }
    }
    if (list.entries.empty())
        return {};

    // The entries written as json again read back as they are.
    const ChannelList again = vantrel::readChannelList(jsonOf(list));
    if (!again.messages.empty())
        return where("the entries written as json read back with the message " + again.messages[0].text,
                     again.messages[0].line);
    if (again.entries.size() != list.entries.size())
        return "the entries written as json read back as " + std::to_string(again.entries.size()) + " entries, not "
               + std::to_string(list.entries.size());
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        if (again.entries[i].line != static_cast<int>(i) + 3)
            return "an entry written as json read back with the line " + std::to_string(again.entries[i].line);
        if (std::string problem = sameEntriesProblem(list.entries[i], again.entries[i], "written as json and read back");
            !problem.empty())
            return problem;
    }
    return {};
}

}  // namespace

// Decodes the text one character at a time and returns the first fault, or an empty string. The
// lead byte gives the length and top bits, each following byte six more: D0 96 gives 0x10, then
// 0x10 << 6 | 0x16 = 0x416.
std::string unreadable(std::string_view text, std::string_view allowedControls)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = 1;
        char32_t c = lead;
        // C0 and C1 could only start overlong forms, and F5 and up only values past 0x10FFFF, so
        // they fall through to the last branch with the stray continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0x80) {
            return "a byte " + std::to_string(lead) + " that starts no UTF-8 character";
        }
        if (i + length > text.size())
            return "a UTF-8 character cut short";
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return "a UTF-8 character cut short";
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // Indexed by length, the smallest value that needs that many bytes. E0 80 80 decodes to 0,
        // below 0x800, so it is refused as overlong; ED A0 80 decodes to the surrogate 0xD800.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return "a byte sequence that is not UTF-8 (U+" + std::to_string(static_cast<unsigned long>(c)) + ")";
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
        // Controls from 0x80 up are refused whatever the caller allows. Testing that first also
        // keeps them from being cut to a char for the search.
        if (control && (c >= 0x80 || allowedControls.find(static_cast<char>(c)) == std::string_view::npos))
            return "the control character " + std::to_string(static_cast<unsigned long>(c));
        i += length;
    }
    return {};
}

std::string listProblem(std::string_view text, const ChannelList &list)
{
    for (const vantrel::ListMessage &m : list.messages) {
        if (const std::string bad = unreadable(m.text); !bad.empty())
            return where("a message holds " + bad + ": " + m.text, m.line);
    }
    // UTF-16 text must give no entries, and beyond its messages being readable nothing more is
    // asked of it.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return list.entries.empty() ? std::string() : "UTF-16 text gave entries";
    // The mark has no line feed, so cutting it leaves the line numbers as they were, and a '{'
    // right after it is still found as the first character.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (const std::size_t first = text.find_first_not_of(" \t\r\n"); first != std::string_view::npos && text[first] == '{')
        return jsonListProblem(text, list);
    const std::vector<std::string_view> lines = linesOf(text);
    const int lineCount = static_cast<int>(lines.size());
    // Indexed by line number from 1, with slot 0 unused. A line is marked by a message or by an
    // entry, and the loop further down looks for lines that have neither.
    std::vector<bool> said(lines.size() + 1, false);
    for (const vantrel::ListMessage &m : list.messages) {
        if (m.line < 0 || m.line > std::max(lineCount, 1))
            return where("a message names a line the list does not have", m.line);
        if (m.line > 0 && m.line <= lineCount)
            said[static_cast<std::size_t>(m.line)] = true;
    }
    int previous = 0;
    for (const ListEntry &e : list.entries) {
        // Unlike in json, a line gives at most one entry, so line numbers must rise strictly.
        // Starting from 0 makes the first entry's line at least 1.
        if (e.line <= previous)
            return where("entries are not in the order of their lines", e.line);
        if (e.line > lineCount || blank(lines[static_cast<std::size_t>(e.line) - 1]))
            return where("an entry names a line that is blank or missing", e.line);
        if (e.number < 1)
            return where("an entry has the number " + std::to_string(e.number), e.line);
        if (e.groups & ~e.groupBits)
            return where("an entry sets groups it cannot state", e.line);
        if (e.hasFlags != (e.groupBits != 0))
            return where("an entry's flags and the groups it states disagree", e.line);
        said[static_cast<std::size_t>(e.line)] = true;
        previous = e.line;
    }
    for (int line = 1; line <= lineCount; ++line) {
        if (!said[static_cast<std::size_t>(line)] && !blank(lines[static_cast<std::size_t>(line) - 1]))
            return where("a line was neither read nor named in a message", line);
    }
    if (list.entries.empty())
        return {};
    for (const bool csv : {true, false}) {
        if (std::string problem = rereadProblem(list, csv); !problem.empty())
            return problem;
    }
    return {};
}

std::string checkList(Input input)
{
    // The reader gets the text with any byte order mark still on it; listProblem takes the same
    // text and cuts the mark itself.
    const std::string_view text(reinterpret_cast<const char *>(input.data()), input.size());
    return listProblem(text, vantrel::readChannelList(text));
}

}  // namespace vantrelfuzz
