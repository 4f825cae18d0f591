// Every input the fuzzers keep, their seeds and grown corpora and above all
// their findings, goes through its target's checks again, under this
// build's sanitizers: a finding mended once stays mended.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fdubuilder.h"
#include "fuzzchecks.h"

namespace fs = std::filesystem;

namespace
{

std::vector<fs::path> filesIn(const fs::path &folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder)) {
        for (const auto &entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
    }
    return files;
}

TEST(FuzzInputs, EveryKeptInputPassesItsTargetsChecks)
{
    const fs::path fuzz = fs::path(VANTREL_SOURCE_DIR) / "fuzz";
    for (const vantrelfuzz::Target &target : vantrelfuzz::Targets) {
        const std::string name(target.name);
        std::vector<fs::path> files = filesIn(fuzz / "corpus" / name);
        const std::vector<fs::path> regressions = filesIn(fuzz / "regressions" / name);
        files.insert(files.end(), regressions.begin(), regressions.end());
        // The load alone starts from the seeds of load and save.
        if (name == "fdu_loadonly") {
            const std::vector<fs::path> seeds = filesIn(fuzz / "corpus" / "fdu_load");
            files.insert(files.end(), seeds.begin(), seeds.end());
        }
        EXPECT_FALSE(files.empty()) << name << " has no seeds";
        for (const fs::path &file : files) {
            const fdutest::Bytes bytes = fdutest::readFile(file.string());
            EXPECT_EQ(target.check(bytes), "") << name << ": " << file.string();
        }
    }
}

}  // namespace
