#pragma once

// Runs the built fdutool with arguments and collects its exit status, stdout
// and stderr, the way a script calling it would.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "fdubuilder.h"

namespace fdutest
{

struct CliResult
{
    int exit = -1;
    std::string out, err;
};

// The tool keeps its backups under XDG_DATA_HOME: a folder of dir's, never
// the user's own.
inline std::string dataHomeOf(const TempDir &dir)
{
    return dir.file("data-home");
}

inline CliResult runFdutool(const TempDir &dir, const std::string &args)
{
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
    const std::string command = "XDG_DATA_HOME='" + dataHomeOf(dir) + "' " + std::string(VANTREL_BIN_DIR) + "/fdutool "
                                + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    CliResult r;
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes o = readFile(out), e = readFile(err);
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    return r;
}

inline std::string textOf(const std::string &path)
{
    const Bytes b = readFile(path);
    return std::string(b.begin(), b.end());
}

}  // namespace fdutest
