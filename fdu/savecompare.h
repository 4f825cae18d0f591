#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vantrel
{

class TDM_7zi;

// One place where the tables loaded back from a saved file differ from the
// tables that were saved.
struct SaveMismatch
{
    std::string table;
    // 1-based, in the order the file holds the records; for a record count,
    // the place in the saved table of the first record the file does not
    // hold where it should; 0 for the whole table.
    int record = 0;
    std::string field;  // empty for a record count
    std::string saved;
    std::string loaded;

    // One line fit for a user.
    std::string message() const;
};

// Compares the tables a save has just written (saved, as the writers left
// them: filters cleared, numbers renumbered) with the tables a load of the
// written file gave (loaded). Returns at most limit mismatches, in table
// order; none when the file carries exactly what was saved. Neither
// database is changed.
std::vector<SaveMismatch> CompareSavedTables(const TDM_7zi &saved, const TDM_7zi &loaded, std::size_t limit = 1);

}  // namespace vantrel
