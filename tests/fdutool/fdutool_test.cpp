// fdutool as a checker outside the project sees it: arguments in, stdout,
// stderr and exit status out.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clirunner.h"
#include "fdubuilder.h"
#include "sectionrecords.h"

using namespace fdutest;

namespace
{

// Runs fdutool on images built in memory and checks its exit status, its two output streams and
// the files it leaves. The tests share no state: the fixture is made anew for each one, with its
// own TempDir. write puts an image into that folder and returns the path, run hands an argument
// string with that path to the tool, and the test then inspects the CliResult. sampleFile is the
// well-formed image behind the dump, info and resave tests, so the values they expect trace back
// to its records.
class FdutoolCli : public ::testing::Test
{
protected:
    TempDir dir;

    CliResult run(const std::string &args) { return runFdutool(dir, args); }

    std::string write(const std::string &name, const Bytes &bytes)
    {
        const std::string path = dir.file(name);
        writeFile(path, bytes);
        return path;
    }

    // A small but complete file: one satellite, one transponder, one TV service
    // with a Cyrillic name, a group and a timer.
    Bytes sampleFile()
    {
        ContainerBuilder c;
        // 0xC0 is Cyrillic А in Windows-1251; the dump test expects it back in UTF-8 at the end of
        // "V1.23А".
        c.add(versionBlock("V1.23\xC0"));
        // The position counts tenths of a degree: 131 is dumped as USALS 13.1.
        c.add(storedBlock(0xFD030200, recordSection(1, satelliteRecord("Amos", 131))));
        c.add(packedBlock(0xFD030300, recordSection(1, transponderRecord({.freq = 11766, .flags = 1}))));
        // The favourite index has its top bit set on purpose, to show that the dump treats the
        // field as signed.
        c.add(checkedBlock(0xFD030100, recordSection(1, serviceRecord({.favIdx = 0x80000001, .caSystemId = 0x8}))));
        // These bytes are ISO 8859-5, where 0xBF is П, unlike the Windows-1251 byte in the version
        // text, so the two texts need different decoding.
        c.add(storedBlock(0xFD040000, nameData({zstr("\xBF\xD5\xE0\xD2\xEB\xD9")})));  // Первый
        // Start and end are both 06:05. The dump test expects a LongTime of 24:00:00 from this, a
        // full day and not zero.
        c.add(storedBlock(0xFD050200, recordSection(1, timerRecord({.startMinute = 5, .startHour = 6,
                                                                     .endMinute = 5, .endHour = 6}))));
        // 9000 is the size of the whole file; the dump, info and resave tests check for it, so
        // change them together.
        return fduFile(c.block(), 9000);
    }
};

TEST_F(FdutoolCli, UsageAndBadArguments)
{
    // Status 2 means the command line was wrong; a file that fails to load or save gives 1 in the
    // tests below.
    const std::pair<const char *, int> cases[] = {{"--help", 0}, {"", 2}, {"frobnicate x", 2}, {"info", 2},
                                                  {"resave only-one", 2}};
    for (const auto &[args, exit] : cases) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exit, exit) << args;
        // The usage text is expected on stdout in the error cases too, not on stderr.
        EXPECT_NE(r.out.find("Usage: fdutool"), std::string::npos) << args;
    }
}

TEST_F(FdutoolCli, FilesThatDoNotLoadEndWithOneLineOnStderr)
{
    ContainerBuilder badCrc;
    Bytes root = badCrc.block();
    putU32(root, 8, 0x12345678);  // a checksum that does not match
    Bytes broken = packedBlock(0xFD030200, recordSection(0, {}));
    // 16 passes the block header and 2 the zlib header, so the flipped byte is in the compressed
    // stream. This happens before add, so the container is built around the damaged block.
    broken[16 + 2] ^= 0xFF;  // damage the deflate data
    ContainerBuilder zlibError;
    zlibError.add(broken);
    struct Case
    {
        const char *name;
        Bytes bytes;
        const char *message;
    };
    // The three files fail at different stages: too short to be an image, a bad root checksum, and
    // a sound root holding a block that does not unpack.
    const Case cases[] = {
        {"short.fdu", Bytes(1000, 0), "Invalid FDU format"},
        {"root.fdu", fduFile(root), "rejected"},
        {"zlib.fdu", fduFile(zlibError.block()), "error"},
    };
    for (const Case &c : cases) {
        const std::string path = write(c.name, c.bytes);
        for (const char *command : {"info", "dump"}) {
            const CliResult r = run(std::string(command) + " " + path);
            EXPECT_EQ(r.exit, 1) << c.name << ' ' << command;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
            // The first line break must also be the last character. For empty text both sides
            // would equal npos, so it is the message check above that proves something was
            // printed.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        }
        // resave of a file that did not load writes nothing.
        const std::string out = dir.file(std::string("out-") + c.name);
        EXPECT_EQ(run("resave " + path + " " + out).exit, 1);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    const CliResult missing = run("info " + dir.file("absent.fdu"));
    EXPECT_EQ(missing.exit, 1);
    EXPECT_NE(missing.err.find("absent.fdu"), std::string::npos);
}

TEST_F(FdutoolCli, DumpShowsEveryFieldAsTheEditorWould)
{
    const CliResult r = run("dump " + write("small.fdu", sampleFile()));
    ASSERT_EQ(r.exit, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["fileSize"], 9000);
    EXPECT_EQ(j["versionText"], "V1.23А");
    const auto &sat = j["SatelliteTable"][0];
    EXPECT_EQ(sat["USALS"].get<double>(), 13.1);
    EXPECT_EQ(sat["Name"], "Amos");
    const auto &tp = j["TrTable"][0];
    EXPECT_EQ(tp["Polar_Lookup"], "H");
    EXPECT_EQ(tp["SatName"], "Amos");
    EXPECT_EQ(tp["Used"], true);
    const auto &svc = j["ServiceTable"][0];
    EXPECT_EQ(svc["Name"], "Первый");
    EXPECT_EQ(svc["TpName"], 11766);
    // Read as a signed 32-bit number this is -2147483647; without the cast the expected value
    // would be a large positive one.
    EXPECT_EQ(svc["FavIdx"], static_cast<std::int32_t>(0x80000001));
    EXPECT_EQ(svc["CaSystem"], "NDS");
    EXPECT_EQ(svc["IsAc3"], false);
    // The keys stand in the table's field order.
    const auto ordered = nlohmann::ordered_json::parse(r.out)["ServiceTable"][0];
    // nlohmann::json sorts keys by name, so the order in the output shows only in the ordered_json
    // parse.
    std::vector<std::string> keys;
    for (const auto &item : ordered.items())
        keys.push_back(item.key());
    // Stops the test here on a wrong count, since keys[33] below would read past the end of a
    // shorter list.
    ASSERT_EQ(keys.size(), 34u);
    EXPECT_EQ(keys[0], "Code");
    EXPECT_EQ(keys[4], "Name");
    EXPECT_EQ(keys[33], "CaSystem");
    EXPECT_EQ(j["FavTable"][0]["SeviceName"], "Первый");
    const auto &timer = j["AlarmTable"][0];
    EXPECT_EQ(timer["STime"], "06:05:00");
    EXPECT_EQ(timer["LongTime"], "24:00:00");
    EXPECT_EQ(timer["SDate"], "2008-01-01");
    EXPECT_EQ(timer["alarmModeName"], "Один раз");
    EXPECT_EQ(timer["SvcName"], "Первый");
    // The sample adds no LNB block, so the table has no rows.
    EXPECT_EQ(j["LnbTable"].size(), 0u);
}

TEST_F(FdutoolCli, InfoListsTablesAndRootBlocks)
{
    const CliResult r = run("info " + write("small.fdu", sampleFile()));
    ASSERT_EQ(r.exit, 0) << r.err;
    for (const char *expected : {"9000 bytes", "ServiceTable", "0xFD030300", "packed", "stored", "accepted"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST_F(FdutoolCli, ResaveWritesAFileThatResavesIdentically)
{
    const std::string in = write("small.fdu", sampleFile());
    const std::string first = dir.file("first.fdu"), second = dir.file("second.fdu");
    ASSERT_EQ(run("resave " + in + " " + first).exit, 0);
    ASSERT_EQ(run("resave " + first + " " + second).exit, 0);
    EXPECT_EQ(readFile(first).size(), 9000u);
    // The first result is compared with the second and not with the input: a resave may lay the
    // file out anew, but doing it again must change nothing.
    EXPECT_EQ(readFile(first), readFile(second));
    EXPECT_TRUE(run("resave " + in + " " + dir.file("no/such/folder/out.fdu")).exit == 1);
}

}  // namespace
