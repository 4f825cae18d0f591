// Reading reference lists: both layouts, with and without the satellite
// part, bad lines, encodings.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channellist.h"
#include "text1251.h"

using vantrel::ChannelList;
using vantrel::ListKind;
using vantrel::readChannelList;

namespace
{

TEST(ChannelListRead, LinesOfBothLayouts)
{
    struct Case
    {
        const char *line;
        int number;
        ListKind kind;
        const char *key;  // "" when the line has none
        bool keyHasPosition;
        const char *name;  // UTF-8
        bool hasFlags;
        std::uint32_t groups;
        bool lock, skip;
    };
    const Case cases[] = {
        {R"(,1,,S13.0E-318-12400-3401,"Rai 1",DST0,1)", 1, ListKind::Tv, "318-12400-3401", true, "Rai 1", true, 0x1,
         false, false},
        {R"(,7,,S5.0W-1-1019-50,"Jazz, ""FM""",DSR0,38LS)", 7, ListKind::Radio, "1-1019-50", true, "Jazz, \"FM\"",
         true, 0x84, true, true},
        {R"(,2,,318-12400-3402,"Первый канал",DST0,)", 2, ListKind::Tv, "318-12400-3402", false, "Первый канал",
         true, 0, false, false},
        {R"(,3,,,"Named only",DST0)", 3, ListKind::Tv, "", false, "Named only", false, 0, false, false},
        {R"(,5,, S13.0E-1-2-3 ,"Spaced", DSR0 , 2 L)", 5, ListKind::Radio, "1-2-3", true, "Spaced", true, 0x2, true,
         false},
        {R"(,6,,1-2-3,"Extra",DST0,1,more)", 6, ListKind::Tv, "1-2-3", false, "Extra", true, 0x1, false, false},
        {R"(,4,,1-2-3,"""Q"" and """"R""",DSR0,2)", 4, ListKind::Radio, "1-2-3", false, "\"Q\" and \"\"R\"", true,
         0x2, false, false},
        {"12;Первый канал;318-12400-3402", 12, ListKind::Any, "318-12400-3402", false, "Первый канал", false, 0,
         false, false},
        {"4;Rai 1;S13.0E-318-12400-3401", 4, ListKind::Any, "318-12400-3401", true, "Rai 1", false, 0, false, false},
        {"5;A;B;1-2-3", 5, ListKind::Any, "1-2-3", false, "A;B", false, 0, false, false},
        {"6;No key", 6, ListKind::Any, "", false, "No key", false, 0, false, false},
        {"9;Ёлка, Їжак № 1 — ok;", 9, ListKind::Any, "", false, "Ёлка, Їжак № 1 — ok", false, 0, false, false},
        {"8;No key either;", 8, ListKind::Any, "", false, "No key either", false, 0, false, false},
    };
    for (const Case &c : cases) {
        const ChannelList list = readChannelList(std::string(c.line) + "\r\n");
        ASSERT_EQ(list.entries.size(), 1u) << c.line;
        EXPECT_TRUE(list.messages.empty()) << c.line << ": " << list.messages[0].text;
        const vantrel::ListEntry &e = list.entries[0];
        EXPECT_EQ(e.line, 1);
        EXPECT_EQ(e.number, c.number) << c.line;
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.key.has_value(), *c.key != '\0') << c.line;
        if (e.key) {
            EXPECT_EQ(vantrel::formatKey(e.key->key, false), c.key) << c.line;
            EXPECT_EQ(e.key->hasPosition, c.keyHasPosition) << c.line;
        }
        EXPECT_EQ(e.name, vantrel::utf8ToCp1251(c.name)) << c.line;
        EXPECT_EQ(e.hasFlags, c.hasFlags) << c.line;
        EXPECT_EQ(e.groups, c.groups) << c.line;
        EXPECT_EQ(e.lock, c.lock) << c.line;
        EXPECT_EQ(e.skip, c.skip) << c.line;
    }
}

TEST(ChannelListRead, BadLinesAreNamedAndTheRestIsRead)
{
    const char *csv = ",1,,S13.0E-1-2-3,\"Good\",DST0,1\n"
                      ",x,,S13.0E-1-2-4,\"Bad number\",DST0,\n"
                      ",3,,S13.0Q-1-2-5,\"Bad key\",DST0,\n"
                      ",4,,S13.0E-1-2-6,\"Open quote,DST0,\n"
                      ",5,,S13.0E-1-2-7\n"
                      ",6,,S13.0E-1-2-7,\n"
                      "\n"
                      ",7,,S13.0E-1-2-8,\"Odd flags\",DST0,9Z\n"
                      ",8,,S13.0E-1-2-9,\"Good too\",DSR0,\n";
    const ChannelList list = readChannelList(csv);
    std::vector<int> entryLines;
    for (const vantrel::ListEntry &e : list.entries)
        entryLines.push_back(e.line);
    EXPECT_EQ(entryLines, (std::vector<int>{1, 6, 8, 9}));
    EXPECT_EQ(list.entries[1].name, "");  // a line that ends after its key names no one
    EXPECT_FALSE(list.entries[2].hasFlags);  // kept, but its flags are not believed
    std::vector<int> messageLines;
    for (const vantrel::ListMessage &m : list.messages)
        messageLines.push_back(m.line);
    EXPECT_EQ(messageLines, (std::vector<int>{2, 3, 4, 5, 8}));
    EXPECT_NE(list.messages[1].text.find("S13.0Q-1-2-5"), std::string::npos) << list.messages[1].text;

    const ChannelList txt = readChannelList(
        "1;Fine;1-2-3\nno separator\n0;Zero;1-2-3\n3;Bad key;1-2\n2147483648;Too big;1-2-3\n 2147483647 ;Biggest;1-2-3\n");
    ASSERT_EQ(txt.entries.size(), 2u);
    EXPECT_EQ(txt.entries[1].number, 2147483647);
    ASSERT_EQ(txt.messages.size(), 4u);
    EXPECT_EQ(txt.messages[0].line, 2);
    EXPECT_EQ(txt.messages[1].line, 3);
    EXPECT_EQ(txt.messages[2].line, 4);
    EXPECT_EQ(txt.messages[3].line, 5);
}

// What a message quotes of a line is UTF-8 whatever the list's encoding,
// short, and free of control characters, which a terminal would obey.
TEST(ChannelListRead, MessagesQuoteLinesReadably)
{
    const ChannelList windows
        = readChannelList("1;Rai 1;1-2-3\n" + vantrel::utf8ToCp1251("Первый") + ";Name;1-2-4\n");
    ASSERT_EQ(windows.messages.size(), 2u);  // read as Windows-1251, and the bad number
    EXPECT_EQ(windows.messages[1].text, "bad number \"Первый\"; line skipped");

    // An escape sequence, a bell and the one-character CSI (U+009B), then
    // far more text than a message shows.
    std::string junk = "\x1b[31m\x07\xC2\x9Bx";
    for (int i = 0; i < 3000; ++i)
        junk += "Я";
    const ChannelList utf8 = readChannelList("1;Fine;1-2-3\n" + junk + ";Name;1-2-4\n");
    ASSERT_EQ(utf8.messages.size(), 1u);
    const std::string &text = utf8.messages[0].text;
    const std::string shown = "?[31m??x";  // the first eight characters of the line
    EXPECT_EQ(text.substr(0, 12 + shown.size()), "bad number \"" + shown) << text;
    EXPECT_NE(text.find("ЯЯ...\"; line skipped"), std::string::npos) << text;  // cut between characters
    EXPECT_EQ(text.size(), std::string("bad number \"...\"; line skipped").size() + shown.size()
                               + std::string("Я").size() * (vantrel::QuoteMax - 8));
}

TEST(ChannelListRead, EncodingsAndEmptyLists)
{
    // A byte order mark is skipped and said so.
    const ChannelList bom = readChannelList("\xEF\xBB\xBF" "1;Первый;1-2-3\n");
    ASSERT_EQ(bom.entries.size(), 1u);
    EXPECT_EQ(bom.entries[0].name, vantrel::utf8ToCp1251("Первый"));
    ASSERT_EQ(bom.messages.size(), 1u);
    EXPECT_EQ(bom.messages[0].line, 1);

    // Windows-1251 text: read as such, the first line that is not UTF-8 named.
    const std::string cp1251 = "1;Rai 1;1-2-3\n2;" + vantrel::utf8ToCp1251("Первый") + ";1-2-4\n";
    const ChannelList windows = readChannelList(cp1251);
    ASSERT_EQ(windows.entries.size(), 2u);
    EXPECT_EQ(windows.entries[1].name, vantrel::utf8ToCp1251("Первый"));
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].line, 2);
    EXPECT_NE(windows.messages[0].text.find("Windows-1251"), std::string::npos);

    const std::string utf16("\xFF\xFE" "1\0;\0", 6);
    const ChannelList wide = readChannelList(utf16);
    EXPECT_TRUE(wide.entries.empty());
    ASSERT_EQ(wide.messages.size(), 1u);

    for (const char *empty : {"", "\n\r\n  \n"}) {
        const ChannelList list = readChannelList(empty);
        EXPECT_TRUE(list.entries.empty());
        ASSERT_EQ(list.messages.size(), 1u);
        EXPECT_NE(list.messages[0].text.find("empty"), std::string::npos);
    }
}

// Bytes that only look like UTF-8 (a surrogate, an overlong form, a code
// point past U+10FFFF) make the list Windows-1251, as any other byte that
// is not UTF-8 does, so a message never passes them on; the extremes of
// real UTF-8 keep the list UTF-8.
TEST(ChannelListRead, OnlyWellFormedUtf8IsReadAsUtf8)
{
    struct Case
    {
        const char *what;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"a surrogate", "\xED\xBB\xBF", false}
        , {"an overlong slash in three bytes", "\xE0\x80\xAF", false}
        , {"an overlong slash in four bytes", "\xF0\x80\x80\xAF", false}
        , {"a code point past U+10FFFF", "\xF4\x90\x80\x80", false}
        , {"U+0800", "\xE0\xA0\x80", true}
        , {"U+D7FF", "\xED\x9F\xBF", true}
        , {"U+10000", "\xF0\x90\x80\x80", true}
        , {"U+10FFFF", "\xF4\x8F\xBF\xBF", true}
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelList list = readChannelList("1;Fine;1-2-3\nx" + c.bytes + ";Name;1-2-4\n");
        ASSERT_EQ(list.messages.size(), c.utf8 ? 1u : 2u);
        if (!c.utf8) {
            EXPECT_EQ(list.messages[0].line, 2);
            EXPECT_EQ(list.messages[0].text, "not UTF-8; the list is read as Windows-1251");
        }
        const std::string quoted = c.utf8 ? "x" + c.bytes : vantrel::cp1251ToUtf8("x" + c.bytes);
        EXPECT_EQ(list.messages.back().text, "bad number \"" + quoted + "\"; line skipped");
    }
}

// A long list is read in two halves at once: every line keeps its number,
// entries and messages stay in the order of the lines, blank lines and
// Windows-1251 text count as in a short list.
TEST(ChannelListRead, ALongListReadsAsItsLinesSay)
{
    for (const bool cp1251 : {false, true}) {
        SCOPED_TRACE(cp1251 ? "Windows-1251" : "UTF-8");
        std::string text;
        std::vector<int> badLines;
        const int lines = 12000;  // about 600 KiB
        for (int line = 1; line <= lines; ++line) {
            if (line % 1000 == 500) {
                text += ",x,,S13.0E-1-2-3,\"bad\",DST0,\r\n";
                badLines.push_back(line);
            } else if (line % 997 == 0) {
                text += "\n";
            } else {
                const std::string name = cp1251 ? vantrel::utf8ToCp1251("Канал ") : std::string("Канал ");
                text += "," + std::to_string(line) + ",,S13.0E-1-2-" + std::to_string(line) + ",\"" + name
                        + std::to_string(line) + "\",DST0,1\n";
            }
        }
        const ChannelList list = readChannelList(text);
        std::vector<int> messageLines;
        for (const vantrel::ListMessage &m : list.messages)
            messageLines.push_back(m.line);
        if (cp1251) {
            ASSERT_FALSE(messageLines.empty());
            EXPECT_EQ(messageLines.front(), 1);  // not UTF-8: read as Windows-1251
            messageLines.erase(messageLines.begin());
        }
        EXPECT_EQ(messageLines, badLines);
        const std::size_t blank = lines / 997;
        ASSERT_EQ(list.entries.size(), lines - badLines.size() - blank);
        int previous = 0;
        for (const vantrel::ListEntry &e : list.entries) {
            EXPECT_GT(e.line, previous);
            previous = e.line;
            ASSERT_EQ(e.number, e.line);
            ASSERT_EQ(e.key->key.sid, e.line);
            ASSERT_EQ(e.name, vantrel::utf8ToCp1251("Канал " + std::to_string(e.line)));
        }
    }
}

}  // namespace

// Lines bent at random from the layout exports write: each is read into an
// entry or named in a message, never read past its end. Each line is a
// list of its own in a buffer of exactly its size, so that the sanitizer
// sees a read beyond it.
TEST(ChannelListRead, BentLinesAreEachReadOrNamed)
{
    const std::string plain = ",12,,S13.0E-318-12400-3401,\"Rai 1\",DST0,12LS";
    const std::string alphabet = ",\"-. 0123456789SEWLDTRx\t";
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        std::string line = plain;
        for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
            const std::size_t at = rng() % (line.size() + 1);
            const char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
            case 0: line.insert(at, 1, c); break;
            case 1:
                if (at < line.size())
                    line.erase(at, 1);
                break;
            default:
                if (at < line.size())
                    line[at] = c;
                break;
            }
        }
        line = line.substr(0, rng() % (line.size() + 1));
        if (line.empty() || line.find_first_not_of(" \t") == std::string::npos || line[0] != ',')
            continue;
        const std::vector<char> exact(line.begin(), line.end());
        const ChannelList list = readChannelList(std::string_view(exact.data(), exact.size()));
        ASSERT_LE(list.entries.size(), 1u) << line;
        EXPECT_TRUE(!list.entries.empty() || !list.messages.empty()) << line;
        for (const vantrel::ListEntry &e : list.entries) {
            EXPECT_EQ(e.line, 1) << line;
            EXPECT_GT(e.number, 0) << line;
        }
    }
}
