// fdutool's channel list commands on the sample file.
#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clirunner.h"
#include "sectionrecords.h"

using namespace fdutest;

namespace
{

// The tests only read this file; whatever they write goes to their own temporary folder.
const std::string Sample = std::string(VANTREL_SAMPLES_DIR) + "/demo.fdu";

// Counts newline characters, so a last line without one is not counted.
std::size_t lineCount(const std::string &text)
{
    std::size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// The newlines are dropped, and one at the very end of the text does not add an empty line.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A csv export with every kind's numbers reversed and every flag cleared.
std::string reversedWithoutFlags(const std::string &csv)
{
    // Expects the TV lines first, then the radio lines, each kind numbered from 1, and each line
    // starting with a comma before its number.
    const std::vector<std::string> lines = linesOf(csv);
    std::size_t tv = 0;
    for (const std::string &line : lines)
        tv += line.find(",DST0,") != std::string::npos;
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const std::size_t kindCount = i < tv ? tv : lines.size() - tv;
        const std::size_t number = std::stoul(line.substr(1, line.find(',', 1) - 1));
        out += "," + std::to_string(kindCount + 1 - number) + line.substr(line.find(',', 1));
        // Cuts what follows the last comma, the flags field, but keeps the comma so that the line
        // has as many fields as before. It must run before the newline is added.
        out.erase(out.rfind(',') + 1);
        out += '\n';
    }
    return out;
}

// A dump without the file size: a file whose services moved packs to
// another length, and a save keeps the length of the file it read.
nlohmann::json tablesOf(const std::string &dump)
{
    // Text that isn't JSON makes parse throw, which fails the calling test, for example when the
    // dump command printed nothing.
    nlohmann::json j = nlohmann::json::parse(dump);
    j.erase("fileSize");
    return j;
}

// Each test gets a new folder. It holds the lists and files the test makes and also the tool's
// data home, so backups from one test don't show up in another.
class ExchangeCli : public ::testing::Test
{
protected:
    TempDir dir;
    CliResult run(const std::string &args) { return runFdutool(dir, args); }
};

TEST_F(ExchangeCli, ExportWritesEachFormatToStdoutOrAFile)
{
    const CliResult csv = run("export " + Sample);
    ASSERT_EQ(csv.exit, 0) << csv.err;
    EXPECT_EQ(lineCount(csv.out), 5304u);  // every service of the sample
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(csv.out.rfind(",1,,S", 0), 0u) << csv.out.substr(0, 80);
    EXPECT_NE(csv.out.find(",DSR0,"), std::string::npos);

    const std::string txtPath = dir.file("list.txt");
    const CliResult txt = run("export " + Sample + " --format txt --out " + txtPath);
    ASSERT_EQ(txt.exit, 0) << txt.err;
    // With --out the list goes to the file alone, which keeps stdout empty for scripts.
    EXPECT_TRUE(txt.out.empty());
    const std::string written = textOf(txtPath);
    EXPECT_EQ(lineCount(written), 5304u);
    EXPECT_EQ(written.rfind("1;", 0), 0u);

    const CliResult json = run("export --format json " + Sample);
    ASSERT_EQ(json.exit, 0) << json.err;
    EXPECT_NE(json.out.find("\"services\""), std::string::npos);
}

// Exit status 2 means the command line was wrong and comes with the usage text on stdout. Status 1
// means the arguments were fine but a file could not be read or written.
TEST_F(ExchangeCli, ExportRefusesBadArgumentsAndMissingFiles)
{
    for (const char *args : {"export", "export --format xml x.fdu", "export a.fdu b.fdu", "export a.fdu --out"}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exit, 2) << args;
        EXPECT_NE(r.out.find("Usage: fdutool"), std::string::npos) << args;
    }
    const CliResult missing = run("export " + dir.file("absent.fdu"));
    EXPECT_EQ(missing.exit, 1);
    EXPECT_NE(missing.err.find("absent.fdu"), std::string::npos);
    const CliResult unwritable = run("export " + Sample + " --out " + dir.file("no/such/dir/list.csv"));
    EXPECT_EQ(unwritable.exit, 1);
}

// Shuffles the sample with a changed list, then applies the untouched export to the result. The
// round trip holds only if services are matched by key, since after the shuffle their numbers no
// longer agree with the list.
TEST_F(ExchangeCli, ApplyBringsAShuffledSampleBackToTheExportedOrder)
{
    const std::string csv = dir.file("sample.csv");
    ASSERT_EQ(run("export " + Sample + " --out " + csv).exit, 0);
    const std::string mixedList = dir.file("mixed.csv");
    writeFile(mixedList, bytesOf(reversedWithoutFlags(textOf(csv))));

    const std::string mixed = dir.file("mixed.fdu");
    const CliResult shuffle = run("apply " + Sample + " " + mixedList + " " + mixed);
    ASSERT_EQ(shuffle.exit, 0) << shuffle.err;
    EXPECT_NE(shuffle.err.find("order or flags changed"), std::string::npos) << shuffle.err;
    // Makes sure the shuffle had an effect; otherwise the way back below would prove nothing.
    ASSERT_NE(run("export " + mixed).out, textOf(csv));
    // Timers follow their services to their new places.
    const nlohmann::json before = tablesOf(run("dump " + Sample).out);
    const nlohmann::json after = tablesOf(run("dump " + mixed).out);
    // The loop below would pass without a single check if the sample had no timers.
    ASSERT_FALSE(before["AlarmTable"].empty());
    ASSERT_EQ(after["AlarmTable"].size(), before["AlarmTable"].size());
    for (std::size_t t = 0; t < before["AlarmTable"].size(); ++t)
        EXPECT_EQ(after["AlarmTable"][t]["SvcName"], before["AlarmTable"][t]["SvcName"]) << t;

    const std::string back = dir.file("back.fdu");
    const CliResult r = run("apply " + mixed + " " + csv + " " + back);
    ASSERT_EQ(r.exit, 0) << r.err;
    // The newline belongs to the searched text, so that a longer number starting with the same
    // digits can't match.
    EXPECT_NE(r.err.find("matched by key: 5304\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unmatched in the file: 0\n"), std::string::npos) << r.err;
    // Compares tables and not bytes, because the file on the way back keeps the length of the
    // shuffled one.
    EXPECT_EQ(tablesOf(run("dump " + back).out), tablesOf(run("dump " + Sample).out));

    // The json export does it as well, and is told from a txt list by its text alone.
    const std::string json = dir.file("sample.list");
    ASSERT_EQ(run("export " + Sample + " --format json --out " + json).exit, 0);
    const std::string fromJson = dir.file("from-json.fdu");
    const CliResult j = run("apply " + mixed + " " + json + " " + fromJson);
    ASSERT_EQ(j.exit, 0) << j.err;
    EXPECT_NE(j.err.find("matched by key: 5304\n"), std::string::npos) << j.err;
    // Problems with single lines are reported as path:line:, so the absence of the path with a
    // colon means that no line of the JSON text was taken for a bad list line.
    EXPECT_EQ(j.err.find(json + ":"), std::string::npos) << j.err;
    EXPECT_EQ(tablesOf(run("dump " + fromJson).out), tablesOf(run("dump " + Sample).out));
}

TEST_F(ExchangeCli, ApplyOfTheFilesOwnListsKeepsTheFileByteForByte)
{
    const std::string csv = dir.file("own.csv");
    ASSERT_EQ(run("export " + Sample + " --out " + csv).exit, 0);
    // A list may also be an fdu file, here the sample itself. The second round writes over the
    // out.fdu of the first.
    for (const std::string &list : {csv, Sample}) {
        const std::string out = dir.file("out.fdu");
        const CliResult r = run("apply " + Sample + " " + list + " " + out);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.err.find("nothing changed"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(out), readFile(Sample)) << list;
    }
}

TEST_F(ExchangeCli, ApplyDryRunBadLinesAndBadArguments)
{
    const std::string list = dir.file("list.txt");
    writeFile(list, bytesOf("1;News 73\nnonsense\n2;Nobody;1-2-3\n"));
    const std::string out = dir.file("out.fdu");
    const CliResult dry = run("apply --dry-run " + Sample + " " + list + " " + out);
    EXPECT_EQ(dry.exit, 0) << dry.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(dry.err.find("list lines not found: 1"), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find(list + ":2: "), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find(list + ":3: "), std::string::npos) << dry.err;
    // A dry run needs no output path, and the option may stand at the end as well as at the front.
    EXPECT_EQ(run("apply " + Sample + " " + list + " --dry-run").exit, 0);

    // The second entry is the command accepted above minus --dry-run: without that option the
    // output path is required.
    for (const char *args : {"apply", "apply a.fdu b.csv", "apply a b c d", "apply a b c --force"}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exit, 2) << args;
        EXPECT_NE(r.out.find("Usage: fdutool"), std::string::npos) << args;
    }
    // A missing list is a failure at work, not a usage error, and it must not leave an output file
    // behind.
    EXPECT_EQ(run("apply " + Sample + " " + dir.file("absent.csv") + " " + out).exit, 1);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Writing over a file the user already has: apply saves as resave does,
// with a dated backup or not at all; an export replaces the whole file.
TEST_F(ExchangeCli, ApplyAndExportOverAnExistingFileLoseNothing)
{
    const std::string list = dir.file("list.csv");
    ASSERT_EQ(run("export " + Sample + " --out " + list).exit, 0);
    writeFile(list, bytesOf(reversedWithoutFlags(textOf(list))));

    const std::string out = dir.file("out.fdu");
    writeFile(out, readFile(Sample));
    // Input and output are the same path, so the old content survives only in the backup.
    const CliResult applied = run("apply " + out + " " + list + " " + out);
    ASSERT_EQ(applied.exit, 0) << applied.err;
    EXPECT_NE(readFile(out), readFile(Sample));
    const CliResult listed = run("backups " + out);
    ASSERT_EQ(lineCount(listed.out), 1U) << listed.out;
    // The backup's path is the last thing on its line and starts with the data home. Everything
    // from there on is taken, and the next line drops the trailing newline.
    const std::string backup = listed.out.substr(listed.out.find(dataHomeOf(dir)));
    EXPECT_EQ(readFile(backup.substr(0, backup.size() - 1)), readFile(Sample));

    // No backup can be made: nothing is written unless asked.
    std::filesystem::remove_all(dataHomeOf(dir));
    // A plain file now stands where the data folder belongs, so the tool can't create its backup
    // folder there.
    writeFile(dataHomeOf(dir), bytesOf("not a folder"));
    const auto before = readFile(out);
    const CliResult refused = run("apply " + out + " " + Sample + " " + out);
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.err.find("no backup could be made"), std::string::npos) << refused.err;
    EXPECT_EQ(readFile(out), before);
    // The same command goes through once the user gives up the backup. Using the sample as the
    // list restores order and flags, so the bytes equal the sample again.
    ASSERT_EQ(run("apply " + out + " " + Sample + " " + out + " --no-backup").exit, 0);
    EXPECT_EQ(readFile(out), readFile(Sample));

    // A longer file at the export's path is replaced, not partly overwritten.
    const std::string csv = dir.file("long.csv");
    // One mebibyte of filler, longer than the export. If the file were not cut to its new length,
    // the rest of the filler would follow the list and the texts would differ.
    writeFile(csv, bytesOf(std::string(1 << 20, 'x')));
    ASSERT_EQ(run("export " + Sample + " --out " + csv).exit, 0);
    EXPECT_EQ(textOf(csv), run("export " + Sample).out);
}

// diff keeps status 1 for files that differ, so a file it can't open gives 2, where export and
// apply give 1 for that.
TEST_F(ExchangeCli, DiffExitsZeroOnEqualOneOnDifferentTwoOnTrouble)
{
    const CliResult same = run("diff " + Sample + " " + Sample);
    EXPECT_EQ(same.exit, 0) << same.err;
    EXPECT_TRUE(same.out.empty()) << same.out.substr(0, 200);
    const CliResult sameJson = run("diff --json " + Sample + " " + Sample);
    EXPECT_EQ(sameJson.exit, 0);
    EXPECT_EQ(nlohmann::json::parse(sameJson.out)["equal"], true);

    // The third TV service put first: it moved, the two before it only shifted.
    const std::string list = dir.file("one.txt");
    // The name in the list differs from the one in the file, so the service can be found only by
    // its key.
    writeFile(list, bytesOf("1;MATCH;112-13-1303\n"));
    const std::string moved = dir.file("moved.fdu");
    ASSERT_EQ(run("apply " + Sample + " " + list + " " + moved).exit, 0);
    const CliResult text = run("diff " + Sample + " " + moved);
    EXPECT_EQ(text.exit, 1) << text.err;
    // The whole output is compared: the services pushed from 1 and 2 to 2 and 3 must not be listed
    // as moved.
    EXPECT_EQ(text.out, "service moved: TV 1 S36.0E-112-13-1303 \"МАТЧ! ИГРА\" N 3 -> 1\n");
    const CliResult json = run("diff " + Sample + " " + moved + " --json");
    EXPECT_EQ(json.exit, 1);
    const nlohmann::json j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j["changes"].size(), 1u);
    EXPECT_EQ(j["changes"][0]["oldN"], 3);
    EXPECT_EQ(j["changes"][0]["newN"], 1);

    EXPECT_EQ(run("diff " + Sample + " " + dir.file("absent.fdu")).exit, 2);
    for (const char *args : {"diff", "diff a.fdu", "diff a b c", "diff a b --yaml"}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exit, 2) << args;
        EXPECT_NE(r.out.find("Usage: fdutool"), std::string::npos) << args;
    }
}

TEST_F(ExchangeCli, CheckExitsOneOnlyWhenItFindsAnError)
{
    // The sample: transponders without services, nothing wrong.
    const CliResult sample = run("check " + Sample);
    EXPECT_EQ(sample.exit, 0) << sample.out.substr(0, 400);
    // Findings of the info kind are printed but leave the exit status at 0.
    EXPECT_NE(sample.out.find("info: TrTable "), std::string::npos);
    EXPECT_EQ(sample.out.find("error:"), std::string::npos);

    // A service on transponder slot 5 of a file that has one transponder.
    ContainerBuilder c;
    c.add(storedBlock(0xFD030200, recordSection(1, satelliteRecord("Amos", 131))));
    c.add(storedBlock(0xFD030300, recordSection(1, transponderRecord({}))));
    // Index 5 has no record behind it, as the only transponder has Code 0. The file has no name
    // block either, so the message shows the placeholder built from the service's default id, 100.
    c.add(storedBlock(0xFD030100, recordSection(1, serviceRecord({.tpIdx = 5}))));
    const std::string broken = dir.file("broken.fdu");
    writeFile(broken, fduFile(c.block(), 9000));
    const CliResult r = run("check " + broken);
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.out.find("error: ServiceTable 1 (Code 0) \"SVC_100\": its transponder 5 is missing\n"),
              std::string::npos)
        << r.out;

    // As with diff, status 1 is taken by a finding, so an unreadable file and bad arguments both
    // give 2.
    EXPECT_EQ(run("check " + dir.file("absent.fdu")).exit, 2);
    for (const char *args : {"check", "check a b", "check --all"})
        EXPECT_EQ(run(args).exit, 2) << args;
}

TEST_F(ExchangeCli, DedupeKeepsTheFirstOfEachServiceStoredTwice)
{
    // Service 100 twice on the one transponder, the copy in favourite group 1.
    ContainerBuilder c;
    c.add(storedBlock(0xFD030200, recordSection(1, satelliteRecord("Amos", 131))));
    c.add(storedBlock(0xFD030300, recordSection(1, transponderRecord({}))));
    // The copies are not neighbours: they are at 1 and 3 with service 101 between them, so a
    // comparison of adjacent records would miss them.
    c.add(storedBlock(0xFD030100, recordSection(3, records({serviceRecord({.svcId = 100})
                                                                , serviceRecord({.svcId = 101})
                                                                , serviceRecord({.svcId = 100, .favIdx = 1})}))));
    const std::string copies = dir.file("copies.fdu");
    writeFile(copies, fduFile(c.block(), 9000));
    const std::string out = dir.file("deduped.fdu");

    const CliResult listed = run("dedupe " + copies + " --dry-run");
    EXPECT_EQ(listed.exit, 0) << listed.err;
    // Lists the places of the copies within their kind, then the key they share. The satellite's
    // position 131 is in tenths of a degree and appears as S13.1E.
    EXPECT_EQ(listed.out, "TV 1, 3: S13.1E-1-1-100 more than once on one transponder\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    const CliResult done = run("dedupe " + copies + " " + out);
    ASSERT_EQ(done.exit, 0) << done.err;
    EXPECT_NE(done.err.find("1 sets, 1 services removed, 1 favourite entries moved"), std::string::npos) << done.err;
    EXPECT_EQ(lineCount(run("export " + out).out), 2u);
    // A second pass finds nothing, so the first one removed every extra copy.
    EXPECT_EQ(run("dedupe " + out + " --dry-run").out, "");
    // The kept service took the copy's place in group 1.
    const nlohmann::json services = nlohmann::json::parse(run("dump " + out).out)["ServiceTable"];
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0]["SvcId"], 100);
    // The kept service started with FavIdx 0 and took over bit 0 from the removed one. Service 101
    // must stay at 0, which the next line checks.
    EXPECT_EQ(services[0]["FavIdx"], 1);
    EXPECT_EQ(services[1]["FavIdx"], 0);

    // Without --dry-run an output path is required, so a single file name is refused here although
    // the dry run above accepts it.
    for (const char *args : {"dedupe", "dedupe a", "dedupe a b c", "dedupe a b --all"})
        EXPECT_EQ(run(args).exit, 2) << args;
}

}  // namespace
