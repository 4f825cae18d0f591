// A new stored order for every record at once: applying a channel list
// sorts tens of thousands of services, which one move at a time would
// shift the whole table for each.
#include <algorithm>

#include "tableimpl.h"

namespace vantrel
{

// Puts records into a new stored order as one change. The three methods build on each other:
// moveRecordsBeside turns a target record into a place for moveRecords, which writes the outcome
// as a full list of old positions for reorderRecords. There order[k] is the old position, from 1,
// of the record that lands at place k + 1, so 3, 1, 2 puts the third record first. A list that is
// not a permutation throws before observers hear of it or the stored order changes.
void Table::reorderRecords(const std::vector<int> &order)
{
    d->postPending();
    const std::size_t count = d->stored.size();
    if (order.size() != count)
        throw TableError("Table '" + d->name + "': a new order of " + std::to_string(order.size())
                         + " places for " + std::to_string(count) + " records");
    std::vector<bool> named(count, false);
    for (const int position : order) {
        if (position < 1 || static_cast<std::size_t>(position) > count || named[static_cast<std::size_t>(position - 1)])
            throw TableError("Table '" + d->name + "': a new order naming position " + std::to_string(position)
                             + " twice or out of range");
        named[static_cast<std::size_t>(position - 1)] = true;
    }

    if (count == 0)
        return;

    TableChange c;
    c.kind = TableChange::Kind::Reordered;
    c.order = order;
    d->aboutToChange(c);
    std::vector<std::uint32_t> stored(count);
    for (std::size_t k = 0; k < count; ++k)
        stored[k] = d->stored[static_cast<std::size_t>(order[k] - 1)];
    d->stored.swap(stored);
    for (std::size_t k = 0; k < count; ++k)
        d->indexById[d->stored[k]] = static_cast<std::int32_t>(k);
    d->numberedUpTo = count;
    d->changed(c);
    refresh();
}

// Treats positions as a set: the block keeps its stored order however the list is arranged, and to
// is the place of its first record afterwards. With 5 records, positions 4, 2 and to = 3 give the
// order 1, 3, 2, 4, 5. Returns false, with no change announced, under a sort, for a bad or
// repeated position, or when nothing would move.
bool Table::moveRecords(const std::vector<int> &positions, int to)
{
    d->postPending();
    const auto count = static_cast<int>(d->stored.size());
    if (d->sorter || positions.empty())
        return false;
    std::vector<bool> inBlock(static_cast<std::size_t>(count), false);
    for (const int position : positions) {
        if (position < 1 || position > count || inBlock[static_cast<std::size_t>(position - 1)])
            return false;
        inBlock[static_cast<std::size_t>(position - 1)] = true;
    }
    const int block = static_cast<int>(positions.size());
    // The positions are distinct and in range by now, so block is at most count and the upper
    // bound is at least 1.
    to = std::clamp(to, 1, count - block + 1);
    std::vector<int> rest;
    std::vector<int> moved;
    rest.reserve(static_cast<std::size_t>(count - block));
    moved.reserve(static_cast<std::size_t>(block));
    for (int position = 1; position <= count; ++position)
        (inBlock[static_cast<std::size_t>(position - 1)] ? moved : rest).push_back(position);
    std::vector<int> order(rest.begin(), rest.begin() + (to - 1));
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), rest.begin() + (to - 1), rest.end());
    bool same = true;
    for (int k = 0; k < count && same; ++k)
        same = order[static_cast<std::size_t>(k)] == k + 1;
    if (same)
        return false;
    reorderRecords(order);
    return true;
}

bool Table::moveRecordsBeside(const std::vector<int> &positions, int target, bool below)
{
    if (target < 1 || target > static_cast<int>(d->stored.size()))
        return false;
    // The target's place once the block is taken out.
    int before = 0;
    for (const int position : positions) {
        if (position == target)
            return false;
        before += position < target ? 1 : 0;
    }
    // Of 5 records, moving 2 and 4 below 5 gives 5 - 2 + 1 = 4, hence 1, 3, 5, 2, 4.
    return moveRecords(positions, target - before + (below ? 1 : 0));
}

}  // namespace vantrel
