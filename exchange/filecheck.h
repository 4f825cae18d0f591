#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel
{

class TDM_7zi;

enum class Severity : std::uint8_t
{
    Error  // the file is wrong or loses something when saved and read again
    , Warning  // the receiver may show something other than the editor
    , Info
};

// One finding of the check, about one record (position 0: a whole table).
struct Finding
{
    Severity severity = Severity::Info;
    std::string table;  // "ServiceTable", "FavTable", …
    int position = 0;  // 1-based stored position in the table
    std::int32_t code = 0;  // the record's Code
    std::string name;  // UTF-8; empty when the record has none
    std::string text;
};

// Checks the loaded database: services whose transponder or satellite is
// missing or whose satellite is not their transponder's, transponders
// without satellite or without services, services sharing a key,
// favourite entries out of step with the masks, names the
// receiver's character set cannot show, values the file cannot hold (which
// a save refuses), table sizes at or past what the format holds.
std::vector<Finding> checkDatabase(const TDM_7zi &db);

std::string formatFindings(const std::vector<Finding> &findings);
bool hasErrors(const std::vector<Finding> &findings);

}  // namespace vantrel
