/*
 * Gives the checks their scratch files on disk: a folder picked once per process, paths built from
 * it with the process id and a tag, and whole-file writes and reads of bytes. A failed write
 * throws, while removing a ScratchFile ignores whether the file was ever made.
 */
#include "fuzzfiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrelfuzz
{

namespace
{

const std::string &scratchFolder()
{
    static const std::string folder = [] {
        struct stat info{};
        if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0)
            return std::string("/dev/shm");
        const char *tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp");
    }();
    return folder;
}

}  // namespace

std::string scratchPath(const char *tag)
{
    return scratchFolder() + "/vantrel-fuzz-" + std::to_string(::getpid()) + "-" + tag + ".fdu";
}

void writeBytes(const std::string &path, Input bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot create " + path);
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so the file is closed even after a short write, and bytes
    // that fail only when flushed still count.
    if (std::fclose(f) != 0 || !ok)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScratchFile::~ScratchFile()
{
    std::remove(m_path.c_str());
}

std::string sourceDir()
{
    return VANTREL_SOURCE_DIR;
}

}  // namespace vantrelfuzz
