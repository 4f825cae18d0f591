// The three export layouts on a small crafted database, and the key text.
#include <sstream>

#include <nlohmann/json.hpp>

#include "applylist.h"
#include "channelfixture.h"
#include "channellist.h"
#include "exportlist.h"
#include "servicekey.h"

using namespace exchangetest;
using vantrel::ExportFormat;

namespace
{

// Splits at line feeds. std::getline gives no extra empty element for a line feed at the very end,
// so the sizes tested below count services, but a carriage return would stay in its line.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST(ServiceKeyText, PositionsAndKeysReadBackAsWritten)
{
    const std::pair<std::int32_t, const char *> positions[] = {
        {130, "13.0E"}, {-50, "5.0W"}, {0, "0.0E"}, {192, "19.2E"}, {-8, "0.8W"}, {1800, "180.0E"},
        {-32768, "3276.8W"}, {32767, "3276.7E"}};
    // Each pair is checked in both directions: 130 is written as "13.0E" and "13.0E" reads back as
    // 130. For -8 the whole degrees are 0, so the W alone carries the sign.
    for (const auto &[tenths, text] : positions) {
        EXPECT_EQ(vantrel::formatPosition(tenths), text);
        EXPECT_EQ(vantrel::parsePosition(text), tenths) << text;
    }
    // What owners' lists also write: no tenth, no side, lower case.
    const std::pair<std::int32_t, const char *> loose[] = {{130, "13"}, {130, "13e"}, {-50, "5.0w"}, {18009, "1800.9E"}};
    // Checked in the reading direction only, since 130 is written back as "13.0E" and not as "13".
    // The value 18009 shows that reading does not stop at 180 degrees.
    for (const auto &[tenths, text] : loose)
        EXPECT_EQ(vantrel::parsePosition(text), tenths) << text;
    // "3277" is well formed but means 32770 tenths, past the highest position of 32767. "13.05"
    // has a second decimal, and "13." and ".5" lack the digits on one side of the point.
    for (const char *bad : {"", "E", "13.", "13.E", ".5", "13.05", "13EE", "13E.5", "+13", "1 3", "13.0X", "3277", "99999"})
        EXPECT_FALSE(vantrel::parsePosition(bad)) << bad;
    // A default string_view has a null data pointer, unlike the "" in the loop above, so the
    // parser must look at the length before it reads a character.
    EXPECT_FALSE(vantrel::parsePosition(std::string_view()));
    EXPECT_EQ(vantrel::parseKey("s13e-1-2-3")->key, (vantrel::ServiceKey{130, 1, 2, 3}));
    EXPECT_EQ(vantrel::positionTenths(19.2), 192);  // 19.2 × 10 is 191.99999…
    EXPECT_EQ(vantrel::positionTenths(-0.8), -8);

    const vantrel::ServiceKey key{-50, 1, 1019, 10301};
    EXPECT_EQ(vantrel::formatKey(key, true), "S5.0W-1-1019-10301");
    EXPECT_EQ(vantrel::formatKey(key, false), "1-1019-10301");
    for (const bool withPosition : {true, false}) {
        const auto parsed = vantrel::parseKey(vantrel::formatKey(key, withPosition));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->hasPosition, withPosition);
        // A key written without its position reads back with position 0, the same number as a real
        // 0.0E. Only hasPosition tells the two apart.
        EXPECT_EQ(parsed->key, (withPosition ? key : vantrel::ServiceKey{0, 1, 1019, 10301}));
    }
    // The three numbers must fit 16 bits: 65535 would be the last to fit, so "1-2-65536" is one
    // too many. A leading S demands a position, and a sign or space inside a number is refused.
    for (const char *bad : {"", "1-2", "1-2-3-4", "S13.0E-1-2", "S13.0X-1-2-3", "1-2-x", "1-2-70000", "S-1-2-3",
                            "S13.05E-1-2-3", "S3277-1-2-3", "S13.E-1-2-3", "S13-", "1--3", "1-2-65536", "1-+2-3", "1-2- 3"})
        EXPECT_FALSE(vantrel::parseKey(bad)) << bad;
}

class Export : public ChannelFixture
{
};

TEST_F(Export, CsvListsTvThenRadioWithKeysQuotedNamesAndFlags)
{
    build(standardChannels());
    const std::vector<std::string> csv = lines(vantrel::exportServices(db, ExportFormat::Csv));
    // Numbers start again at 1 with the first radio service. The digits in the last field are
    // favourite groups counted from 1, followed by L and S for lock and skip. The two News rows
    // share one key and differ in number and flags, so a key need not be unique.
    const std::vector<std::string> expected = {
        R"(,1,,S13.0E-318-12400-3401,"Rai 1",DST0,1)",
        R"(,2,,S13.0E-318-12400-3402,"Первый канал",DST0,12L)",
        R"(,3,,S13.0E-318-5400-201,"Arte ""HD""",DST0,S)",
        R"(,4,,S5.0W-1-1019-7,"News",DST0,8)",
        R"(,5,,S5.0W-1-1019-7,"News",DST0,)",
        R"(,6,,S13.0E-318-5400-202,"Sport",DST0,1)",
        R"(,1,,S13.0E-318-12400-3410,"Radio Uno",DSR0,)",
        R"(,2,,S5.0W-1-1019-50,"Jazz FM",DSR0,3LS)",
    };
    EXPECT_EQ(csv, expected);
}

TEST_F(Export, TxtCarriesNumberNameAndKeyWithoutSatellite)
{
    build(standardChannels());
    const std::vector<std::string> txt = lines(vantrel::exportServices(db, ExportFormat::Txt));
    // An ASSERT, because the lines below index up to 7 and must not run with fewer lines.
    ASSERT_EQ(txt.size(), 8u);
    EXPECT_EQ(txt[1], "2;Первый канал;318-12400-3402");
    EXPECT_EQ(txt[7], "2;Jazz FM;1-1019-50");
}

TEST_F(Export, JsonHoldsEveryServiceFieldAllGroupsSatelliteAndTransponder)
{
    build(standardChannels());
    const nlohmann::json j = nlohmann::json::parse(vantrel::exportServices(db, ExportFormat::Json));
    ASSERT_EQ(j["groups"].size(), 16u);
    EXPECT_EQ(j["groups"][15], "Group 16");
    const auto &services = j["services"];
    ASSERT_EQ(services.size(), 8u);
    // TV and radio share one array, TV first, so index 5 is the sixth TV service and index 7 the
    // second radio service.
    const auto &sport = services[5];
    EXPECT_EQ(sport["kind"], "tv");
    EXPECT_EQ(sport["N"], 6);
    EXPECT_EQ(sport["key"], "S13.0E-318-5400-202");
    // Group indexes count from 0 here. The csv row of the same service shows just "1": index 0
    // becomes digit 1, and index 15 has no digit there.
    EXPECT_EQ(sport["favouriteGroups"], nlohmann::json::array({0, 15}));
    // One member per service field, so a field added to SvcF has to reach the json as well.
    EXPECT_EQ(sport["service"].size(), static_cast<std::size_t>(vantrel::SvcF::Count));
    EXPECT_EQ(sport["service"]["Name"], "Sport");
    EXPECT_EQ(sport["transponder"]["Freq"], 11034);
    EXPECT_EQ(sport["satellite"]["Name"], "Hot Bird");
    EXPECT_EQ(services[2]["service"]["Name"], "Arte \"HD\"");
    const auto &jazz = services[7];
    EXPECT_EQ(jazz["kind"], "radio");
    EXPECT_EQ(jazz["service"]["IsLock"], true);
    EXPECT_EQ(jazz["satellite"]["USALS"], -5.0);
}

TEST_F(Export, JsonKeepsAnyNameReadable)
{
    Channels c = standardChannels();
    // A tab, a backslash and the control character 0x01 have to be escaped in json; written raw,
    // the control characters would make the parse below throw. The \x01 escape ends at the "s",
    // which is no hex digit.
    c.services = {{"Tab\there \\ back\x01slash", 0, 1}, {"Ёлка 5", 0, 2}};
    build(c);
    const nlohmann::json j = nlohmann::json::parse(exportServices(db, ExportFormat::Json));
    EXPECT_EQ(j["services"][0]["service"]["Name"], "Tab\there \\ back\x01slash");
    EXPECT_EQ(j["services"][1]["service"]["Name"], "Ёлка 5");
    EXPECT_EQ(j["services"][1]["satellite"]["USALS"].get<double>(), 13.0);
}

TEST_F(Export, ServiceWithoutTransponderOrSatelliteStillExports)
{
    Channels c = standardChannels();
    c.services = {{"Lost", 2, 9}};
    build(c);
    // Point the service at a transponder that does not exist.
    db.ServiceTable.first();
    // Field values are set between edit() and post(), on the record that first() made current.
    db.ServiceTable.edit();
    db.ServiceTable.setInt(vantrel::SvcF::TpIdx, 77);
    db.ServiceTable.setInt(vantrel::SvcF::SatIdx, 77);
    db.ServiceTable.post();
    // With nothing to look up, position and the first two key numbers fall back to 0 and just the
    // service's own 9 remains. The row must still be there, or the list would lose a service.
    EXPECT_EQ(lines(vantrel::exportServices(db, ExportFormat::Csv)),
              std::vector<std::string>{R"(,1,,S0.0E-0-0-9,"Lost",DST0,)"});
    const nlohmann::json j = nlohmann::json::parse(vantrel::exportServices(db, ExportFormat::Json));
    // The member is present and null. Leaving it out of the json would not do here, since
    // operator[] on a const json needs the key to exist.
    EXPECT_TRUE(j["services"][0]["transponder"].is_null());
    EXPECT_TRUE(j["services"][0]["satellite"].is_null());
}

// The export writes any position a file holds, down to 3276.8W and up to
// 3276.7E; a list of it applies back to the file key by key.
TEST_F(Export, KeysAtEveryPositionAFileHoldsReadBackFromTheCsv)
{
    Channels c = standardChannels();
    // Replaces the satellites in place, so transponders keep their indexes: services that were at
    // 13.0E now sit at 3276.8W, and those at 5.0W at 3276.7E. That is why entries 0 and 3 are
    // looked at below.
    c.satellites = {{"Edge W", -3276.8}, {"Edge E", 3276.7}};
    build(c);
    const vantrel::ChannelList list = vantrel::readChannelList(vantrel::exportServices(db, ExportFormat::Csv));
    // The text after << is evaluated only when the check fails, so messages[0] is not touched on
    // an empty list.
    EXPECT_TRUE(list.messages.empty()) << list.messages[0].text;
    ASSERT_EQ(list.entries.size(), 8u);
    EXPECT_EQ(list.entries[0].key->key.position, -32768);
    EXPECT_EQ(list.entries[3].key->key.position, 32767);
    const vantrel::ApplySummary own = vantrel::applyChannelList(db, doc, list, true);
    // Each of the eight entries finds its service by key, the two News rows with their common key
    // included. Applying a file's own list must leave it unchanged.
    EXPECT_EQ(own.byKey, 8);
    EXPECT_FALSE(own.changed);
}


// A name from a file may hold line breaks, which no list line can: the csv
// and txt exports write them as spaces, and every line still reads back.
TEST_F(Export, ALineBreakInANameIsWrittenAsASpace)
{
    Channels c = standardChannels();
    c.services = {{"Das\nErste", 0, 1}, {"BBC\r\nWorld\r", 0, 2}, {"Radio\n", 0, 3, false}};
    build(c);
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Txt}) {
        const std::string text = vantrel::exportServices(db, format);
        // Three services, three lines: a break written as it is would cut a service in two.
        EXPECT_EQ(lines(text).size(), 3u) << text;
        const vantrel::ChannelList list = vantrel::readChannelList(text);
        EXPECT_TRUE(list.messages.empty()) << list.messages[0].text;
        ASSERT_EQ(list.entries.size(), 3u) << text;
        EXPECT_EQ(list.entries[0].name, "Das Erste");
        // Carriage return and line feed become one space each, so "\r\n" gives two, and the one at
        // the end of the name stays as a trailing space.
        EXPECT_EQ(list.entries[1].name, "BBC  World ");
        EXPECT_EQ(list.entries[2].name, "Radio ");
        EXPECT_EQ(list.entries[2].key->key.sid, 3);
    }
}

}  // namespace
