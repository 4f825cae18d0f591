// The verified save with its backups: whatever fails, the old file stays
// whole, no new file is left beside it and no backup is lost.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "backups.h"
#include "documentio.h"
#include "faultyfiles.h"
#include "fdubuilder.h"
#include "savecompare.h"
#include "schema.h"
#include "sections.h"

using namespace fdutest;
using vantrel::FduSaveOutcome;
using Op = FaultyFiles::Op;
namespace fs = std::filesystem;

namespace
{

// The expected values below are tied to this sample: the counts 4284 and 1020, the names and
// satellites quoted in the error texts, and at least one timer. Another sample means new
// expectations.
const std::string Sample = std::string(VANTREL_SAMPLES_DIR) + "/demo.fdu";
constexpr std::time_t Noon = 1765800000;  // 2025-12-15 12:00:00 UTC

// Paths are relative to dir and include subfolders, so a leftover temporary file shows up wherever
// it lies. The error_code overload turns a missing folder into an empty set rather than an
// exception.
std::set<std::string> namesIn(const fs::path &dir)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto &e : fs::recursive_directory_iterator(dir, error))
        names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// Each test starts with a loaded sample, one unsaved edit, a target holding the sample's bytes and
// exactly one earlier backup. The failure tests compare against that state.
class SafeSaveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vantrel::OpenFduFile(db, doc, Sample).loaded());
        fs::create_directory(dir.path() / "files");
        target = dir.file("files/list.fdu");
        old = readFile(Sample);
        writeFile(target, old);
        // The options hold a pointer to the member, so a test can assign a fresh FaultyFiles to it
        // and the next save sees the new faults. The earlier backup goes through the system's
        // files instead and uses up none of the counted calls.
        options.files = &files;
        options.backupRoot = dir.file("backups");
        options.now = Noon;
        // One backup from an earlier save, which no failure may take away.
        earlier = vantrel::MakeBackup(vantrel::systemSaveFiles(), options.backupRoot, target, Noon - 3600);
        // An edit, so that a save that went through would change the file.
        db.ServiceTable.first();
        db.ServiceTable.edit();
        db.ServiceTable.setText(vantrel::SvcF::Name, "Edited");
        db.ServiceTable.post();
    }

    FduSaveOutcome save() { return vantrel::SaveFduFileSafely(db, doc, target, options); }

    // The old file whole, nothing new beside it, the backups as they were.
    void expectNothingChanged(const FduSaveOutcome &outcome, const std::string &cause)
    {
        // Works only while the earlier backup is the sole one, so a test that has already saved
        // successfully cannot use it. The cause is matched as a substring, and the error must be a
        // single line.
        EXPECT_FALSE(outcome.saved());
        EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
        EXPECT_NE(outcome.error.find(cause), std::string::npos) << outcome.error;
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(namesIn(dir.path() / "files"), std::set<std::string>{"list.fdu"});
        // Comparing the whole set of names catches a lost backup as well as an extra one: a copy
        // made for a save that then failed must be gone again.
        EXPECT_EQ(namesIn(vantrel::BackupFolderFor(options.backupRoot, target)),
                  std::set<std::string>{fs::path(earlier).filename().string()});
        EXPECT_EQ(readFile(earlier), old);
    }

    // The document is built on a reference to db, so db has to be declared before it.
    vantrel::TDM_7zi db;
    vantrel::CFdu doc{db};
    TempDir dir;
    FaultyFiles files;
    vantrel::SafeSaveOptions options;
    std::string target;
    std::string earlier;
    Bytes old;
};

TEST_F(SafeSaveTest, SaveReplacesTheFileAndKeepsTheOldOneAsADatedBackup)
{
    files.writePiece = 4096;  // short writes are carried on, not taken for failures
    const FduSaveOutcome outcome = save();
    ASSERT_TRUE(outcome.saved()) << outcome.error;

    const std::string folder = vantrel::BackupFolderFor(options.backupRoot, target);
    // The name is the target's stem, the time in UTC and the extension.
    EXPECT_EQ(outcome.backup, folder + "/list.20251215-120000.fdu");
    EXPECT_EQ(readFile(outcome.backup), old);
    EXPECT_EQ(namesIn(dir.path() / "files"), std::set<std::string>{"list.fdu"});

    vantrel::TDM_7zi back;
    vantrel::CFdu backDoc(back);
    ASSERT_TRUE(vantrel::OpenFduFile(back, backDoc, target).loaded());
    // Positions count from 1, so this is the record SetUp edited through first().
    EXPECT_EQ(back.ServiceTable.atPosition(1).asText(vantrel::SvcF::Name), "Edited");
    EXPECT_TRUE(vantrel::CompareSavedTables(db, back).empty());

    const auto listed = vantrel::ListBackups(options.backupRoot, target);
    // The backup from SetUp, stamped 11:00:00, and the one just made, newest first.
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].path, outcome.backup);
    EXPECT_EQ(listed[0].when, "2025-12-15 12:00:00");
    EXPECT_EQ(listed[0].size, old.size());
    EXPECT_EQ(listed[0].tvCount, 4284);
    EXPECT_EQ(listed[0].radioCount, 1020);
    EXPECT_EQ(listed[1].path, earlier);

    // A second save in the same second keeps both backups.
    ASSERT_TRUE(save().saved());
    // Both saves carry the stamp 12:00:00, so the second backup needs another name: with the
    // earlier one that makes three.
    EXPECT_EQ(vantrel::ListBackups(options.backupRoot, target, false).size(), 3U);
}

TEST_F(SafeSaveTest, FileLayerFaultsLeaveEverythingAsItWas)
{
    struct Case
    {
        const char *name;
        Op op;
        // Counts the calls of this kind over the whole save. With the backup going first, 2 hits
        // the new file; for reads it is 3, since the backup reads the old file and then its own
        // copy.
        int nth;
        int error;
        const char *cause;
    };
    // Backups and the new file share the calls: the backup takes the first
    // create, write, sync, close, rename and folder sync (and reads twice).
    const Case cases[] = {
        {"read-only target folder", Op::Create, 2, EROFS, "Cannot create a file in"},
        {"target folder not writable", Op::Create, 2, EACCES, std::strerror(EACCES)},
        {"failing fsync", Op::Sync, 2, EIO, std::strerror(EIO)},
        {"full disk at close", Op::Close, 2, ENOSPC, std::strerror(ENOSPC)},
        {"failing rename", Op::Rename, 2, EXDEV, "Cannot replace"},
        {"unreadable new file", Op::Read, 3, EIO, "Cannot read back"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object starts counting calls from zero and drops the fault of the previous case;
        // without it nth would point at the wrong call.
        files = FaultyFiles();
        files.fail(c.op, c.nth, c.error);
        expectNothingChanged(save(), c.cause);
    }
}

TEST_F(SafeSaveTest, FullDiskAtAnyWriteLeavesEverythingAsItWas)
{
    files.writePiece = 16384;
    // A trial save outside the target's folder, only to learn how many bytes the new file will
    // have.
    ASSERT_TRUE(vantrel::SaveFduFile(db, doc, dir.file("probe.fdu")).saved());
    const auto size = fs::file_size(dir.file("probe.fdu"));
    fs::remove(dir.file("probe.fdu"));
    // The backup's writes come first, then those of the new file.
    const int backupWrites = static_cast<int>((old.size() + files.writePiece - 1) / files.writePiece);
    // Division rounded up, as the last piece may be short: 32769 bytes in pieces of 16384 take
    // (32769 + 16383) / 16384 = 3 writes.
    const int writes = static_cast<int>((size + files.writePiece - 1) / files.writePiece);
    // With three writes or more, the loop fails a first, a middle and a last one.
    ASSERT_GT(writes, 2);
    // With 3 backup writes and 3 for the new file, nth runs over 4, 5 and 6.
    for (int nth = backupWrites + 1; nth <= backupWrites + writes; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth - backupWrites));
        files = FaultyFiles();
        // The reset above also cleared the piece size, and the write numbers hold only for pieces
        // of 16384 bytes.
        files.writePiece = 16384;
        files.fail(Op::Write, nth, ENOSPC);
        expectNothingChanged(save(), std::strerror(ENOSPC));
    }
}

TEST_F(SafeSaveTest, StorageThatKeepsOtherBytesIsCaughtByTheReadBack)
{
    // The backup is read back as well: a copy that differs is no backup.
    files.corruptAt = 5000;
    // The backup is written first, so the damage meets it and the save stops before the new file.
    const FduSaveOutcome noBackup = save();
    EXPECT_TRUE(noBackup.backupFailed);
    expectNothingChanged(noBackup, "reads back different");

    // Without a backup the same damage lands in the new file, and the error has to name the very
    // byte.
    options.backup = false;
    files = FaultyFiles();
    files.corruptAt = 5000;
    expectNothingChanged(save(), "first difference at byte 5000");
    files = FaultyFiles();
    files.keepOnly = 3000;  // a stick pulled early, the writes reported as done
    expectNothingChanged(save(), "3000 bytes of");
}

TEST_F(SafeSaveTest, VanishedFolderFailsWithoutTouchingBackups)
{
    fs::remove_all(dir.path() / "files");
    options.backup = true;
    const FduSaveOutcome outcome = save();
    EXPECT_FALSE(outcome.saved());
    EXPECT_NE(outcome.error.find(std::strerror(ENOENT)), std::string::npos) << outcome.error;
    // The save must not create the missing folder anew.
    EXPECT_FALSE(fs::exists(dir.path() / "files"));
    EXPECT_EQ(readFile(earlier), old);
}

TEST_F(SafeSaveTest, FailingFolderSyncAfterTheRenameIsReported)
{
    // The first folder sync belongs to the backup, the second follows the rename of the new file.
    files.fail(Op::SyncFolder, 2, EIO);
    const FduSaveOutcome outcome = save();
    EXPECT_FALSE(outcome.saved());
    // The one failure here that comes too late to leave the old file in place: saved() is false,
    // yet the target already has the new content. A caller has to look at both.
    EXPECT_TRUE(outcome.replaced);
    EXPECT_NE(outcome.error.find("durable"), std::string::npos) << outcome.error;
    EXPECT_EQ(readFile(outcome.backup), old);
    // The new file is in place; what it replaced is in a backup.
    EXPECT_EQ(vantrel::ListBackups(options.backupRoot, target, false).size(), 2U);
}

TEST_F(SafeSaveTest, NoBackupMeansNothingWrittenUntilTheUserSaysSo)
{
    // Three early steps of a backup: making its folder, reading the old file, creating the copy. A
    // failure in any of them must stop the save and set backupFailed.
    for (const Op op : {Op::MakeFolders, Op::Read, Op::Create}) {
        files = FaultyFiles();
        files.fail(op, 1, EACCES);
        const FduSaveOutcome refused = save();
        EXPECT_TRUE(refused.backupFailed);
        expectNothingChanged(refused, std::strerror(EACCES));
    }
    files = FaultyFiles();
    files.fail(Op::MakeFolders, 0, EACCES);
    // Turning the backup off stands for the user's consent to save without one.
    options.backup = false;
    const FduSaveOutcome outcome = save();
    EXPECT_TRUE(outcome.saved()) << outcome.error;
    EXPECT_NE(readFile(target), old);
    EXPECT_TRUE(outcome.backup.empty());
}

TEST_F(SafeSaveTest, OnlyTheNewestBackupsStay)
{
    const std::string folder = vantrel::BackupFolderFor(options.backupRoot, target);
    // These 25 with the earlier backup and the new one make 27. The two of December 2025 and those
    // of 25 down to 8 January are 20, so the seven oldest go.
    for (int day = 1; day <= 25; ++day) {
        char name[64];
        std::snprintf(name, sizeof name, "/list.202001%02d-080000.fdu", day);
        // The files are written now and hold no real list, so the dates expected below can only
        // come from their names.
        writeFile(folder + name, bytesOf("an old list"));
    }
    // Another stem in the same folder: it is older than any backup kept, but must be neither
    // listed nor removed.
    writeFile(folder + "/other.20200101-080000.fdu", bytesOf("not a backup of this file"));
    ASSERT_TRUE(save().saved());
    const auto listed = vantrel::ListBackups(options.backupRoot, target, false);
    ASSERT_EQ(listed.size(), vantrel::BackupsKept);
    EXPECT_EQ(listed.front().when, "2025-12-15 12:00:00");
    EXPECT_EQ(listed[1].path, earlier);
    EXPECT_EQ(listed.back().when, "2020-01-08 08:00:00");
    EXPECT_TRUE(fs::exists(folder + "/other.20200101-080000.fdu"));
}

TEST(BackupFolder, StaysInsideTheRootWhateverThePath)
{
    const std::string root = "/data/backups";
    for (const std::string path : {"/media/stick/../../etc/x y;.fdu", "/tmp/..", "/", "a/../../b/.hidden.fdu",
                                   "/tmp/list\n.fdu"}) {
        const std::string folder = vantrel::BackupFolderFor(root, path);
        // rfind with position 0 tests for a prefix: the folder must begin with the root and a
        // slash.
        ASSERT_EQ(folder.rfind(root + "/", 0), 0U) << folder;
        // What follows the root must be one plain folder name: no slash, no leading dot, and only
        // the characters listed below, so spaces, semicolons and line breaks cannot get through.
        const std::string name = folder.substr(root.size() + 1);
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_NE(name.front(), '.') << name;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
                  std::string::npos)
            << name;
    }
    // The same file by any name, one folder; another file, another folder.
    const std::string here = fs::current_path().string();
    // A relative path and an absolute one with "/./" in it must lead to the same folder, or a
    // file's backups would be split by how it was opened.
    EXPECT_EQ(vantrel::BackupFolderFor(root, "list.fdu"), vantrel::BackupFolderFor(root, here + "/./list.fdu"));
    EXPECT_NE(vantrel::BackupFolderFor(root, "/a/list.fdu"), vantrel::BackupFolderFor(root, "/b/list.fdu"));
}

// What the file cannot carry must stop the save, not vanish on the way.
TEST_F(SafeSaveTest, TablesTheFileCannotCarryAreNamedInTheError)
{
    using vantrel::Table;
    struct Case
    {
        const char *name;
        Table &table;
        std::function<void(Table::Editor &)> edit;
        const char *expected;
    };
    // Refused before anything is written, naming the record as the grids show it.
    const Case cases[] = {
        {"frequency beyond 16 bits", db.TrTable, [](Table::Editor &e) { e.setInt(vantrel::TrF::Freq, 70000); },
         "The file cannot hold a value of Transponders, N 1 \"HTB+\", Freq: 70000 is out of range: the field holds 1 "
         "to 65535"},
        {"USALS finer than tenths", db.SatelliteTable,
         [](Table::Editor &e) { e.setFloat(vantrel::SatF::USALS, 13.15); },
         "The file cannot hold a value of Satellite, N 1 \"Eutelsat 36.0E\", USALS: 13.15 has more than one decimal: "
         "the field is stored in tenths"},
        {"a service neither TV nor radio", db.ServiceTable,
         [](Table::Editor &e) { e.setInt(vantrel::SvcF::TypCh, 2); },
         "The file cannot hold a value of Services, N 1 \"МАТЧ! АРЕНА\", TypCh: 2 is out of range: the field holds 0 "
         "to 1"},
        {"a transponder without a frequency", db.TrTable, [](Table::Editor &e) { e.setInt(vantrel::TrF::Freq, 0); },
         ", Freq: 0 is out of range: the field holds 1 to 65535"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again drops the edit of the previous case, and SetUp's too, which is why the
        // services case expects the sample's own name and not "Edited".
        ASSERT_TRUE(vantrel::OpenFduFile(db, doc, Sample).loaded());
        // Each edit is accepted by the table in memory and refused only on saving: 70000 exceeds
        // 65535, and 13.15 would be 131.5 tenths.
        c.table.modifyRecord(c.table.atPosition(1), c.edit);
        expectNothingChanged(save(), c.expected);
    }
}

// Fields the file does not hold come back as the load derives them; the
// save goes through, and the loaded tables show the derived values.
TEST_F(SafeSaveTest, DerivedFieldsDoNotStopTheSave)
{
    using namespace vantrel;
    Table &services = db.ServiceTable;
    const RecordView first = services.atPosition(1);
    const std::int32_t svcId = first.asInt(SvcF::SvcId);
    const std::int32_t caSystemId = first.asInt(SvcF::CaSystemId);
    const RecordView tp = db.TrTable.findByCode(first.asInt(SvcF::TpIdx));
    const std::int32_t otherSatellite = db.SatelliteTable.atPosition(db.SatelliteTable.totalRecordCount()).asInt(SatF::Code);
    // If the last satellite were already the transponder's own, the check of SatIdx after loading
    // would prove nothing.
    ASSERT_NE(tp.asInt(TrF::SatIdx), otherSatellite);
    // Three values the load replaces: a blank name becomes SVC_ with the service's id, CaSystem
    // follows from CaSystemId, and SatIdx does not keep the satellite set here.
    services.modifyRecord(first, [&](Table::Editor &e) {
        e.setText(SvcF::Name, "   ");
        e.setText(SvcF::CaSystem, "typed");
        e.setInt(SvcF::SatIdx, otherSatellite);
    });
    // The first service still points at this transponder, so loading has to mark it as used again.
    db.TrTable.modifyRecord(tp, [](Table::Editor &e) { e.setBool(TrF::Used, false); });
    // A new timer takes the clock's seconds; the file keeps minutes.
    ASSERT_GT(db.AlarmTable.totalRecordCount(), 0);
    const RecordView timer = db.AlarmTable.atPosition(1);
    // Integer division cuts the seconds: 37265 / 60 * 60 gives 37260.
    const std::int32_t start = timer.asInt(AlarmF::STime) / 60 * 60;
    db.AlarmTable.modifyRecord(timer, [start](Table::Editor &e) {
        e.setInt(AlarmF::STime, start + 37);
        // One hour later, wrapped at midnight: a start of 84600 (23:30) gives 88200 % 86400 =
        // 1800, and 1812 with the seconds added.
        e.setInt(AlarmF::ETime, (start + 3600) % 86400 + 12);
    });

    const FduSaveOutcome outcome = save();
    ASSERT_TRUE(outcome.saved()) << outcome.error;
    TDM_7zi back;
    CFdu backDoc(back);
    ASSERT_TRUE(OpenFduFile(back, backDoc, target).loaded());
    const RecordView loaded = back.ServiceTable.atPosition(1);
    EXPECT_EQ(loaded.asText(SvcF::Name), "SVC_" + std::to_string(svcId));
    EXPECT_EQ(loaded.asText(SvcF::CaSystem), CaSystemName(static_cast<std::uint32_t>(caSystemId)));
    EXPECT_NE(loaded.asInt(SvcF::SatIdx), otherSatellite);
    EXPECT_TRUE(back.TrTable.findByCode(loaded.asInt(SvcF::TpIdx)).asBool(TrF::Used));
    // The 37 seconds are gone, and the save still counted as a success.
    EXPECT_EQ(back.AlarmTable.atPosition(1).asInt(AlarmF::STime), start);
}

TEST_F(SafeSaveTest, SortedTablesSaveInTheirShownOrder)
{
    // Both sorts are still in force while saving, so positions in the tables no longer follow the
    // loaded order. The save must not take that for a difference.
    db.ServiceTable.setSort("Name", true);
    db.TrTable.setSort("Freq", false);
    const FduSaveOutcome outcome = save();
    ASSERT_TRUE(outcome.saved()) << outcome.error;
}

}  // namespace
