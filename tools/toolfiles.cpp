#include "toolfiles.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"

namespace vantrel
{

bool openForTool(TDM_7zi &db, CFdu &doc, const std::string &path)
{
    const FduLoadOutcome outcome = OpenFduFile(db, doc, path);
    if (outcome.loaded())
        return true;
    std::string message = outcome.message.empty() ? CFdu::ResultMessage(outcome.result) : outcome.message;
    for (char &c : message) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::cerr << "fdutool: " << path << ": " << message << '\n';
    return false;
}

std::optional<std::string> readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "fdutool: " << path << ": cannot open\n";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        std::cerr << "fdutool: " << path << ": cannot read\n";
        return std::nullopt;
    }
    return std::move(text).str();
}

bool writeText(const std::string &path, const std::string &text)
{
    if (path.empty()) {
        std::cout << text;
        std::cout.flush();
        return static_cast<bool>(std::cout);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "fdutool: " << path << ": cannot write\n";
        return false;
    }
    return true;
}

}  // namespace vantrel
