#pragma once

// Scratch files for the checks: the core loads and saves through paths.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzzchecks.h"

namespace vantrelfuzz
{

// A path of this process for tag, in /dev/shm where it can be written
// (every input goes through a file, and a disk would slow each one), else
// in TMPDIR or /tmp.
std::string scratchPath(const char *tag);

// Writes bytes to path; throws when it cannot.
void writeBytes(const std::string &path, Input bytes);

// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> readBytes(const std::string &path);

// The file at path is removed when this ends.
class ScratchFile
{
public:
    explicit ScratchFile(const char *tag)
        : m_path(scratchPath(tag))
    {
    }
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace vantrelfuzz
