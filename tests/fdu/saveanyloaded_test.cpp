// Every file that loads can be saved: the verified save accepts the changes
// the format itself makes, a second save changes no byte, and a value the
// file cannot hold is refused before anything is written, named as the user
// knows its record.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "fdubuilder.h"
#include "fieldlimits.h"
#include "schema.h"
#include "sectionrecords.h"
#include "sections.h"
#include "text1251.h"

using namespace fdutest;
namespace fs = std::filesystem;

namespace
{

// For saves that write a new file into a temporary directory. The refusal test below builds its
// own options instead, because there a backup must be able to show itself.
vantrel::SafeSaveOptions noBackup()
{
    vantrel::SafeSaveOptions options;
    options.backup = false;
    return options;
}

// Saves what path loads to, loads the saved file and saves that again: the
// second file must equal the first byte for byte. Returns the first save's
// error, empty when it saved.
std::string saveTwice(const std::string &path, const TempDir &dir)
{
    vantrel::TDM_7zi db;
    vantrel::CFdu doc(db);
    // An input that does not load gives an empty text too, since only loaded files have to be
    // saveable. A caller that needs its input to load has to check that itself.
    if (!vantrel::OpenFduFile(db, doc, path).loaded())
        return {};
    const std::string first = dir.file("first.fdu");
    const vantrel::FduSaveOutcome saved = vantrel::SaveFduFileSafely(db, doc, first, noBackup());
    // A failed save must not return an empty text, which callers read as success, so the result's
    // message stands in when the outcome carries no error.
    if (!saved.saved())
        return saved.error.empty() ? vantrel::CFdu::ResultMessage(saved.result) : saved.error;

    // A fresh pair of tables and document makes the second save depend on the bytes of first.fdu
    // alone, not on state the first load left in memory.
    vantrel::TDM_7zi again;
    vantrel::CFdu againDoc(again);
    EXPECT_TRUE(vantrel::OpenFduFile(again, againDoc, first).loaded()) << path;
    const std::string second = dir.file("second.fdu");
    const vantrel::FduSaveOutcome resaved = vantrel::SaveFduFileSafely(again, againDoc, second, noBackup());
    EXPECT_TRUE(resaved.saved()) << path << ": " << resaved.error;
    // The comparison is with the first save and not with the input, which may differ by the
    // changes the format makes, such as closed-up transponder slots.
    EXPECT_EQ(readFile(second), readFile(first)) << path << ": a save of the saved file changed it";
    return {};
}

TEST(SaveAnyLoadedFile, EveryFileOfTheCorporaSavesAndASecondSaveIsAFixedPoint)
{
    std::vector<std::string> files{std::string(VANTREL_SAMPLES_DIR) + "/demo.fdu"};
    for (const char *folder : {"/fuzz/corpus/fdu_load", "/fuzz/regressions/fdu_load"}) {
        const fs::path dir = fs::path(VANTREL_SOURCE_DIR + std::string(folder));
        if (!fs::is_directory(dir))
            continue;
        for (const auto &entry : fs::directory_iterator(dir))
            files.push_back(entry.path().string());
    }
    // demo.fdu is one of the seven, so the two folders must supply at least six. Missing folders
    // are skipped above, and without this floor a wrong path would leave almost nothing to test.
    ASSERT_GE(files.size(), 7U);
    for (const std::string &file : files) {
        TempDir dir;
        EXPECT_EQ(saveTwice(file, dir), "") << file;
    }
}

// A small file of the given blocks; a vector of blocks stands for its blocks.
Bytes fileOf(const std::vector<std::vector<Bytes>> &blocks)
{
    ContainerBuilder c;
    for (const std::vector<Bytes> &group : blocks)
        for (const Bytes &b : group)
            c.add(b);
    return fduFile(c.block(), 64 * 1024);
}

std::vector<Bytes> satellites()
{
    return {storedBlock(vantrel::SatelliteBlockId, recordSection(1, satelliteRecord("Astra")))};
}

// Builds one service for each entry of slots, the entry being the transponder slot it names.
// Service i gets id 100 + i and name index i, so {3, 0} gives Svc0 on slot 3 and Svc1 on slot 0.
// The name block comes last, which the code-page case relies on when it replaces file.back().
std::vector<Bytes> servicesOn(const std::vector<std::uint16_t> &slots)
{
    std::vector<Bytes> recs;
    std::vector<Bytes> names;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SvcRecord s;
        s.svcId = static_cast<std::uint16_t>(100 + i);
        s.nameIndex = static_cast<std::uint16_t>(i);
        s.tpIdx = slots[i];
        recs.push_back(serviceRecord(s));
        names.push_back(zstr("Svc" + std::to_string(i)));
    }
    return {storedBlock(vantrel::TvServiceBlockId,
                        recordSection(static_cast<std::uint32_t>(slots.size()), records(recs))),
            storedBlock(vantrel::ServiceNameBlockId, nameData(names))};
}

// Builds count slots of 16 bytes, all zero except the filled ones. A filled slot carries its own
// number in tsid, so a test can tell where a record came from after the slots close up. Each entry
// of filled must be below count, or the copy runs past the buffer.
std::vector<Bytes> transponderSlots(std::uint32_t count, const std::vector<std::uint32_t> &filled)
{
    Bytes recs(16 * std::size_t{count}, 0);
    for (const std::uint32_t slot : filled) {
        TpRecord t;
        t.tsid = static_cast<std::uint16_t>(slot);
        const Bytes r = transponderRecord(t);
        std::copy(r.begin(), r.end(), recs.begin() + 16 * static_cast<std::ptrdiff_t>(slot));
    }
    return {storedBlock(vantrel::TransponderBlockId, recordSection(count, recs))};
}

// A file of one satellite, one transponder and one service on it, in dir.
std::string oneServiceFile(const TempDir &dir)
{
    const std::string input = dir.file("input.fdu");
    writeFile(input, fileOf({satellites(), transponderSlots(1, {0}), servicesOn({0})}));
    return input;
}

// One change the format makes: what labels a failure, file builds the input, and check looks at
// the tables loaded from the first save, not from the input.
struct Normalising
{
    const char *what;
    std::function<Bytes()> file;
    std::function<void(const vantrel::TDM_7zi &, const vantrel::CFdu &)> check;
};

TEST(SaveAnyLoadedFile, TheFormatsOwnChangesAreAcceptedAndKeptAsTheFormatDefines)
{
    const std::vector<Normalising> cases{
        {"a version text of 20 characters keeps its first 16",
         [] {
             return fileOf({{versionBlock("ABCDEFGHIJKLMNOPQRST")}, satellites()});
         },
         [](const vantrel::TDM_7zi &, const vantrel::CFdu &doc) {
             EXPECT_EQ(doc.VersionText, "ABCDEFGHIJKLMNOP");
         }},
        {"slots 0, 1 and 3 close up; the services of slot 3 follow it to slot 2",
         [] {
             // Slot 2 is empty, so slot 3 moves to index 2. TpIdx counts from 0 and atPosition
             // from 1, so index 2 and position 3 are the same transponder, and its TsId of 3 shows
             // that it came from slot 3.
             return fileOf({satellites(), transponderSlots(4, {0, 1, 3}), servicesOn({3, 0})});
         },
         [](const vantrel::TDM_7zi &db, const vantrel::CFdu &) {
             ASSERT_EQ(db.TrTable.totalRecordCount(), 3);
             EXPECT_EQ(db.ServiceTable.atPosition(1).asInt(vantrel::SvcF::TpIdx), 2);
             EXPECT_EQ(db.TrTable.atPosition(3).asInt(vantrel::TrF::TsId), 3);
             EXPECT_TRUE(db.TrTable.atPosition(3).asBool(vantrel::TrF::Used));
         }},
        {"a service on an empty slot is written against the first transponder",
         [] {
             return fileOf({satellites(), transponderSlots(4, {0, 1, 3}), servicesOn({2})});
         },
         [](const vantrel::TDM_7zi &db, const vantrel::CFdu &) {
             EXPECT_EQ(db.ServiceTable.atPosition(1).asInt(vantrel::SvcF::TpIdx), 0);
             EXPECT_TRUE(db.TrTable.atPosition(1).asBool(vantrel::TrF::Used));
         }},
        {"a block of 9,000 slots is read to slot 7,999; services beyond lose their transponder",
         [] {
             // Slots 0 and 7999 close up to indexes 0 and 1, while 8500 lies past the limit. The
             // service on 7999 is second in the list, hence position 2 with TpIdx 1; both services
             // stay in the table.
             return fileOf({satellites(), transponderSlots(9000, {0, 7999, 8500}), servicesOn({8500, 7999})});
         },
         [](const vantrel::TDM_7zi &db, const vantrel::CFdu &) {
             EXPECT_EQ(db.TrTable.totalRecordCount(), 2);
             EXPECT_EQ(db.ServiceTable.totalRecordCount(), 2);
             EXPECT_EQ(db.ServiceTable.atPosition(2).asInt(vantrel::SvcF::TpIdx), 1);
         }},
        {"a name of 32 characters behind its code-page marker keeps all of them",
         [] {
             std::vector<Bytes> file = servicesOn({0});
             // The marker byte 3 stands before the text and becomes CodePage, so it does not count
             // towards the 32 characters.
             file.back() = storedBlock(vantrel::ServiceNameBlockId,
                                       nameData({records({Bytes{3}, zstr(std::string(32, 'D'))})}));
             return fileOf({satellites(), transponderSlots(1, {0}), file});
         },
         [](const vantrel::TDM_7zi &db, const vantrel::CFdu &) {
             EXPECT_EQ(db.ServiceTable.atPosition(1).asText(vantrel::SvcF::Name), std::string(32, 'D'));
             EXPECT_EQ(db.ServiceTable.atPosition(1).asInt(vantrel::SvcF::CodePage), 3);
         }},
    };
    for (const Normalising &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir.file("input.fdu");
        writeFile(input, c.file());
        // An input that failed to load would also give an empty text here, but then first.fdu
        // would not exist and the load asserted below would fail.
        ASSERT_EQ(saveTwice(input, dir), "");
        vantrel::TDM_7zi db;
        vantrel::CFdu doc(db);
        ASSERT_TRUE(vantrel::OpenFduFile(db, doc, dir.file("first.fdu")).loaded());
        c.check(db, doc);
    }
}

// Values that reached the tables without passing a cell (a list applied,
// say) and that the file cannot hold.
struct Unstorable
{
    const char *what;
    std::function<void(vantrel::TDM_7zi &)> edit;
    std::string message;
};

TEST(SaveAnyLoadedFile, AValueTheFileCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    using namespace vantrel;
    // Picks the setter from the type the Value holds. Anything that is not a string must be a
    // std::int32_t, otherwise std::get throws, so the numbers in the cases spell that type out.
    auto editFirst = [](Table &table, int field, const Value &v) {
        table.modifyRecord(table.atPosition(1), [&](Table::Editor &e) {
            if (const auto *text = std::get_if<std::string>(&v))
                e.setText(field, *text);
            else
                e.setInt(field, std::get<std::int32_t>(v));
        });
    };
    // The values fail for different reasons: a letter the receiver's character set lacks, a number
    // too wide (cut to 16 bits, 70000 would become 70000 - 65536 = 4464), and a zero that fits the
    // width but lies below the field's range.
    const std::vector<Unstorable> cases{
        {"a letter outside the receiver's set",
         [&](TDM_7zi &db) { editFirst(db.ServiceTable, SvcF::Name, utf8ToCp1251("Твоё ТВ №1")); },
         "The file cannot hold a value of ТВ Каналы, N 1 \"Твоё ТВ №1\", Name: the letter \"ё\" cannot be "
         "stored: "
         "the receiver reads it back as \"И\""},
        {"a number wider than its field",
         [&](TDM_7zi &db) { editFirst(db.TrTable, TrF::Sr, std::int32_t{70000}); },
         "The file cannot hold a value of Transponders, N 1, Sr: 70000 is out of range: the field holds 0 to "
         "65535"},
        {"a transponder without a frequency",
         [&](TDM_7zi &db) { editFirst(db.TrTable, TrF::Freq, std::int32_t{0}); },
         "The file cannot hold a value of Transponders, N 1, Freq: 0 is out of range: the field holds 1 to "
         "65535"},
    };
    for (const Unstorable &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = oneServiceFile(dir);
        TDM_7zi db;
        CFdu doc(db);
        ASSERT_TRUE(OpenFduFile(db, doc, input).loaded());
        c.edit(db);
        const Bytes before = readFile(input);
        // The save goes back onto the input itself, and backupRoot lies in the temporary directory
        // so that a backup would be visible. Unchanged bytes and no backups folder together show
        // that the refusal came before either was touched.
        SafeSaveOptions options;
        options.backupRoot = dir.file("backups");
        const FduSaveOutcome outcome = SaveFduFileSafely(db, doc, input, options);
        EXPECT_FALSE(outcome.saved());
        EXPECT_EQ(outcome.error, c.message);
        EXPECT_EQ(readFile(input), before);
        EXPECT_FALSE(fs::exists(dir.file("backups")));
    }
}

// A blank service name is stored, and the load reads it back as SVC_ and
// the id: the save takes it as the load's own change, an edit is refused it.
TEST(SaveAnyLoadedFile, AnEditIsRefusedANameTheLoadWouldReplace)
{
    using namespace vantrel;
    TempDir dir;
    const std::string input = oneServiceFile(dir);
    TDM_7zi db;
    CFdu doc(db);
    ASSERT_TRUE(OpenFduFile(db, doc, input).loaded());
    struct Case
    {
        std::int32_t codePage;
        std::string name;
        std::string refusal;  // of an edit
        std::string saveRefusal;
    };
    const std::string blank = "a service name cannot be blank: it would be read back as SVC_ and the service's id";
    // With code page 0 an empty name is refused both ways, but with code page 3 the save accepts
    // it. Names of only spaces or tabs are refused to an edit alone, and spaces around a letter
    // are no obstacle.
    const std::vector<Case> cases{
        {0, "", "a service name cannot be empty", "a service name cannot be empty"},
        {3, "", "a service name cannot be empty", ""},
        {0, "   ", blank, ""},
        {3, " \t ", blank, ""},
        {3, " x ", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " \"" + c.name + "\"");
        // Both checks take the record beside the value, and the answer for an empty name depends
        // on its code page, so that is set before the view is taken.
        db.ServiceTable.modifyRecord(db.ServiceTable.atPosition(1),
                                     [&](Table::Editor &e) { e.setInt(SvcF::CodePage, c.codePage); });
        const RecordView service = db.ServiceTable.atPosition(1);
        EXPECT_EQ(WhyNotKept(LimitedTable::Service, SvcF::Name, Value(c.name), service), c.refusal);
        EXPECT_EQ(WhyNotStorable(LimitedTable::Service, SvcF::Name, Value(c.name), service), c.saveRefusal);
    }
}

}  // namespace
