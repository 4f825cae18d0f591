/*
 * Keeps a list of table changes with copies of the record images they need, and replays it
 * backwards or forwards through the tables' replay calls. The copies lie in blocks whose addresses
 * stay put, so a Change can hold bare pointers into them, even after append hands the blocks to
 * another record. Undo and redo go change by change, but gather a long run of inserts or deletions
 * in one table into a single call, with the positions restated for the run as a whole. Each step
 * relies on the table being as the neighbouring step left it.
 */
#include "recordedchanges.h"

#include <algorithm>
#include <cstring>

#include "table.h"

namespace vantrel
{

namespace
{

// Below this a run is replayed record by record: the one-pass form
// rebuilds the whole view, which only pays off for many records.
constexpr std::size_t OnePassRun = 8;

}  // namespace

void RecordedChanges::add(Table &table, const TableChange &change, const std::byte *before, const std::byte *after)
{
    using Kind = TableChange::Kind;
    if (change.kind == Kind::Reset || change.kind == Kind::CurrentChanged)
        return;
    Change c;
    c.table = &table;
    c.kind = change.kind;
    c.code = change.code;
    c.oldPosition = change.oldPosition;
    c.newPosition = change.newPosition;
    if (change.kind == Kind::Reordered) {
        // The order is kept in the image blocks.
        c.newPosition = static_cast<int>(change.order.size());
        c.order = keep(reinterpret_cast<const std::byte *>(change.order.data()), change.order.size() * sizeof(int));
        m_changes.push_back(c);
        return;
    }
    const std::size_t size = table.recordSize();
    if (before != nullptr)
        c.before = keep(before, size);
    if (after != nullptr)
        c.after = keep(after, size);
    m_changes.push_back(c);
}

const std::byte *RecordedChanges::keep(const std::byte *data, std::size_t size)
{
    // An image is never split: when it does not fit in the rest of the last block, that rest stays
    // unused and a new block is opened.
    if (m_blocks.empty() || m_used + size > m_lastSize) {
        // Small steps (a cell edit) stay small; big ones grow to large blocks.
        m_lastSize = std::max(size, std::min<std::size_t>(m_blockBytes + 4096, 1u << 20));
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(m_lastSize));
        m_blockBytes += m_lastSize;
        m_used = 0;
    }
    std::byte *const at = m_blocks.back().get() + m_used;
    std::memcpy(at, data, size);
    m_used += size;
    return at;
}

void RecordedChanges::append(RecordedChanges &&later)
{
    // The blocks move over whole, so the later changes' images stay where
    // they point; this record's last block is left with its free end.
    m_changes.insert(m_changes.end(), later.m_changes.begin(), later.m_changes.end());
    // When later brought no blocks, m_used and m_lastSize must go on describing this record's own
    // last block, or keep() would write at a wrong offset.
    if (!later.m_blocks.empty()) {
        for (auto &block : later.m_blocks)
            m_blocks.push_back(std::move(block));
        m_blockBytes += later.m_blockBytes;
        m_used = later.m_used;
        m_lastSize = later.m_lastSize;
    }
    // The changes of later still point into blocks that now belong to this record, and its own
    // block pointers are null, so it is emptied completely.
    later = RecordedChanges();
}

bool RecordedChanges::continuesRun(const Change &earlier, const Change &later) const
{
    if (earlier.table != later.table || earlier.kind != later.kind)
        return false;
    // Deletions one after another in stored order report places that never
    // go down; inserts in stored order, places that always go up. Either
    // way each record's place in the whole run follows from its own.
    if (later.kind == TableChange::Kind::Removed)
        return later.oldPosition >= earlier.oldPosition;
    // Strictly higher, unlike deletions: a second insert at the same place pushes the first record
    // down, so the first one's reported place would no longer hold at the end of the run.
    if (later.kind == TableChange::Kind::Inserted)
        return later.newPosition > earlier.newPosition;
    return false;
}

std::size_t RecordedChanges::runEnd(std::size_t at) const
{
    std::size_t end = at + 1;
    while (end < m_changes.size() && continuesRun(m_changes[end - 1], m_changes[end]))
        ++end;
    return end;
}

std::size_t RecordedChanges::runBegin(std::size_t at) const
{
    while (at > 0 && continuesRun(m_changes[at - 1], m_changes[at]))
        --at;
    return at;
}

// Takes back changes first to last, both included, which must form one run. The table gets all
// positions at once, so they have to be places in the table as it stands with every record of the
// run present.
void RecordedChanges::undoRun(std::size_t first, std::size_t last) const
{
    Table &table = *m_changes[first].table;
    std::vector<int> positions;
    positions.reserve(last - first + 1);
    if (m_changes[first].kind == TableChange::Kind::Removed) {
        // Each deletion reported its place with the earlier ones gone.
        std::vector<const std::byte *> images;
        images.reserve(last - first + 1);
        for (std::size_t k = first; k <= last; ++k) {
            // Adding the number of earlier deletions gives the place before the run: deletions
            // reported at 5, 5 and 6 took the records that stood at 5, 6 and 8.
            positions.push_back(m_changes[k].oldPosition + static_cast<int>(k - first));
            images.push_back(m_changes[k].before);
        }
        table.replayInsertAll(positions, images);
        return;
    }
    // Within a run each insert went to a higher place than the one before and shifted none of the
    // earlier records, so the reported places need no correction.
    for (std::size_t k = first; k <= last; ++k)
        positions.push_back(m_changes[k].newPosition);
    table.replayRemoveAll(positions);
}

void RecordedChanges::redoRun(std::size_t first, std::size_t last) const
{
    Table &table = *m_changes[first].table;
    std::vector<int> positions;
    positions.reserve(last - first + 1);
    // Removing all at once needs the places from before the run, the same sums undoRun uses to put
    // the records back.
    if (m_changes[first].kind == TableChange::Kind::Removed) {
        for (std::size_t k = first; k <= last; ++k)
            positions.push_back(m_changes[k].oldPosition + static_cast<int>(k - first));
        table.replayRemoveAll(positions);
        return;
    }
    std::vector<const std::byte *> images;
    images.reserve(last - first + 1);
    for (std::size_t k = first; k <= last; ++k) {
        positions.push_back(m_changes[k].newPosition);
        images.push_back(m_changes[k].after);
    }
    table.replayInsertAll(positions, images);
}

void RecordedChanges::reorder(const Change &c, bool back)
{
    std::vector<int> order(static_cast<std::size_t>(c.newPosition));
    // The bytes are copied out because keep() packs images end to end, so the order may start at
    // an address not aligned for int.
    std::memcpy(order.data(), c.order, order.size() * sizeof(int));
    if (back) {
        // The record that went to place k+1 came from order[k]: it goes back.
        std::vector<int> inverse(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            // Orders count places from 1. For example 3, 1, 2 inverts to 2, 3, 1. An entry of 0
            // becomes a huge index in the cast, so the check below refuses it too.
            const auto from = static_cast<std::size_t>(order[k] - 1);
            if (from >= inverse.size())
                throw TableError("the change history is out of step (a new order out of range)");
            inverse[from] = static_cast<int>(k) + 1;
        }
        order.swap(inverse);
    }
    c.table->reorderRecords(order);
}

void RecordedChanges::undo() const
{
    using Kind = TableChange::Kind;
    for (std::size_t i = m_changes.size(); i-- > 0;) {
        const Change &c = m_changes[i];
        if (c.kind == Kind::Removed || c.kind == Kind::Inserted) {
            const std::size_t first = runBegin(i);
            if (i - first + 1 >= OnePassRun) {
                undoRun(first, i);
                // The whole run is done; the loop's own decrement goes on to the change before it.
                i = first;
                continue;
            }
        }
        // Each reversal starts from where the change left the record, so newPosition and the after
        // image come first, the opposite of redo.
        switch (c.kind) {
        case Kind::Inserted:
            c.table->replayRemove(c.newPosition, c.code);
            break;
        case Kind::Removed:
            c.table->replayInsert(c.oldPosition, c.before);
            break;
        case Kind::Updated:
            c.table->replayUpdate(c.newPosition, c.after, c.before);
            break;
        case Kind::Moved:
            c.table->replayMove(c.newPosition, c.oldPosition);
            break;
        case Kind::Reordered:
            reorder(c, true);
            break;
        case Kind::Reset:
        case Kind::CurrentChanged:
            break;
        }
    }
}

void RecordedChanges::redo() const
{
    using Kind = TableChange::Kind;
    for (std::size_t i = 0; i < m_changes.size(); ++i) {
        const Change &c = m_changes[i];
        if (c.kind == Kind::Removed || c.kind == Kind::Inserted) {
            const std::size_t end = runEnd(i);
            // A shorter run falls through and is measured again at its next change, which costs
            // little since it has fewer than OnePassRun changes.
            if (end - i >= OnePassRun) {
                redoRun(i, end - 1);
                i = end - 1;
                continue;
            }
        }
        switch (c.kind) {
        case Kind::Inserted:
            c.table->replayInsert(c.newPosition, c.after);
            break;
        case Kind::Removed:
            c.table->replayRemove(c.oldPosition, c.code);
            break;
        case Kind::Updated:
            c.table->replayUpdate(c.oldPosition, c.before, c.after);
            break;
        case Kind::Moved:
            c.table->replayMove(c.oldPosition, c.newPosition);
            break;
        case Kind::Reordered:
            reorder(c, false);
            break;
        case Kind::Reset:
        case Kind::CurrentChanged:
            break;
        }
    }
}

// Counts what is held rather than what is in use: spare vector capacity and the free ends of
// blocks are included.
std::size_t RecordedChanges::memoryBytes() const
{
    return sizeof(*this) + m_changes.capacity() * sizeof(Change) + m_blocks.capacity() * sizeof(m_blocks[0])
        + m_blockBytes;
}

}  // namespace vantrel
