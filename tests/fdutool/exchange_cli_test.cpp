// fdutool's channel list commands on the sample file.
#include <sstream>

#include <gtest/gtest.h>

#include "clirunner.h"

using namespace fdutest;

namespace
{

const std::string Sample = std::string(VANTREL_SAMPLES_DIR) + "/demo.fdu";

std::size_t lineCount(const std::string &text)
{
    std::size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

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
    EXPECT_EQ(csv.out.rfind(",1,,S", 0), 0u) << csv.out.substr(0, 80);
    EXPECT_NE(csv.out.find(",DSR0,"), std::string::npos);

    const std::string txtPath = dir.file("list.txt");
    const CliResult txt = run("export " + Sample + " --format txt --out " + txtPath);
    ASSERT_EQ(txt.exit, 0) << txt.err;
    EXPECT_TRUE(txt.out.empty());
    const std::string written = textOf(txtPath);
    EXPECT_EQ(lineCount(written), 5304u);
    EXPECT_EQ(written.rfind("1;", 0), 0u);

    const CliResult json = run("export --format json " + Sample);
    ASSERT_EQ(json.exit, 0) << json.err;
    EXPECT_NE(json.out.find("\"services\""), std::string::npos);
}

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

}  // namespace
