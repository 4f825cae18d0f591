// The check: each finding on a small file damaged in one way.
#include <algorithm>
#include <functional>

#include "channelfixture.h"
#include "filecheck.h"

using namespace exchangetest;
using namespace vantrel;

namespace
{

class Check : public ChannelFixture
{
protected:
    // Edits one field of an already loaded service in memory, by its 1-based position. The other
    // tables stay as the loader left them, which is how a mask and its favourites entries can be
    // made to disagree.
    void setService(int position, int field, std::int32_t value)
    {
        db.ServiceTable.modifyRecord(db.ServiceTable.atPosition(position),
                                     [&](Table::Editor &e) { e.setInt(field, value); });
    }
};

// The leading newline puts the findings on their own lines below the case name in a failure
// message.
std::string describe(const std::vector<Finding> &findings)
{
    return "\n" + formatFindings(findings);
}

TEST_F(Check, TheStandardFileHasOnlyTheSharedKeyWithItsName)
{
    build(standardChannels());
    const std::vector<Finding> findings = checkDatabase(db);
    ASSERT_EQ(findings.size(), 1u) << describe(findings);
    const Finding &f = findings[0];
    EXPECT_EQ(f.severity, Severity::Warning);
    EXPECT_EQ(f.table, "ServiceTable");
    // The second "News" is sixth in the fixture, but "Radio Uno" before it moves behind the TV
    // services, so it is stored fifth.
    EXPECT_EQ(f.position, 5);  // the loader puts TV before radio
    EXPECT_EQ(f.name, "News");
    EXPECT_NE(f.text.find("S5.0W-1-1019-7"), std::string::npos) << f.text;
    EXPECT_FALSE(hasErrors(findings));
}

// Damage is done after loading, so each case's positions are those of the loaded tables.
TEST_F(Check, EachDamageGivesItsFinding)
{
    struct Case
    {
        const char *what;
        std::function<void()> damage;
        Severity severity;
        const char *table;
        // Counted from 1; 0 marks a finding about the table as a whole.
        int position;
        // Only a part of the finding's text, searched for as a substring.
        const char *text;
    };
    const Case cases[] = {
        {"missing transponder", [this] { setService(1, SvcF::TpIdx, 77); }, Severity::Error, "ServiceTable",
         1, "transponder 77 is missing"},
        {"missing satellite", [this] { setService(1, SvcF::SatIdx, 9); }, Severity::Error, "ServiceTable", 1,
         "satellite 9 is missing"},
        {"satellite not the transponder's", [this] { setService(1, SvcF::SatIdx, 1); }, Severity::Warning,
         "ServiceTable", 1, "not its transponder's"},
        {"transponder without satellite",
         [this] {
             db.TrTable.modifyRecord(db.TrTable.atPosition(3), [](Table::Editor &e) { e.setInt(TrF::SatIdx, 9); });
         },
         Severity::Error, "TrTable", 3, "satellite 9 is missing"},
        {"transponder without service",
         [this] {
             // The standard file has three transponders, so this one becomes the fourth and no
             // service refers to it.
             db.TrTable.appendRecord([](Table::Editor &e) { e.setInt(TrF::Freq, 12000); });
         },
         Severity::Info, "TrTable", 4, "no service"},
        {"mask without entry", [this] { setService(3, SvcF::FavIdx, 0x20); }, Severity::Error,
         "ServiceTable", 3, "holds group 5"},
        {"entry without mask bit", [this] { setService(1, SvcF::FavIdx, 0); }, Severity::Error, "FavTable",
         1, "FavIdx lacks the group"},
        {"entry twice",
         [this] {
             // Repeats the entry that mask 0x1 already gave "Rai 1" in group 0. The standard masks
             // have eight bits set in all, so the loader makes eight entries and this is the
             // ninth.
             db.FavTable.appendRecord([&](Table::Editor &e) {
                 e.setInt(FavF::GroupFav_Code, 0);
                 e.setInt(FavF::Service_Code, db.ServiceTable.atPosition(1).asInt(SvcF::Code));
                 e.setInt(FavF::TypCh, 1);
             });
         },
         Severity::Error, "FavTable", 9, "twice"},
        {"name the receiver cannot show",
         [this] {
             db.ServiceTable.modifyRecord(db.ServiceTable.atPosition(3), [](Table::Editor &e) {
                 e.setText(SvcF::Name, utf8ToCp1251("Ёлка 1"));
             });
         },
         Severity::Warning, "ServiceTable", 3, "cannot show \"Ё\""},
        {"name the file cannot hold",
         [this] {
             db.ServiceTable.modifyRecord(db.ServiceTable.atPosition(3), [](Table::Editor &e) {
                 e.setText(SvcF::Name, utf8ToCp1251("Ёлка №1"));
             });
         },
         Severity::Error, "ServiceTable", 3, "Name: the letter \"№\" cannot be stored: the receiver reads it back as \"Й\""},
        {"table at its limit",
         [this] {
             // The built file has no LNBs, so 67 fill the table exactly: still a warning, while
             // one record over a limit, as with the timers below, is an error.
             for (int i = 0; i < 67; ++i)
                 db.LnbTable.appendRecord([](Table::Editor &) {});
         },
         Severity::Warning, "LnbTable", 0, "67 LNBs; the file holds 67: no room"},
        {"table past its limit",
         [this] {
             for (int i = 0; i < 65; ++i)
                 db.AlarmTable.appendRecord([](Table::Editor &) {});
         },
         Severity::Error, "AlarmTable", 0, "65 timers; the file holds 64: the rest are lost"},
    };
    const std::string path = build(standardChannels());
    for (const Case &c : cases) {
        // Opening the saved file again drops the previous case's damage, so the cases do not add
        // up.
        open(path);
        c.damage();
        const std::vector<Finding> findings = checkDatabase(db);
        // Searches rather than compares the whole list, because the warning about the shared
        // "News" key is in the standard file too and one damage may give several findings.
        const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding &f) {
            return f.severity == c.severity && f.table == c.table && f.position == c.position
                   && f.text.find(c.text) != std::string::npos;
        });
        EXPECT_NE(found, findings.end()) << c.what << describe(findings);
        // The undamaged file has no errors, so a warning or info case must not bring one in as a
        // side effect.
        EXPECT_EQ(hasErrors(findings), c.severity == Severity::Error) << c.what << describe(findings);
    }
}

}  // namespace
