// The json export read back as a reference list: what it says, and lists
// that are not what the export writes.
#include <sstream>

#include "channelfixture.h"
#include "channellist.h"
#include "exportlist.h"
#include "servicecatalog.h"

using namespace exchangetest;
using namespace vantrel;

namespace
{

class JsonList : public ChannelFixture
{
};

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The json export names each service as the csv export does, with all
// sixteen groups where csv holds eight, and its name as the file has it.
TEST_F(JsonList, ReadsAsTheCsvExportOfTheSameFileSays)
{
    Channels c = standardChannels();
    c.services.push_back({"Two\nlines \\ \"quoted\"", 1, 203, false, 0x4200, false, true});
    build(c);
    const std::string jsonText = exportServices(db, ExportFormat::Json);
    const ChannelList json = readChannelList(jsonText);
    const ChannelList csv = readChannelList(exportServices(db, ExportFormat::Csv));
    ASSERT_TRUE(json.messages.empty()) << json.messages[0].line << ": " << json.messages[0].text;
    ASSERT_TRUE(csv.messages.empty());
    ASSERT_EQ(json.entries.size(), csv.entries.size());
    ASSERT_EQ(json.entries.size(), c.services.size());

    const std::vector<std::string> lines = linesOf(jsonText);
    int previousLine = 0;
    for (std::size_t i = 0; i < csv.entries.size(); ++i) {
        const ListEntry &j = json.entries[i];
        const ListEntry &v = csv.entries[i];
        SCOPED_TRACE(cp1251ToUtf8(v.name));
        EXPECT_EQ(j.number, v.number);
        EXPECT_EQ(j.kind, v.kind);
        ASSERT_TRUE(j.key && v.key);
        EXPECT_TRUE(j.key->hasPosition);
        EXPECT_EQ(j.key->key, v.key->key);
        EXPECT_TRUE(j.hasFlags);
        EXPECT_EQ(j.groupBits, FavouriteGroupBits);
        EXPECT_EQ(j.groups & v.groupBits, v.groups);
        EXPECT_EQ(j.lock, v.lock);
        EXPECT_EQ(j.skip, v.skip);
        // The line of the service's opening brace.
        ASSERT_GT(j.line, previousLine);
        ASSERT_LE(j.line, static_cast<int>(lines.size()));
        EXPECT_NE(lines[static_cast<std::size_t>(j.line) - 1].find("{\"kind\""), std::string::npos);
        previousLine = j.line;
    }
    // csv writes a line break as a space; json keeps the name.
    const ListEntry &last = json.entries.back();
    EXPECT_EQ(last.name, utf8ToCp1251("Two\nlines \\ \"quoted\""));
    EXPECT_EQ(last.groups, 0x4200u);
    EXPECT_EQ(json.entries[1].name, utf8ToCp1251("Первый канал"));
    EXPECT_EQ(csv.entries[1].name, json.entries[1].name);
}

struct BadCase
{
    const char *text;
    std::size_t entries;  // read all the same
    int line;  // of the first message
    const char *says;  // in the first message
};

TEST(JsonListRead, WhatIsNotTheExportsShapeIsToldAndTheRestIsRead)
{
    const BadCase cases[] = {
        {"{\"services\": [", 0, 1, "not json"},
        {"{\"services\": [\n {\"N\": 1, \"key\": \"1-2-3\"},\n {\"N\": 2, \"key\": \"1-2-4\"}\n x", 2, 4, "not json"},
        {"{\"services\": [{\"N\": 1}]}\n}", 1, 2, "not json"},
        {"{\"services\": [{\"N\": 1, \"service\": {\"Name\": \"a\x01\"}}]}", 0, 1, "not json"},
        {"{\"groups\": []}", 0, 0, "no \"services\""},
        {"{\"services\": []}", 0, 0, "empty"},
        {"{\n\"services\": {\"N\": 1}}", 0, 2, "not a list"},
        {"{\"services\": [\n {\"N\": \"1\", \"key\": \"1-2-3\"},\n {\"N\": 2}\n]}", 1, 2, "bad number \"1\" (text, not a number)"},
        {"{\"services\": [{\"N\": 0}, {\"N\": -1}, {\"N\": 1.5}, {\"N\": 2147483648}]}", 0, 1, "bad number"},
        {"{\"services\": [{\"key\": \"1-2-3\"}]}", 0, 1, "no \"N\""},
        {"{\"services\": [{\"N\": 1, \"key\": \"S13.0X-1-2-3\"}]}", 0, 1, "unknown key"},
        {"{\"services\": [{\"N\": 1, \"key\": 5}]}", 0, 1, "unknown key"},
        {"{\"services\": [{\"N\": 1, \"service\": []}]}", 0, 1, "\"service\" is not an object"},
        {"{\"services\": [{\"N\": 1, \"service\": {\"Name\": 7}}]}", 0, 1, "bad name"},
        {"{\"services\": [\n1,\n{\"N\": 1}]}", 1, 2, "not an object"},
        // An unknown kind and bad flags leave the service in, as csv does.
        {"{\"services\": [{\"kind\": \"data\", \"N\": 1, \"key\": \"1-2-3\"}]}", 1, 1, "unknown kind \"data\""},
        {"{\"services\": [{\"N\": 1, \"favouriteGroups\": [16], \"service\": {\"IsLock\": true, \"IsSkip\": false}}]}", 1, 1,
         "unknown favourite groups"},
        {"{\"services\": [{\"N\": 1, \"favouriteGroups\": [1], \"service\": {\"IsLock\": 1, \"IsSkip\": false}}]}", 1, 1,
         "not true or false"},
        {"{\"services\": [{\"N\": 1, \"favouriteGroups\": [1]}]}", 1, 1, "not all given"},
        // json that is not UTF-8 is read as Windows-1251, as the other lists are.
        {"{\"services\": [{\"N\": 1, \"service\": {\"Name\": \"\xCF\xE5\"}}]}", 1, 1, "Windows-1251"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.text);
        ChannelList list;
        ASSERT_NO_THROW(list = readChannelList(c.text));
        EXPECT_EQ(list.entries.size(), c.entries);
        ASSERT_FALSE(list.messages.empty());
        EXPECT_EQ(list.messages[0].line, c.line);
        EXPECT_NE(list.messages[0].text.find(c.says), std::string::npos) << list.messages[0].text;
        for (const ListEntry &e : list.entries)
            EXPECT_FALSE(e.hasFlags);
    }
}

// Members the reader does not need may be anything; what it reads it takes
// as the json says, after a byte order mark and blank lines as well.
TEST(JsonListRead, OnlyTheMembersReadCount)
{
    const ChannelList list = readChannelList(
        "\xEF\xBB\xBF\n\n{\"groups\": 5, \"extra\": [{\"N\": 9}],\n\"services\": [{\"kind\": \"radio\", \"N\": 4, \"key\": \"\","
        " \"transponder\": {\"Freq\": \"x\"}, \"favouriteGroups\": [15, 0],"
        " \"service\": {\"Name\": \"\\u041f\\u0435\", \"IsLock\": false, \"IsSkip\": true, \"FavIdx\": []}},"
        " {\"N\": 5, \"key\": \"S5.0W-1-1019-7\", \"service\": null}]}");
    ASSERT_EQ(list.messages.size(), 1u);
    EXPECT_NE(list.messages[0].text.find("byte order mark"), std::string::npos);
    ASSERT_EQ(list.entries.size(), 2u);
    const ListEntry &radio = list.entries[0];
    EXPECT_EQ(radio.line, 4);
    EXPECT_EQ(radio.kind, ListKind::Radio);
    EXPECT_EQ(radio.number, 4);
    EXPECT_FALSE(radio.key);
    EXPECT_EQ(radio.name, utf8ToCp1251("Пе"));
    EXPECT_TRUE(radio.hasFlags);
    EXPECT_EQ(radio.groups, 0x8001u);
    EXPECT_FALSE(radio.lock);
    EXPECT_TRUE(radio.skip);
    const ListEntry &plain = list.entries[1];
    EXPECT_EQ(plain.kind, ListKind::Any);
    ASSERT_TRUE(plain.key);
    EXPECT_EQ(plain.key->key, (ServiceKey{-50, 1, 1019, 7}));
    EXPECT_TRUE(plain.name.empty());
    EXPECT_FALSE(plain.hasFlags);
}

}  // namespace
