#include "atomicwrite.h"

#include <cerrno>
#include <cstring>
#include <exception>

#include <unistd.h>

#include "Fdu.h"
#include "savefiles.h"

namespace vantrel
{

namespace
{

std::string quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

}  // namespace

void WriteAtomically(SaveFiles &files, const std::string &path, std::span<const std::uint8_t> bytes,
                     const std::function<void(const std::string &written)> &check)
{
    static unsigned counter = 0;
    std::string temp;
    int handle = -1;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        error = files.createNew(temp, handle);
    }
    if (error != 0)
        throw FduError("Cannot create a file in " + quoted(folderOf(path)) + ": " + std::strerror(error));

    bool open = true;
    auto fail = [&](const std::string &what, int cause) {
        if (open)
            files.close(handle);
        files.remove(temp);
        throw FduError(what + " " + quoted(path) + ": " + std::strerror(cause));
    };

    // A replaced file keeps its permissions; a file system without them
    // (FAT on a stick) refuses, which costs nothing.
    unsigned oldMode = 0;
    if (files.fileMode(path, oldMode) == 0)
        files.setMode(handle, oldMode);

    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t written = 0;
        if (const int e = files.write(handle, bytes.subspan(done), written); e != 0)
            fail("Cannot write", e);
        // A write that takes nothing and names no error would loop forever.
        if (written == 0)
            fail("Cannot write", ENOSPC);
        done += written;
    }
    if (const int e = files.sync(handle); e != 0)
        fail("Cannot write", e);
    open = false;
    // A failing close (a full disk on some file systems) still stops the rename.
    if (const int e = files.close(handle); e != 0)
        fail("Cannot write", e);
    if (check) {
        try {
            check(temp);
        } catch (const std::exception &) {
            files.remove(temp);
            throw;
        }
    }
    if (const int e = files.rename(temp, path); e != 0)
        fail("Cannot replace", e);
    if (const int e = files.syncFolder(folderOf(path)); e != 0)
        throw FduAfterReplaceError("Cannot make the new " + quoted(path) + " durable: " + std::strerror(e));
}

}  // namespace vantrel
