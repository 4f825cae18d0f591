#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tablechange.h"

namespace vantrel
{

class Table;

// The changes one user action made to the record tables, in the order they
// happened, with the record images needed to take them back and make them
// again. Replaying runs no record rule: what the rules did at the time was
// recorded as changes of its own.
class RecordedChanges
{
public:
    struct Change
    {
        Table *table = nullptr;
        TableChange::Kind kind = TableChange::Kind::Updated;
        std::int32_t code = -1;
        int oldPosition = 0;
        int newPosition = 0;
        const std::byte *before = nullptr;  // the image before the change (Removed, Updated)
        const std::byte *after = nullptr;  // the image after it (Inserted, Updated)
        const std::byte *order = nullptr;  // Reordered: the change's order, newPosition ints long
    };

    // Adds one change; before and after are record images of table's size,
    // or null where the kind has none. Reset and CurrentChanged are view
    // state and are not kept.
    void add(Table &table, const TableChange &change, const std::byte *before, const std::byte *after);

    // Adds the changes of later after those of this record.
    void append(RecordedChanges &&later);

    bool empty() const { return m_changes.empty(); }
    std::size_t size() const { return m_changes.size(); }
    const std::vector<Change> &changes() const { return m_changes; }

    // Takes every change back, last first: the tables return to what they
    // held before the first. Throws TableError when a table is not in the
    // state the changes left it in (it was changed outside the record).
    void undo() const;
    // Makes every change again, first first, from the state before them.
    void redo() const;

    // Memory held by the record, in bytes.
    std::size_t memoryBytes() const;

private:
    const std::byte *keep(const std::byte *data, std::size_t size);
    static void reorder(const Change &c, bool back);
    // Where the run of changes like changes[at] ends (exclusive) going
    // forward, or begins going back: long runs of one table's inserts or
    // deletions are replayed in one pass.
    std::size_t runEnd(std::size_t at) const;
    std::size_t runBegin(std::size_t at) const;
    bool continuesRun(const Change &earlier, const Change &later) const;
    void undoRun(std::size_t first, std::size_t last) const;
    void redoRun(std::size_t first, std::size_t last) const;

    std::vector<Change> m_changes;
    // The images, end to end in blocks that never move, so a change can
    // point at its images and a deletion of 10,000 records costs no
    // reallocation of all that came before.
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::size_t m_blockBytes = 0;  // memory of the blocks
    std::size_t m_used = 0;  // bytes used of the last block
    std::size_t m_lastSize = 0;  // size of the last block
};

}  // namespace vantrel
