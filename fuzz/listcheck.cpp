// Reference lists as people download them: whatever the bytes, every line
// that is not blank is read into an entry or named in a message, messages
// are fit to show, and what was read is what the list says, which the
// entries written out again in either layout show when read back.
#include <string>
#include <string_view>
#include <vector>

#include "channellist.h"
#include "fuzzchecks.h"
#include "listcheck.h"
#include "listflags.h"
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
    std::string line = "," + std::to_string(e.number) + ",,";
    if (e.key)
        line += vantrel::formatKey(e.key->key, e.key->hasPosition);
    line += ",\"";
    for (const char c : vantrel::cp1251ToUtf8(e.name)) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += "\",";
    line += e.kind == ListKind::Tv ? "DST0" : e.kind == ListKind::Radio ? "DSR0" : "";
    if (e.hasFlags)
        line += "," + vantrel::formatListFlags(e.groups, e.lock, e.skip);
    return line + "\n";
}

std::string txtLineOf(const ListEntry &e)
{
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
    if (!again.messages.empty())
        return where("the entries written as " + layout + " read back with the message " + again.messages[0].text,
                     again.messages[0].line);
    if (again.entries.size() != list.entries.size())
        return "the entries written as " + layout + " read back as " + std::to_string(again.entries.size())
               + " entries, not " + std::to_string(list.entries.size());
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const ListEntry &was = list.entries[i];
        const ListEntry &now = again.entries[i];
        const std::string line = std::to_string(was.line);
        const auto differs = [&](const char *what) {
            return "an entry of line " + line + " written as " + layout + " read back with another " + what;
        };
        if (now.number != was.number)
            return differs("number");
        if (!sameKey(now, was))
            return differs("key");
        if (now.name != vantrel::utf8ToCp1251(vantrel::cp1251ToUtf8(was.name)))
            return differs("name");
        const ListKind kind = csv ? was.kind : ListKind::Any;
        if (now.kind != kind)
            return differs("kind");
        const bool flags = csv && was.hasFlags;
        if (now.hasFlags != flags
            || (flags && (now.groups != was.groups || now.lock != was.lock || now.skip != was.skip)))
            return differs("flags");
    }
    return {};
}

}  // namespace

std::string unreadable(std::string_view text, std::string_view allowedControls)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = 1;
        char32_t c = lead;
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
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return "a byte sequence that is not UTF-8 (U+" + std::to_string(static_cast<unsigned long>(c)) + ")";
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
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
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return list.entries.empty() ? std::string() : "UTF-16 text gave entries";
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::vector<std::string_view> lines = linesOf(text);
    const int lineCount = static_cast<int>(lines.size());
    std::vector<bool> said(lines.size() + 1, false);
    for (const vantrel::ListMessage &m : list.messages) {
        if (m.line < 0 || m.line > std::max(lineCount, 1))
            return where("a message names a line the list does not have", m.line);
        if (m.line > 0 && m.line <= lineCount)
            said[static_cast<std::size_t>(m.line)] = true;
    }
    int previous = 0;
    for (const ListEntry &e : list.entries) {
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
    const std::string_view text(reinterpret_cast<const char *>(input.data()), input.size());
    return listProblem(text, vantrel::readChannelList(text));
}

}  // namespace vantrelfuzz
