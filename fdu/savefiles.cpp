/*
 * Carries out the steps of a save as POSIX calls, with each outcome turned into 0 or an errno
 * value. The handle createNew gives out is a plain file descriptor, which setMode, write and sync
 * take and which the caller must hand to close. The one shared object keeps no state between
 * calls, so nothing here tracks open handles.
 */
#include "savefiles.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel
{

namespace
{

// Call it straight after the failing call, since a later one may change errno. EIO replaces an
// errno of 0, so a failure never reads as success.
int lastError()
{
    return errno != 0 ? errno : EIO;
}

class SystemSaveFiles final : public SaveFiles
{
public:
    int createNew(const std::string &path, int &handle) override
    {
        handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return handle < 0 ? lastError() : 0;
    }

    int setMode(int handle, unsigned mode) override
    {
        // Unlike the mode given to open, this one is not cut by the umask.
        return ::fchmod(handle, static_cast<mode_t>(mode)) == 0 ? 0 : lastError();
    }

    int write(int handle, std::span<const std::uint8_t> bytes, std::size_t &written) override
    {
        written = 0;
        for (;;) {
            // A signal that comes before any byte is written leads to a retry; a short write does
            // not, so the caller must send the rest from written onwards.
            const ssize_t r = ::write(handle, bytes.data(), bytes.size());
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return lastError();
            written = static_cast<std::size_t>(r);
            return 0;
        }
    }

    int sync(int handle) override { return ::fsync(handle) == 0 ? 0 : lastError(); }
    int close(int handle) override { return ::close(handle) == 0 ? 0 : lastError(); }

    int rename(const std::string &from, const std::string &to) override
    {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
    }

    int remove(const std::string &path) override { return ::unlink(path.c_str()) == 0 ? 0 : lastError(); }

    int syncFolder(const std::string &folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return lastError();
        // The errno value is taken before close, which could overwrite it.
        const int result = ::fsync(fd) == 0 ? 0 : lastError();
        ::close(fd);
        // Some file systems (FAT on a stick among them) cannot sync a folder;
        // the rename is then as durable as they make it.
        return result == EINVAL || result == ENOTSUP ? 0 : result;
    }

    int readAll(const std::string &path, std::vector<std::uint8_t> &bytes) override
    {
        bytes.clear();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return lastError();
        // The pages of a synced file are clean: dropping them makes the read
        // come from the device (the stick), not from the cache that still
        // holds what was written.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        int result = 0;
        std::uint8_t chunk[1 << 16];
        for (;;) {
            const ssize_t r = ::read(fd, chunk, sizeof chunk);
            if (r < 0 && errno == EINTR)
                continue;
            // bytes keeps what was read before the failure, so the content counts only when the
            // result is 0.
            if (r < 0) {
                result = lastError();
                break;
            }
            if (r == 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + r);
        }
        ::close(fd);
        return result;
    }

    int fileMode(const std::string &path, unsigned &mode) override
    {
        struct stat info{};
        // stat follows symbolic links, so a link to a regular file gives its target's bits.
        if (::stat(path.c_str(), &info) != 0)
            return lastError();
        if (!S_ISREG(info.st_mode))
            return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        mode = info.st_mode & 07777;
        return 0;
    }

    int makeFolders(const std::string &folder) override
    {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return error.value();
        return 0;
    }
};

}  // namespace

SaveFiles &systemSaveFiles()
{
    static SystemSaveFiles files;
    return files;
}

std::string folderOf(const std::string &path)
{
    // "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace vantrel
