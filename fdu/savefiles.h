#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantrel
{

// The file operations a save makes, one call each, so that a test can make
// any of them fail or lie. Every call returns 0 or the errno value of its
// failure.
class SaveFiles
{
public:
    virtual ~SaveFiles() = default;

    // Creates path for writing (0666 less the umask); fails with EEXIST when it exists.
    virtual int createNew(const std::string &path, int &handle) = 0;
    // Gives the open file exactly these permission bits.
    virtual int setMode(int handle, unsigned mode) = 0;
    // One write: written may be less than bytes.size() without an error.
    virtual int write(int handle, std::span<const std::uint8_t> bytes, std::size_t &written) = 0;
    virtual int sync(int handle) = 0;
    virtual int close(int handle) = 0;
    virtual int rename(const std::string &from, const std::string &to) = 0;
    virtual int remove(const std::string &path) = 0;
    // Makes the folder's entries (a rename into it) durable.
    virtual int syncFolder(const std::string &folder) = 0;
    // The whole content of path, read from the device rather than the cache
    // where the system can.
    virtual int readAll(const std::string &path, std::vector<std::uint8_t> &bytes) = 0;
    // The permission bits of an existing regular file; ENOENT when there is none.
    virtual int fileMode(const std::string &path, unsigned &mode) = 0;
    // Creates folder and the parents it lacks.
    virtual int makeFolders(const std::string &folder) = 0;
};

// The operating system's files. Lives for the whole run.
SaveFiles &systemSaveFiles();

// The folder of path ("." for a bare name).
std::string folderOf(const std::string &path);

}  // namespace vantrel
