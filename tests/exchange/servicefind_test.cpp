// What a search typed over the services finds.
#include <algorithm>

#include "channelfixture.h"
#include "servicefind.h"

using namespace exchangetest;
using namespace vantrel;

namespace
{

class Find : public ChannelFixture
{
protected:
    // Names (UTF-8) of the services the text finds, in stored order.
    std::vector<std::string> found(const std::string &text)
    {
        const ServiceFind find(db, text);
        std::vector<std::string> result;
        for (int p = 1; p <= db.ServiceTable.totalRecordCount(); ++p) {
            const RecordView s = db.ServiceTable.atPosition(p);
            if (find.matches(s))
                result.push_back(cp1251ToUtf8(s.asText(SvcF::Name)));
        }
        return result;
    }
};

TEST_F(Find, NamesNumbersAndKeys)
{
    build(Channels{
        {{"Hot Bird", 13.0}, {"Eutelsat 5W", -5.0}},
        {{0, 318, 12400, 10992}, {1, 1, 1019, 11012}},
        {
            {"Первый канал", 0, 3401}
            , {"ПЕРВЫЙ HD", 0, 3402}
            , {"Ёлки ТВ", 0, 3403}
            , {"елка", 0, 3404}
            , {"Rai 1", 0, 3}
            , {"RAI 2", 1, 3401}
            , {"Radio Ї", 1, 60, false}
        },
    });
    const struct
    {
        const char *text;
        std::vector<std::string> names;
    } cases[] = {
        {"первый", {"Первый канал", "ПЕРВЫЙ HD"}}
        , {"ЕЛК", {"Ёлки ТВ", "елка"}}  // е finds ё
        , {"ёлк", {"Ёлки ТВ", "елка"}}
        , {"rai", {"Rai 1", "RAI 2"}}
        , {"  ai 2 ", {"RAI 2"}}
        , {"ї", {"Radio Ї"}}
        , {"3401", {"Первый канал", "RAI 2"}}  // SvcId
        , {"3", {"Ёлки ТВ", "Rai 1"}}  // N of the third TV service, SvcId 3
        , {"318-12400-3401", {"Первый канал"}}
        , {"S13.0E-318-12400-3402", {"ПЕРВЫЙ HD"}}
        , {"S5.0W-318-12400-3402", {}}
        , {"канал ✓", {}}  // a letter the receiver lacks
        , {"нет такого", {}}
        , {"", {}}
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.text), c.names) << '"' << c.text << '"';
    EXPECT_TRUE(ServiceFind(db, "  ").isEmpty());
    EXPECT_FALSE(ServiceFind(db, "x").isEmpty());
}

// Going from hit to hit without narrowing: forward and back, from the row
// itself or past it, round the ends of the view, and counted.
TEST_F(Find, HitsAreReachedInTurnRoundTheView)
{
    build(Channels{
        {{"Hot Bird", 13.0}},
        {{0, 318, 12400, 10992}},
        {{"Sport 1", 0, 1}, {"News", 0, 2}, {"Sport 2", 0, 3}, {"Music", 0, 4}, {"Sport 3", 0, 5}},
    });
    const ServiceFind sport(db, "sport");
    const Table &services = db.ServiceTable;
    const struct
    {
        int from;
        int step;
        bool inclusive;
        int row;
    } cases[] = {
        {0, 1, true, 0}, {0, 1, false, 2}, {2, 1, false, 4}, {4, 1, false, 0},  // round past the end
        {1, 1, true, 2}, {0, -1, false, 4}, {3, -1, true, 2}, {2, -1, false, 0}, {9, 1, true, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextHit(services, sport, c.from, c.step, c.inclusive), c.row) << c.from << ' ' << c.step;
    EXPECT_EQ(nextHit(services, ServiceFind(db, "none"), 0, 1, true), -1);
    EXPECT_EQ(nextHit(services, ServiceFind(db, ""), 0, 1, true), -1);
    const HitCount third = countHits(services, sport, 4);
    EXPECT_EQ(third.total, 3);
    EXPECT_EQ(third.before, 2);
    db.ServiceTable.setFilter("SvcId=2");
    EXPECT_EQ(nextHit(services, sport, 0, 1, true), -1);  // only what the view shows
}

}  // namespace
