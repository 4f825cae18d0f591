#include "jsonlist.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "servicecatalog.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

using nlohmann::json;

// The text for the parser, one byte at a time, leaving behind how far it has
// been read: the parser tells no positions but that of an error, and an
// entry's line is where its service starts.
class TrackedBytes
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    TrackedBytes(const char *at, const char **read)
        : m_at(at)
        , m_read(read)
    {
    }
    reference operator*() const { return *m_at; }
    TrackedBytes &operator++()
    {
        *m_read = ++m_at;
        return *this;
    }
    TrackedBytes operator++(int)
    {
        TrackedBytes before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const TrackedBytes &a, const TrackedBytes &b) { return a.m_at == b.m_at; }

private:
    const char *m_at;
    const char **m_read;
};

std::string_view trimmedKey(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A value as the list has it, for a message.
std::string quoted(const json &value)
{
    if (value.is_string())
        return quoteForMessage(value.get_ref<const std::string &>(), false);
    return quoteForMessage(value.dump(-1, ' ', false, json::error_handler_t::replace), false);
}

// The members of a service the list is read from; the export writes many more.
bool serviceMemberRead(std::string_view key)
{
    return key == "kind" || key == "N" || key == "key" || key == "favouriteGroups" || key == "service";
}

bool recordFieldRead(std::string_view key)
{
    return key == "Name" || key == "IsLock" || key == "IsSkip";
}

// Builds each element of "services" as json while the parser walks the
// text, and reads it into an entry once it is closed; everything else is
// passed over. A list has tens of thousands of services, each with its
// transponder and satellite, so only the members read are kept.
class ListReader
{
public:
    ListReader(std::string_view text, const char *const *read, ChannelList &list)
        : m_text(text)
        , m_read(read)
        , m_list(list)
        , m_firstEntry(list.entries.size())
    {
    }

    // The parser's events; false stops it.
    bool null() { return value(nullptr); }
    bool boolean(bool b) { return value(b); }
    bool number_integer(json::number_integer_t n) { return value(n); }
    bool number_unsigned(json::number_unsigned_t n) { return value(n); }
    bool number_float(json::number_float_t d, const json::string_t &) { return value(d); }
    bool string(json::string_t &s) { return value(std::move(s)); }
    bool binary(json::binary_t &) { return true; }  // json text holds none
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t &k)
    {
        if (m_skipAt != 0)
            return true;
        if (m_depth == 1) {
            m_topKey = k;
        } else if (!m_building.empty()) {
            const bool read = m_building.size() == 1   ? serviceMemberRead(k)
                              : m_building.size() == 2 ? m_member == "service" && recordFieldRead(k)
                                                       : true;
            if (!read) {
                m_skipAt = m_depth;
                return true;
            }
            if (m_building.size() == 1)
                m_member = k;
            m_key = std::move(k);
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string &, const json::exception &error)
    {
        // position counts the bytes read, the one that failed included.
        const std::size_t at = std::min(position > 0 ? position - 1 : 0, m_text.size());
        const int line = static_cast<int>(std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
        // "[json.exception.parse_error.101] parse error at line 2, column 3: syntax error ..."
        std::string what = error.what();
        const std::size_t reason = what.find(": ");
        if (reason != std::string::npos)
            what.erase(0, reason + 2);
        m_list.messages.push_back({std::min(line, lastLine()), "not json: " + readable(what) + "; the list is read up to here"});
        m_broken = true;
        return false;
    }

    // What the whole list lacks, once the parser is done.
    void finish()
    {
        if (m_broken)
            return;
        if (!m_sawServices)
            m_list.messages.push_back({0, "no \"services\" in the json list"});
        else if (m_services == 0)
            m_list.messages.push_back({0, "the list is empty"});
    }

private:
    bool open(json::value_t type)
    {
        const int depth = m_depth++;
        if (m_skipAt != 0)
            return true;
        if (!m_building.empty()) {
            m_building.push_back(&add(json(type)));
            return true;
        }
        if (depth == 0) {
            if (type == json::value_t::object)
                return true;
            m_list.messages.push_back({lineHere(), "the json is not an object with \"services\"; nothing read"});
            return false;
        }
        if (depth == 2 && m_inServices) {
            ++m_services;
            m_elementLine = lineHere();
            m_element = json(type);
            m_building.push_back(&m_element);
            return true;
        }
        if (depth == 1 && m_topKey == "services") {
            if (type == json::value_t::array)
                startServices();
            else
                notAList();
        }
        return true;
    }

    bool close()
    {
        const int depth = --m_depth;
        if (m_skipAt != 0) {
            if (depth == m_skipAt)
                m_skipAt = 0;
            return true;
        }
        if (!m_building.empty()) {
            m_building.pop_back();
            if (m_building.empty()) {
                readService(m_element, m_elementLine);
                m_element = nullptr;
            }
            return true;
        }
        if (depth == 1)
            m_inServices = false;
        return true;
    }

    template <typename Value>
    bool value(Value &&v)
    {
        if (m_skipAt != 0) {
            if (m_depth == m_skipAt)
                m_skipAt = 0;
            return true;
        }
        if (!m_building.empty()) {
            add(json(std::forward<Value>(v)));
        } else if (m_depth == 2 && m_inServices) {
            ++m_services;
            skip(lineHere(), "a service that is not an object");
        } else if (m_depth == 1 && m_topKey == "services") {
            notAList();
        }
        return true;
    }

    json &add(json &&v)
    {
        json &into = *m_building.back();
        if (into.is_array()) {
            into.push_back(std::move(v));
            return into.back();
        }
        json &member = into[m_key];
        member = std::move(v);
        return member;
    }

    void startServices()
    {
        // The last "services" counts, as it does for any json reader.
        if (m_sawServices) {
            m_list.entries.resize(m_firstEntry);
            m_list.messages.push_back({lineHere(), "\"services\" given again; the last is read"});
        }
        m_sawServices = true;
        m_inServices = true;
        m_services = 0;
    }

    void notAList() { m_list.messages.push_back({lineHere(), "\"services\" is not a list; nothing read from it"}); }

    // The line of the byte the parser read last (a '{' that opens a service).
    int lineHere()
    {
        const char *const last = std::max(m_counted, *m_read - (*m_read > m_text.data() ? 1 : 0));
        m_line += static_cast<int>(std::count(m_counted, last, '\n'));
        m_counted = last;
        return std::min(m_line, lastLine());
    }

    int lastLine()
    {
        if (m_lastLine == 0) {
            m_lastLine = static_cast<int>(std::count(m_text.begin(), m_text.end(), '\n'));
            if (!m_text.empty() && m_text.back() != '\n')
                ++m_lastLine;
            m_lastLine = std::max(m_lastLine, 1);
        }
        return m_lastLine;
    }

    void skip(int line, std::string text) { m_list.messages.push_back({line, std::move(text) + "; service skipped"}); }
    void tell(int line, std::string text) { m_list.messages.push_back({line, std::move(text)}); }

    void readService(const json &service, int line)
    {
        if (!service.is_object()) {
            skip(line, "a service that is not an object");
            return;
        }
        // null is no value, as a member left out.
        const auto member = [](const json &object, const char *name) -> const json * {
            const auto it = object.find(name);
            return it == object.end() || it->is_null() ? nullptr : &*it;
        };
        ListEntry entry;
        entry.line = line;

        const json *number = member(service, "N");
        if (number == nullptr) {
            skip(line, "no \"N\"");
            return;
        }
        if (!number->is_number_unsigned() || number->get<std::uint64_t>() < 1 || number->get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) {
            skip(line, "bad number " + quoted(*number) + (number->is_string() ? " (text, not a number)" : ""));
            return;
        }
        entry.number = static_cast<int>(number->get<std::uint64_t>());

        if (const json *key = member(service, "key")) {
            if (!key->is_string()) {
                skip(line, "unknown key " + quoted(*key));
                return;
            }
            const std::string_view text = trimmedKey(key->get_ref<const std::string &>());
            if (!text.empty()) {
                entry.key = parseKey(text);
                if (!entry.key) {
                    skip(line, "unknown key " + quoted(*key));
                    return;
                }
            }
        }

        const json *record = member(service, "service");
        if (record != nullptr && !record->is_object()) {
            skip(line, "\"service\" is not an object");
            return;
        }
        const json *name = record != nullptr ? member(*record, "Name") : nullptr;
        if (name != nullptr) {
            if (!name->is_string()) {
                skip(line, "bad name " + quoted(*name));
                return;
            }
            entry.name = utf8ToCp1251(name->get_ref<const std::string &>());
        }

        if (const json *kind = member(service, "kind")) {
            if (*kind == "tv")
                entry.kind = ListKind::Tv;
            else if (*kind == "radio")
                entry.kind = ListKind::Radio;
            else
                tell(line, "unknown kind " + quoted(*kind) + "; TV or radio not known");
        }

        const json *groups = member(service, "favouriteGroups");
        const json *lock = record != nullptr ? member(*record, "IsLock") : nullptr;
        const json *skipped = record != nullptr ? member(*record, "IsSkip") : nullptr;
        const int given = (groups != nullptr) + (lock != nullptr) + (skipped != nullptr);
        if (given == 3) {
            readFlags(entry, *groups, *lock, *skipped);
        } else if (given != 0) {
            tell(line, "favouriteGroups, IsLock and IsSkip are not all given; the service keeps its own flags");
        }
        m_list.entries.push_back(std::move(entry));
    }

    void readFlags(ListEntry &entry, const json &groups, const json &lock, const json &skipped)
    {
        std::uint32_t bits = 0;
        bool groupsRead = groups.is_array();
        for (const json &g : groups) {
            if (!groupsRead)
                break;
            groupsRead = g.is_number_unsigned() && g.get<std::uint64_t>() < FavouriteGroupCount;
            if (groupsRead)
                bits |= 1u << g.get<std::uint64_t>();
        }
        if (!groupsRead) {
            tell(entry.line, "unknown favourite groups " + quoted(groups) + "; the service keeps its own flags");
            return;
        }
        if (!lock.is_boolean() || !skipped.is_boolean()) {
            tell(entry.line, "IsLock and IsSkip are not true or false; the service keeps its own flags");
            return;
        }
        entry.hasFlags = true;
        entry.groups = bits;
        entry.groupBits = FavouriteGroupBits;
        entry.lock = lock.get<bool>();
        entry.skip = skipped.get<bool>();
    }

    // The parser's reason as one line of ASCII: it quotes the bytes it
    // stopped at, which may be a piece of a character or a control.
    static std::string readable(const std::string &text)
    {
        constexpr std::size_t Max = 160;
        std::string out;
        for (const char c : text.substr(0, Max)) {
            const auto u = static_cast<unsigned char>(c);
            out += u < 0x20 || u >= 0x7F ? '?' : c;
        }
        return text.size() > Max ? out + "..." : out;
    }

    std::string_view m_text;
    const char *const *m_read;  // past the last byte the parser read
    ChannelList &m_list;
    std::size_t m_firstEntry;

    int m_depth = 0;  // containers open
    int m_skipAt = 0;  // the depth of a member passed over; 0 when none is
    std::string m_topKey;  // the member of the whole list being read
    bool m_sawServices = false;
    bool m_inServices = false;
    int m_services = 0;  // elements of "services"
    bool m_broken = false;

    json m_element;  // the service being built
    std::vector<json *> m_building;  // its open containers, innermost last
    std::string m_member;  // the service's member being built
    std::string m_key;  // the key of the next value
    int m_elementLine = 0;

    const char *m_counted = m_text.data();  // line feeds are counted up to here
    int m_line = 1;
    int m_lastLine = 0;
};

}  // namespace

bool looksLikeJsonList(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

void readJsonList(std::string_view text, ChannelList &list)
{
    const char *read = text.data();
    ListReader reader(text, &read, list);
    json::sax_parse(TrackedBytes(text.data(), &read), TrackedBytes(text.data() + text.size(), &read), &reader);
    reader.finish();
}

}  // namespace vantrel
