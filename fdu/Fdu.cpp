#include "Fdu.h"
#include "oneline.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataModule_7zi.h"
#include "atomicwrite.h"
#include "container.h"
#include "savefiles.h"
#include "sections.h"
#include "workarea.h"

namespace vantrel
{

namespace
{

constexpr std::size_t LeadInSize = 1024;
constexpr std::size_t RootMarkerOffset = 1027;
constexpr std::uint8_t RootMarker = 0xFD;
// Room a save starts with for a file that was never read (or a small one):
// the area grows as the blocks need, and zeroing a megabyte for a file of a
// few kilobytes cost more than the rest of its save.
constexpr std::size_t MinimumWorkArea = 64 * 1024;

// Table entries 0 to 10 of every saved file. Writers later in the list use
// what earlier ones recorded (satellite and transponder positions, collected
// service and network names), so the order is part of the format.
constexpr std::array<SectionWriter, 11> SaveWriters{
    WriteVersionBlock
    , WriteLnbBlock
    , WriteSatelliteBlock
    , WriteTransponderBlock
    , WriteTvServiceBlock
    , WriteRadioServiceBlock
    , WriteServiceNameBlock
    , WriteNetworkNameBlock
    , WritePreservedBlock
    , WriteTimerBlock
    , WriteFavGroupBlock
};

std::string systemError(int error)
{
    return std::strerror(error);
}

void releaseImage(std::vector<std::uint8_t> &image)
{
    std::vector<std::uint8_t>().swap(image);
}

// Closes a POSIX descriptor on every path out of a scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    // Closes now so that a failing close (a full disk on some file systems)
    // can still stop the rename; true on success.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads up to n bytes; fewer only at the end of the file or on a read error.
std::size_t readFully(int fd, std::uint8_t *dst, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, dst + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

}  // namespace

CFdu::CFdu(TDM_7zi &db, FduMessages *messages)
    : m_db(db)
    , m_messages(messages)
{
}

CFdu::~CFdu() = default;

void CFdu::Reset()
{
    ServiceNamesOut.clear();
    NetworkNamesOut.clear();
    ServiceNames.clear();
    FavCounts.fill(0);
    TvCount = 0;
    RadioCount = 0;
}

FduResult CFdu::ReadFile(const std::string &path, std::vector<std::uint8_t> &image)
{
    // The caller's buffer is read into as it is (a buffer of the right size
    // from an earlier read costs no new memory); whatever fails leaves it empty.
    struct EmptyUnlessRead
    {
        std::vector<std::uint8_t> &image;
        bool read = false;
        ~EmptyUnlessRead()
        {
            if (!read)
                releaseImage(image);
        }
    } guard{image};

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FduError("Cannot open \"" + path + "\": " + systemError(errno));
    FileDescriptor file(fd);

    struct stat info{};
    if (::fstat(file.get(), &info) != 0)
        throw FduError("Cannot open \"" + path + "\": " + systemError(errno));
    if (S_ISDIR(info.st_mode))
        throw FduError("Cannot open \"" + path + "\": " + systemError(EISDIR));
    // FileSize is a u32 like every length in the format; a larger file could
    // not be held, and no save could reproduce its length.
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::uint32_t>::max())
        return FduInsufficientMemory;
    FileSize = static_cast<std::uint32_t>(info.st_size);

    try {
        image.resize(FileSize);
    } catch (const std::bad_alloc &) {
        return FduInsufficientMemory;
    }
    if (readFully(file.get(), image.data(), image.size()) < FileSize)
        return FduFileCrashed;
    if (image.size() <= RootMarkerOffset || image[RootMarkerOffset] != RootMarker)
        return FduInvalidFormat;
    FileName = path;
    guard.read = true;
    return FduOk;
}

FduLoadOutcome CFdu::Load(const std::string &path)
{
    FduLoadOutcome outcome;
    std::vector<std::uint8_t> &image = m_image;
    RootBlocks.clear();
    try {
        const FduResult result = ReadFile(path, image);
        if (result != FduOk) {
            outcome.status = FduLoadOutcome::Status::ReadFailed;
            outcome.result = result;
            outcome.message = ResultMessage(result);
            if (result > 4 && m_messages)
                m_messages->showMessage(outcome.message);
            return outcome;
        }
        const bool accepted = ParseBlock(*this, std::span<const std::uint8_t>(image).subspan(LeadInSize), 0);
        if (!accepted) {
            // Nothing of a rejected root may stay in the tables.
            m_db.ReopenTables();
            outcome.status = FduLoadOutcome::Status::RootRejected;
            outcome.message = "FDU root block rejected";
        }
    } catch (const std::exception &e) {
        releaseImage(image);
        // What was read before the error stays; a record left half-edited
        // by the failing reader must not.
        try {
            m_db.CancelPendingEdits();
        } catch (const std::exception &) {
        }
        outcome.status = FduLoadOutcome::Status::Error;
        outcome.message = oneLine(e.what());
    }
    return outcome;
}

std::vector<std::uint8_t> CFdu::BuildImage()
{
    // Start at the size the file will have; the area grows when the blocks
    // need more, so a large database is never cut.
    WorkArea area(std::max<std::size_t>(MinimumWorkArea, FileSize));
    const std::uint32_t containerLength = BuildContainer(*this, area, SaveWriters);
    // The file keeps the length of the one last read, unless the container
    // would end past it: a file cut inside its container would not load.
    const std::size_t fileLength
        = std::max<std::size_t>(FileSize, LeadInSize + BlockHeaderSize + std::size_t{containerLength});
    const std::span<const std::uint8_t> bytes = area.span(0, fileLength);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

bool CFdu::buildImageInto(std::vector<std::uint8_t> &image, FduSaveOutcome &outcome)
{
    try {
        image = BuildImage();
        return true;
    } catch (const std::bad_alloc &) {
        outcome.result = FduInsufficientMemory;
    } catch (const std::exception &e) {
        outcome.error = oneLine(e.what());
    }
    return false;
}

FduSaveOutcome CFdu::Save(const std::string &path)
{
    FduSaveOutcome outcome;
    std::vector<std::uint8_t> image;
    if (!buildImageInto(image, outcome))
        return outcome;
    try {
        WriteAtomically(systemSaveFiles(), path, image);
    } catch (const std::exception &e) {
        outcome.error = oneLine(e.what());
    }
    return outcome;
}

std::string CFdu::ResultMessage(FduResult code)
{
    switch (code) {
    case 0:
        return "OK";
    case 2:
        return "Canceled";
    case 5:
        return "Insufficient memory";
    case 6:
        return "No file found";
    case 7:
        return "File crashed";
    case 8:
        return "Creating file failed";
    case 9:
        return "Invalid FDU format";
    case 10:
        return "Bad checksum";
    case 11:
        return "FDU Version not supported";
    default:
        return "Unknown error";
    }
}

}  // namespace vantrel
