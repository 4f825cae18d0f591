/*
 * Checks how CFdu reads, reports and writes container files on disk. The load tests build an image
 * in memory, sometimes damage chosen bytes, write it to a temporary folder and compare the outcome
 * with the fields the document keeps. The save tests read the written file back and check its
 * length, its block order and what else is left in the folder. State carried from one load to the
 * next matters here: several tests reuse one document on purpose, because file length and
 * preserved area must survive until a later save.
 */
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "block.h"
#include "fdubuilder.h"
#include "fdulayout.h"

using namespace fdutest;
using vantrel::CFdu;
using vantrel::FduLoadOutcome;

namespace
{

using Status = FduLoadOutcome::Status;

// Collects what the document shows to the user, so that a test can tell a message that was
// displayed from one that is only returned in the outcome.
class RecordingMessages : public vantrel::FduMessages
{
public:
    // The view may point at text that is gone after the call, so emplace_back builds an owning
    // string from it.
    void showMessage(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

// Lists bare file names without their folder. The save tests compare the whole set, so a leftover
// working file fails them whatever it is called.
std::set<std::string> namesIn(const std::filesystem::path &dir)
{
    std::set<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// A valid file: a root container holding the given blocks, padded to minSize.
Bytes fileWith(std::initializer_list<Bytes> blocks, std::size_t minSize = 0)
{
    ContainerBuilder c;
    for (const Bytes &b : blocks)
        c.add(b);
    return fduFile(c.block(), minSize);
}

// The document is built from db and the address of messages, so both must stay declared above it:
// members are constructed in this order and destroyed in reverse. GoogleTest makes a new fixture
// for each test, so state carries over only within one test body.
class DocumentTest : public testing::Test
{
protected:
    std::string put(const std::string &name, const Bytes &bytes)
    {
        const std::string path = dir.file(name);
        writeFile(path, bytes);
        return path;
    }

    TempDir dir;
    vantrel::TDM_7zi db;
    RecordingMessages messages;
    CFdu doc{db, &messages};
};

// ------------------------------------------------------------ messages

TEST(ResultMessage, TableOfCodes)
{
    // The rows cover the known codes and the gaps around them: 1, 3 and 4 lie between known codes,
    // 12 is just past the last one, and 0xFFFFFFFF is the largest 32-bit value, so a lookup that
    // indexes a table without a bounds check would be caught.
    const std::pair<vantrel::FduResult, const char *> rows[] = {
        {0, "OK"}
        , {2, "Canceled"}
        , {5, "Insufficient memory"}
        , {6, "No file found"}
        , {7, "File crashed"}
        , {8, "Creating file failed"}
        , {9, "Invalid FDU format"}
        , {10, "Bad checksum"}
        , {11, "FDU Version not supported"}
        , {1, "Unknown error"}
        , {3, "Unknown error"}
        , {4, "Unknown error"}
        , {12, "Unknown error"}
        , {0xFFFFFFFFU, "Unknown error"}
    };
    for (const auto &[code, text] : rows)
        EXPECT_EQ(CFdu::ResultMessage(code), text) << "code " << code;
}

// ---------------------------------------------------------------- load

TEST_F(DocumentTest, FileWithoutRootMarkerIsInvalidFormat)
{
    Bytes wrongMarker = fileWith({versionBlock("new")}, 2000);
    // Byte 1027 belongs to the root marker. The file is padded to 2000 bytes so that only the
    // marker, not a short file, can be the reason for the refusal.
    wrongMarker[1027] = 0xFC;
    Bytes shortByOne = fileWith({versionBlock("new")});
    // Keeps bytes 0 to 1026, so the file stops just before the byte changed in the other case.
    shortByOne.resize(1027);
    const std::pair<const char *, Bytes> files[] = {
        {"thousand_bytes", Bytes(1000, 0)}
        , {"wrong_marker", wrongMarker}
        , {"cut_before_marker", shortByOne}
    };
    for (const auto &[name, bytes] : files) {
        // Known values are planted before each load to show which fields a failed read touches:
        // FileSize takes the new length, 1000 for the first file, while FileName and VersionText
        // stay as they were.
        doc.FileName = "earlier.fdu";
        doc.VersionText = "earlier";
        messages.shown.clear();
        const FduLoadOutcome out = doc.Load(put(name, bytes));
        EXPECT_EQ(out.status, Status::ReadFailed) << name;
        EXPECT_EQ(out.result, vantrel::FduInvalidFormat) << name;
        EXPECT_EQ(out.message, "Invalid FDU format") << name;
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Invalid FDU format"}) << name;
        EXPECT_EQ(doc.FileName, "earlier.fdu") << name;
        EXPECT_EQ(doc.FileSize, bytes.size()) << name;
        EXPECT_EQ(doc.VersionText, "earlier") << name;
    }
}

TEST_F(DocumentTest, FileThatCannotBeOpenedIsAnError)
{
    doc.FileName = "earlier.fdu";
    doc.FileSize = 1234;
    // The second path is the temporary folder itself, which exists but cannot be read as a file.
    // Unlike a bad format, this kind of failure must leave FileSize alone too.
    for (const std::string &path : {dir.file("missing.fdu"), dir.path().string()}) {
        const FduLoadOutcome out = doc.Load(path);
        EXPECT_EQ(out.status, Status::Error) << path;
        EXPECT_NE(out.message.find(path), std::string::npos) << out.message;
        // The message has to stay on a single line and still name the path.
        EXPECT_EQ(out.message.find('\n'), std::string::npos) << out.message;
        EXPECT_EQ(doc.FileName, "earlier.fdu");
        EXPECT_EQ(doc.FileSize, 1234U);
    }
    EXPECT_NE(doc.Load(dir.file("missing.fdu")).message.find(std::strerror(ENOENT)), std::string::npos);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentTest, RejectedRootIsReportedButNotShown)
{
    ContainerBuilder c;
    c.add(versionBlock("new"));
    const Bytes good = c.block();
    Bytes pastEnd = fduFile(good);
    // The true data length is the block size without its header. One more makes the root claim a
    // single byte beyond the end of the file, the smallest overrun there is.
    putU32(pastEnd, LeadIn + 4, static_cast<std::uint32_t>(good.size() - HeaderSize + 1));
    // The length and the data are right and only one checksum bit is flipped, so nothing but the
    // checksum comparison can reject this root.
    Bytes badChecksum = fduFile(rawBlock(vantrel::ContainerBlockId, static_cast<std::uint32_t>(c.data().size()),
                                         referenceCrc(c.data()) ^ 1U, 0, c.data()));
    Bytes lengthZero = fduFile(good);
    putU32(lengthZero, LeadIn + 4, 0);
    Bytes packedTwo = fduFile(good);
    // The field at offset 12 of the header tells stored blocks (0) from packed ones (1); 2 is
    // neither and must be refused.
    packedTwo.at(LeadIn + 12) = 2;

    const std::pair<const char *, Bytes> files[] = {
        {"root_past_file_end", pastEnd}
        , {"checksum_mismatch", badChecksum}
        , {"length_0", lengthZero}
        , {"packed_2", packedTwo}
    };
    for (const auto &[name, bytes] : files) {
        doc.VersionText = "earlier";
        const std::string path = put(name, bytes);
        const FduLoadOutcome out = doc.Load(path);
        EXPECT_EQ(out.status, Status::RootRejected) << name;
        EXPECT_FALSE(out.message.empty()) << name;
        EXPECT_FALSE(out.loaded()) << name;
        // The file itself was read, so FileName already points at it although the root was turned
        // down. The version text is still the earlier one because no block was processed.
        EXPECT_EQ(doc.FileName, path) << name;
        EXPECT_EQ(doc.VersionText, "earlier") << name;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentTest, RootEndingExactlyAtTheFileEndLoads)
{
    // No padding is asked for, so the root's last byte is the file's last byte. This is the
    // accepted side of the limit that root_past_file_end oversteps by one.
    const std::string path = put("exact.fdu", fileWith({versionBlock("exact")}));
    const FduLoadOutcome out = doc.Load(path);
    EXPECT_EQ(out.status, Status::Loaded);
    EXPECT_TRUE(out.message.empty());
    EXPECT_EQ(doc.VersionText, "exact");
    EXPECT_EQ(doc.FileName, path);
}

TEST_F(DocumentTest, ZlibErrorEndsTheLoadKeepingWhatWasRead)
{
    Bytes broken = zlibPack(bytesOf("never read"));
    // A zlib stream ends with a checksum of the unpacked data. Changing its last byte lets the
    // data unpack but makes the final check fail.
    broken.back() ^= 0x01;
    const std::string path = put("broken.fdu", fileWith({versionBlock("before")
                                                         , rawBlock(vantrel::SatelliteBlockId,
                                                                    static_cast<std::uint32_t>(broken.size()), 10, 1, broken)
                                                         , versionBlock("after")}));
    const FduLoadOutcome out = doc.Load(path);
    EXPECT_EQ(out.status, Status::Error);
    EXPECT_EQ(out.message, "error");
    // Blocks are handled in file order and nothing is rolled back: "before" was taken over, and
    // the load stopped ahead of "after".
    EXPECT_EQ(doc.VersionText, "before");
}

TEST_F(DocumentTest, ReadFileReplacesTheImageAndEmptiesItOnFailure)
{
    const Bytes small = fileWith({versionBlock("small")});
    const Bytes big = fileWith({versionBlock("big")}, 70000);
    // Starts with foreign bytes and then goes from small to big to small, so stale content or a
    // leftover tail from a longer image would break the comparisons.
    Bytes image(5000, 0x77);
    ASSERT_EQ(doc.ReadFile(put("small.fdu", small), image), vantrel::FduOk);
    EXPECT_EQ(image, small);
    ASSERT_EQ(doc.ReadFile(put("big.fdu", big), image), vantrel::FduOk);
    EXPECT_EQ(image, big);
    ASSERT_EQ(doc.ReadFile(put("small.fdu", small), image), vantrel::FduOk);
    EXPECT_EQ(image, small);

    // 1500 bytes reach past the marker position, so the refusal comes from the marker's value and
    // not from the length.
    EXPECT_EQ(doc.ReadFile(put("zeros.fdu", Bytes(1500, 0)), image), vantrel::FduInvalidFormat);
    EXPECT_TRUE(image.empty());
    // The previous call left the image empty, so it is filled again; otherwise the next check
    // could not show that the throwing path clears it too. ReadFile returns a code for a bad
    // format but throws when the file cannot be opened, which Load turns into Status::Error.
    image = big;
    EXPECT_THROW(doc.ReadFile(dir.file("missing.fdu"), image), vantrel::FduError);
    EXPECT_TRUE(image.empty());
}

TEST_F(DocumentTest, EachLoadReadsLikeAFirstOneWhateverCameBefore)
{
    // Packed blocks of very different sizes, so that the buffers a load
    // keeps for the next one have to grow, shrink and grow again.
    struct File
    {
        char fill;
        std::size_t length;
        std::size_t minSize;
    };
    const File files[] = {{'a', 300000, 0}, {'b', 40, 0}, {'c', 120000, 900000}, {'d', 7, 0}};
    for (const File &f : files) {
        const Bytes bytes = fileWith(
            {packedBlock(vantrel::VersionBlockId, Bytes(f.length, static_cast<std::uint8_t>(f.fill))),
             packedBlock(vantrel::PreservedBlockId, preservedData(noise(1836, static_cast<std::uint32_t>(f.length))))},
            f.minSize);
        const std::string path = put("file.fdu", bytes);
        ASSERT_TRUE(doc.Load(path).loaded()) << f.fill;
        // A new document with its own database has no buffers from earlier loads, so it serves as
        // the reference for the reused one.
        vantrel::TDM_7zi freshDb;
        CFdu fresh(freshDb);
        ASSERT_TRUE(fresh.Load(path).loaded()) << f.fill;
        EXPECT_EQ(doc.VersionText, std::string(f.length, f.fill));
        EXPECT_EQ(doc.PreservedArea, fresh.PreservedArea) << f.fill;
        EXPECT_EQ(doc.FileSize, bytes.size()) << f.fill;
    }
}

TEST_F(DocumentTest, RootBlockReportBelongsToTheLastLoad)
{
    ASSERT_TRUE(doc.Load(put("two.fdu", fileWith({versionBlock("a"), versionBlock("b")}))).loaded());
    EXPECT_EQ(doc.RootBlocks.size(), 2U);
    // A root that is no container leaves no table to report.
    ASSERT_TRUE(doc.Load(put("bare.fdu", fduFile(versionBlock("bare")))).loaded());
    // The two entries of the previous load must be gone, not just left without additions.
    EXPECT_TRUE(doc.RootBlocks.empty());
}

// ---------------------------------------------------------------- save

constexpr std::uint32_t SavedOrder[] = {
    vantrel::VersionBlockId, vantrel::LnbBlockId, vantrel::SatelliteBlockId, vantrel::TransponderBlockId
    , vantrel::TvServiceBlockId, vantrel::RadioServiceBlockId, vantrel::ServiceNameBlockId
    , vantrel::NetworkNameBlockId, vantrel::PreservedBlockId, vantrel::TimerBlockId, vantrel::FavGroupBlockId
};

TEST_F(DocumentTest, SavedFileKeepsTheLengthReadAndTheFixedLayout)
{
    const Bytes payload = noise(vantrel::PreservedAreaSize, 11);
    const std::string source = put("source.fdu",
                                   fileWith({versionBlock("ABCDEFGHIJKLMNOPQRST")
                                             , storedBlock(vantrel::PreservedBlockId, preservedData(payload))},
                                            300000));
    ASSERT_TRUE(doc.Load(source).loaded());
    EXPECT_EQ(doc.VersionText, "ABCDEFGHIJKLMNOPQRST");

    const std::string target = dir.file("saved.fdu");
    // Reset comes before Save here, and the file length, version text and preserved area must all
    // survive it, since the checks below find them in the saved file.
    doc.Reset();
    const vantrel::FduSaveOutcome saved = doc.Save(target);
    ASSERT_TRUE(saved.saved()) << saved.error;
    const Bytes image = readFile(target);
    EXPECT_EQ(image.size(), 300000U);

    const auto blocks = checkSavedLayout(image, 11);
    ASSERT_EQ(blocks.size(), 11U);
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_EQ(blocks[i].id, SavedOrder[i]) << "entry " << i;

    // The version field has a fixed size of 19 bytes: of the 20 letters loaded, the first 16 are
    // written and 3 zero bytes follow.
    Bytes version = bytesOf("ABCDEFGHIJKLMNOP");
    version.resize(19, 0);
    EXPECT_EQ(blocks[0].data, version);
    EXPECT_EQ(blocks[8].data, preservedData(payload));
    // Building the image again after the save must give the same bytes, so saving may not change
    // what the next save would write.
    EXPECT_EQ(doc.BuildImage(), image);
}

TEST_F(DocumentTest, PreservedAreaOutlivesAFileWithoutOne)
{
    const Bytes payload = noise(vantrel::PreservedAreaSize, 12);
    ASSERT_TRUE(doc.Load(put("with.fdu", fileWith({storedBlock(vantrel::PreservedBlockId, preservedData(payload))})))
                    .loaded());
    // The second file has no preserved block. Loading it must not clear the area taken from the
    // first, which is then expected at entry 8 of the saved order.
    ASSERT_TRUE(doc.Load(put("without.fdu", fileWith({versionBlock("v")}))).loaded());

    const std::string target = dir.file("saved.fdu");
    doc.Reset();
    ASSERT_TRUE(doc.Save(target).saved());
    const auto blocks = checkSavedLayout(readFile(target), 11);
    ASSERT_EQ(blocks.size(), 11U);
    EXPECT_EQ(blocks[8].data, preservedData(payload));
}

TEST_F(DocumentTest, SavedFileGrowsToHoldTheWholeContainer)
{
    // Nothing read yet (FileSize 0), and a file far smaller than the container.
    const Bytes small = fduFile(storedBlock(vantrel::ContainerBlockId, Bytes(8, 0)));
    // The first pass saves with no file length known, the second with a length too small for the
    // container. In both the length must give way to the content.
    for (bool loadFirst : {false, true}) {
        if (loadFirst) {
            ASSERT_TRUE(doc.Load(put("small.fdu", small)).loaded());
        }
        const std::string target = dir.file(loadFirst ? "grown.fdu" : "fresh.fdu");
        doc.Reset();
        ASSERT_TRUE(doc.Save(target).saved());
        const Bytes image = readFile(target);
        EXPECT_GT(image.size(), small.size());
        // The file ends exactly where the root block ends: lead-in, header, then the data length
        // stored at offset 4 of the header. No padding is added.
        EXPECT_EQ(image.size(), LeadIn + HeaderSize + getU32(image, LeadIn + 4));
        EXPECT_EQ(checkSavedLayout(image, 11).size(), 11U);

        CFdu again{db};
        EXPECT_TRUE(again.Load(target).loaded());
    }
}

TEST_F(DocumentTest, FileLargerThanTheWorkAreaKeepsItsLength)
{
    // 1048576 + 4321 = 1052897 bytes, an odd length just above 1 MiB, so rounding or cutting at
    // that size would show.
    const std::size_t size = 1024 * 1024 + 4321;
    ASSERT_TRUE(doc.Load(put("large.fdu", fileWith({versionBlock("v")}, size))).loaded());
    const std::string target = dir.file("saved.fdu");
    doc.Reset();
    ASSERT_TRUE(doc.Save(target).saved());
    const Bytes image = readFile(target);
    EXPECT_EQ(image.size(), size);
    EXPECT_EQ(checkSavedLayout(image, 11).size(), 11U);
}

// ---------------------------------------------------------- atomic save

TEST_F(DocumentTest, SaveReplacesTheFileAndKeepsItsPermissions)
{
    const std::string target = put("target.fdu", bytesOf("old contents"));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(doc.Save(target).saved());

    EXPECT_EQ(readFile(target), doc.BuildImage());
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640U);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"target.fdu"});
}

TEST_F(DocumentTest, FailedWriteLeavesTheOldFileWhole)
{
    const Bytes old = bytesOf("old contents");
    const std::string target = put("target.fdu", old);

    // The file system refuses to let the new file grow past 4 KiB: the
    // write fails part way, as on a full disk.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call returns an error that Save can report.
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Limit and signal handler are put back before any check runs, because the limit holds for the
    // whole process and would hit later writes as well. Only the soft limit was lowered, so it may
    // be raised again.
    const vantrel::FduSaveOutcome out = doc.Save(target);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(out.saved());
    EXPECT_NE(out.error.find(target), std::string::npos) << out.error;
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"target.fdu"});
}

TEST_F(DocumentTest, FailedRenameOrCreateLeavesNothingBehind)
{
    // A non-empty folder where the file should go: the rename fails.
    const std::filesystem::path folder = dir.path() / "folder.fdu";
    std::filesystem::create_directory(folder);
    writeFile((folder / "inside").string(), bytesOf("x"));
    const vantrel::FduSaveOutcome renameFailed = doc.Save(folder.string());
    EXPECT_FALSE(renameFailed.saved());
    EXPECT_FALSE(renameFailed.error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The new contents were never moved into place, so the folder must be the only entry left,
    // with no working file beside it.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"folder.fdu"});

    // A folder that does not exist: nothing can be created.
    const vantrel::FduSaveOutcome createFailed = doc.Save(dir.file("absent/target.fdu"));
    EXPECT_FALSE(createFailed.saved());
    EXPECT_NE(createFailed.error.find(std::strerror(ENOENT)), std::string::npos) << createFailed.error;
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"folder.fdu"});
}

}  // namespace
