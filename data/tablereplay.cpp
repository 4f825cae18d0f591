// Putting records back as a recorded change found them: the raw steps of
// undo and redo, which must not run the record rules a second time.
#include <algorithm>
#include <cstring>

#include "tableimpl.h"

namespace vantrel
{

namespace
{

// Applies recorded inserts, removals, updates and moves to the table, forwards or backwards. Each
// replay method first checks that the change fits, by state, position and, where one record is
// replaced or taken out, its Code; a mismatch ends in the TableError thrown here, before any
// record is altered. replayInsert and replayRemove then announce the change, alter stored order,
// code index and view together, report it and settle the cursor last. The All forms handle many
// records in one pass. Positions count from 1 in the stored order, not in the view.
[[noreturn]] void outOfStep(const std::string &table, const std::string &what)
{
    throw TableError("Table '" + table + "': the change history is out of step (" + what + ")");
}

}  // namespace

void Table::Impl::requireReplayable(int position, std::size_t upTo) const
{
    if (state != State::Browse)
        outOfStep(name, "a record is being edited");
    if (position < 1 || static_cast<std::size_t>(position) > upTo)
        outOfStep(name, "no position " + std::to_string(position));
}

void Table::replayInsert(int position, const std::byte *image)
{
    // One past the last position is allowed, which appends the record.
    d->requireReplayable(position, d->stored.size() + 1);
    const std::int32_t code = d->codeOf(image);
    d->checkUnique(code, nullptr);
    const auto index = static_cast<std::size_t>(position - 1);
    // The row is found before the record joins the stored order: the
    // records from index on still hold their old places, which is what the
    // search compares with.
    const int newRow = d->isVisible(image) ? d->insertRow(image, static_cast<int>(index), -1) : -1;

    TableChange c;
    c.kind = TableChange::Kind::Inserted;
    c.code = code;
    c.newPosition = position;
    c.newRow = newRow;
    d->aboutToChange(c);
    const std::uint32_t id = d->store.allocate();
    std::byte *const data = d->record(id);
    std::memcpy(data, image, d->layout.recordSize());
    // A slot id beyond the table of places needs an entry before it can be numbered; the entries
    // between stay -1, meaning not posted.
    if (d->indexById.size() <= id)
        d->indexById.resize(id + 1, -1);
    d->stored.insert(d->stored.begin() + static_cast<std::ptrdiff_t>(index), id);
    d->indexById[id] = static_cast<std::int32_t>(index);
    // The records behind the new one have shifted by one, so their noted places are stale from
    // here on.
    d->numberedUpTo = std::min(d->numberedUpTo, index);
    d->codes.insert(code, id);
    d->raiseCounter(code);
    if (newRow >= 0)
        d->placeInView(data, -1, newRow);
    d->changed(c);
    // In Browse state a null current means the view was empty, so the first record to become
    // visible takes the cursor.
    if (d->current == nullptr && newRow >= 0)
        d->settleAt(newRow);
}

std::vector<std::byte> Table::replayRemove(int position, std::int32_t code)
{
    d->requireReplayable(position, d->stored.size());
    const auto index = static_cast<std::size_t>(position - 1);
    const std::uint32_t id = d->stored[index];
    std::byte *const victim = d->record(id);
    if (d->codeOf(victim) != code)
        outOfStep(d->name, "Code " + std::to_string(code) + " expected at position " + std::to_string(position));

    // Copied while the record is still whole: the caller gets this image back, and it is what
    // replayInsert needs to restore the record.
    std::vector<std::byte> image = d->imageOf(victim);
    const int oldRow = d->rowOf(victim);
    TableChange c;
    c.kind = TableChange::Kind::Removed;
    c.code = code;
    c.oldPosition = position;
    c.oldRow = oldRow;
    if (d->observed())
        c.before = image;
    d->aboutToChange(c);
    const bool wasCurrent = d->current == victim;
    d->stored.erase(d->stored.begin() + static_cast<std::ptrdiff_t>(index));
    d->indexById[id] = -1;
    d->numberedUpTo = std::min(d->numberedUpTo, index);
    d->codes.erase(code, id);
    if (oldRow >= 0)
        d->placeInView(victim, oldRow, -1);
    d->changed(c);
    // Observers have heard of the removal before the cursor moves. settleAt takes the record that
    // slid into oldRow, or the last one: removing row 4 of rows 0 to 4 makes row 3 current.
    if (wasCurrent) {
        d->current = nullptr;
        d->currentRow = -1;
        d->settleAt(oldRow);
    }
    return image;
}

// Carries the difference between two images over to the record as it is now. If from holds A = 1,
// B = 2 and to holds A = 3, B = 2, a record now at A = 1, B = 7 ends as A = 3, B = 7.
void Table::replayUpdate(int position, const std::byte *from, const std::byte *to)
{
    d->requireReplayable(position, d->stored.size());
    std::byte *const target = d->record(d->stored[static_cast<std::size_t>(position - 1)]);
    if (d->codeOf(target) != d->codeOf(from))
        outOfStep(d->name, "Code " + std::to_string(d->codeOf(from)) + " expected at position "
                               + std::to_string(position));
    // Only the fields the change touched go back: a save in between may
    // have renumbered others, and those keep their new values.
    RecordBuffer &image = d->modifyCopy;
    image.copyFrom(target);
    bool differs = false;
    for (int field = 0; field < d->layout.fieldCount(); ++field) {
        const FieldSlot &slot = d->layout.slot(field);
        if (slot.kind != FieldKind::Data || std::memcmp(from + slot.offset, to + slot.offset, slot.size) == 0)
            continue;
        if (std::memcmp(image.data() + slot.offset, to + slot.offset, slot.size) != 0) {
            std::memcpy(image.data() + slot.offset, to + slot.offset, slot.size);
            differs = true;
        }
    }
    // A record that already holds the wanted values causes no commit and no notification.
    if (differs)
        d->commitChange(target, image.data());
}

void Table::replayMove(int from, int to)
{
    d->requireReplayable(from, d->stored.size());
    d->requireReplayable(to, d->stored.size());
    if (from == to)
        return;
    // Without a sort the ordinary move does the work, and equal positions have already returned
    // without a change.
    if (!d->sorter) {
        moveRecord(from, to);
        return;
    }
    // Under a sort the stored order only breaks ties, so the view is
    // rebuilt rather than patched.
    const auto f = static_cast<std::size_t>(from - 1);
    const auto t = static_cast<std::size_t>(to - 1);
    const std::uint32_t id = d->stored[f];
    TableChange c;
    c.kind = TableChange::Kind::Moved;
    c.code = d->codeOf(d->record(id));
    c.oldPosition = from;
    c.newPosition = to;
    d->aboutToChange(c);
    d->moveStored(f, t);
    d->changed(c);
    refresh();
}

// The positions are those the records have once all are back, strictly ascending. Putting X and Y
// at 2 and 4 into A, B, C gives A, X, B, Y, C.
void Table::replayInsertAll(const std::vector<int> &positions, const std::vector<const std::byte *> &images)
{
    if (positions.size() != images.size())
        outOfStep(d->name, "positions and images differ in number");
    if (positions.empty())
        return;
    const std::size_t total = d->stored.size() + positions.size();
    // All checks run before the first slot is allocated, so a failure leaves the table as it was.
    // Ascending positions up to total also keep next within the old order in the merge below.
    for (std::size_t k = 0; k < positions.size(); ++k) {
        d->requireReplayable(positions[k], total);
        if (k > 0 && positions[k] <= positions[k - 1])
            outOfStep(d->name, "positions not ascending");
        d->checkUnique(d->codeOf(images[k]), nullptr);
    }

    std::vector<std::uint32_t> merged;
    merged.reserve(total);
    std::size_t next = 0;  // the next record of the old stored order
    std::vector<std::uint32_t> added;
    added.reserve(positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const auto index = static_cast<std::size_t>(positions[k] - 1);
        // Old records fill the gap up to the place of the new one.
        while (merged.size() < index)
            merged.push_back(d->stored[next++]);
        const std::uint32_t id = d->store.allocate();
        std::memcpy(d->record(id), images[k], d->layout.recordSize());
        merged.push_back(id);
        added.push_back(id);
    }
    while (next < d->stored.size())
        merged.push_back(d->stored[next++]);
    d->stored = std::move(merged);
    if (d->indexById.size() < d->store.slotCount())
        d->indexById.resize(d->store.slotCount(), -1);
    d->numberedUpTo = std::min(d->numberedUpTo, static_cast<std::size_t>(positions.front() - 1));
    // Numbered at once, so that observers hearing of the first record already find all of them in
    // place.
    d->renumber();

    for (std::size_t k = 0; k < added.size(); ++k)
        d->announceInserted(added[k], positions[k]);
    // The rebuilt view keeps the cursor on its record.
    refresh();
}

// The positions all refer to the order before the removal, since nothing goes until removeMarked
// runs: 2 and 4 of A, B, C, D, E take out B and D. The same list given to replayInsertAll with
// their images restores them.
void Table::replayRemoveAll(const std::vector<int> &positions)
{
    if (positions.empty())
        return;
    if (d->state != State::Browse)
        outOfStep(d->name, "a record is being edited");
    // Indexed by slot id, not by position, as removeMarked expects.
    std::vector<bool> marked(d->indexById.size(), false);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        d->requireReplayable(positions[k], d->stored.size());
        if (k > 0 && positions[k] <= positions[k - 1])
            outOfStep(d->name, "positions not ascending");
        marked[d->stored[static_cast<std::size_t>(positions[k] - 1)]] = true;
    }
    d->removeMarked(marked);
}

}  // namespace vantrel
