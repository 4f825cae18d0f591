// fdutool resave onto an existing file: the dated backup, the refusal to
// overwrite without one, and a real full disk.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "clirunner.h"
#include "fdubuilder.h"
#include "sectionrecords.h"

using namespace fdutest;
namespace fs = std::filesystem;

namespace
{

const std::string Sample = std::string(VANTREL_SAMPLES_DIR) + "/demo.fdu";

// A small file that loads: one satellite named name.
Bytes smallFile(const char *name)
{
    ContainerBuilder c;
    c.add(versionBlock("V1"));
    c.add(storedBlock(0xFD030200, recordSection(1, satelliteRecord(name, 131))));
    return fduFile(c.block(), 9000);
}

std::size_t countLines(const std::string &text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ResaveBackups : public ::testing::Test
{
protected:
    TempDir dir;
    CliResult run(const std::string &args) { return runFdutool(dir, args); }
};

TEST_F(ResaveBackups, ReplacedFileLivesOnAsADatedBackup)
{
    const std::string out = dir.file("list.fdu");
    const Bytes old = smallFile("Old");
    writeFile(out, old);
    const CliResult dumpOld = run("dump " + out);
    ASSERT_EQ(dumpOld.exit, 0) << dumpOld.err;

    ASSERT_EQ(run("resave " + Sample + " " + out).exit, 0);
    EXPECT_EQ(readFile(out), readFile(Sample));
    const CliResult listed = run("backups " + out);
    ASSERT_EQ(listed.exit, 0) << listed.err;
    ASSERT_EQ(countLines(listed.out), 1U) << listed.out;
    // date time, size, channel counts, path
    EXPECT_NE(listed.out.find("      9000 bytes  TV     0  radio     0  " + dataHomeOf(dir) + "/Vantrel/backups/list.fdu-"),
              std::string::npos)
        << listed.out;
    const std::string backup = listed.out.substr(listed.out.find(dataHomeOf(dir)), std::string::npos);
    const std::string backupPath = backup.substr(0, backup.size() - 1);
    EXPECT_EQ(readFile(backupPath), old);
    const CliResult dumpBackup = run("dump " + backupPath);
    EXPECT_EQ(dumpBackup.out.substr(dumpBackup.out.find('\n')), dumpOld.out.substr(dumpOld.out.find('\n')));

    // The next resave backs up the sample; the list shows it first.
    ASSERT_EQ(run("resave " + Sample + " " + out).exit, 0);
    const CliResult again = run("backups " + out);
    ASSERT_EQ(countLines(again.out), 2U) << again.out;
    EXPECT_NE(again.out.find("TV  4284  radio  1020"), std::string::npos) << again.out;
    EXPECT_LT(again.out.find("TV  4284"), again.out.find("TV     0"));

    // A new file has nothing to back up.
    ASSERT_EQ(run("resave " + Sample + " " + dir.file("new.fdu")).exit, 0);
    EXPECT_EQ(run("backups " + dir.file("new.fdu")).out, "");
}

TEST_F(ResaveBackups, WithoutABackupNothingIsOverwrittenUnlessAsked)
{
    const std::string out = dir.file("list.fdu");
    const Bytes old = smallFile("Old");
    writeFile(out, old);
    // A file where the data folder should be: no backup folder can be made.
    writeFile(dataHomeOf(dir), bytesOf("not a folder"));

    const CliResult refused = run("resave " + Sample + " " + out);
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.err.find("no backup could be made"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--no-backup"), std::string::npos) << refused.err;
    EXPECT_EQ(countLines(refused.err), 1U);
    EXPECT_EQ(readFile(out), old);

    ASSERT_EQ(run("resave " + Sample + " " + out + " --no-backup").exit, 0);
    EXPECT_EQ(readFile(out), readFile(Sample));
    EXPECT_EQ(run("resave " + Sample + " " + out + " --backup").exit, 2);
}

// A real full disk: a small tmpfs mounted in a user and mount namespace of
// a child shell, where the test can look at it before the mount goes away.
TEST_F(ResaveBackups, FullDiskLeavesTheOldFileWholeAndNothingBehind)
{
    if (std::system("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (unshare -rm and mount are not allowed)";
    const std::string old = dir.file("old.fdu");
    writeFile(old, smallFile("Old"));
    fs::create_directory(dir.path() / "mnt");
    const std::string report = dir.file("report");
    const std::string mnt = dir.file("mnt");
    const std::string script = "mount -t tmpfs -o size=64k tmpfs '" + mnt + "' && cp '" + old + "' '" + mnt
                               + "/list.fdu' && XDG_DATA_HOME='" + dataHomeOf(dir) + "' '" VANTREL_BIN_DIR
                               "/fdutool' resave '" + Sample + "' '" + mnt + "/list.fdu' 2>'" + dir.file("err")
                               + "'; echo \"exit $?\"; cmp -s '" + old + "' '" + mnt
                               + "/list.fdu' && echo whole; ls -A '" + mnt + "'";
    ASSERT_EQ(std::system(("unshare -rm sh -c \"$(cat <<'EOS'\n" + script + "\nEOS\n)\" >'" + report + "'").c_str()),
              0);
    EXPECT_EQ(textOf(report), "exit 1\nwhole\nlist.fdu\n");
    const std::string err = textOf(dir.file("err"));
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_EQ(countLines(err), 1U) << err;
}

}  // namespace
