// Stored positions, the view of visible rows, filter, sort and record moves.

#include <algorithm>
#include <utility>

#include "tableimpl.h"

namespace vantrel
{

int Table::Impl::searchIndexOfId(std::uint32_t id)
{
    if (id >= indexById.size())
        return -1;  // also RecordStore::noId: a pending buffer or working copy
    const std::int32_t hint = indexById[id];
    if (hint < 0)
        return -1;  // deleted
    const auto n = static_cast<std::int32_t>(stored.size());
    if (hint < n && stored[static_cast<std::size_t>(hint)] == id)
        return hint;
    // Deleting a run of records shifts the next ones by a few places; a
    // short look around the stale place is cheaper than renumbering a large
    // table for every deletion.
    for (std::int32_t dist = 1; dist <= 64; ++dist) {
        const std::int32_t below = hint - dist;
        if (below >= 0 && below < n && stored[static_cast<std::size_t>(below)] == id) {
            indexById[id] = below;
            return below;
        }
        const std::int32_t above = hint + dist;
        if (above < n && stored[static_cast<std::size_t>(above)] == id) {
            indexById[id] = above;
            return above;
        }
    }
    renumber();
    return indexById[id];
}

void Table::Impl::renumber()
{
    for (std::size_t i = numberedUpTo; i < stored.size(); ++i)
        indexById[stored[i]] = static_cast<std::int32_t>(i);
    numberedUpTo = stored.size();
}

void Table::Impl::moveStored(std::size_t from, std::size_t to)
{
    const auto begin = stored.begin();
    if (from < to)
        std::rotate(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(from + 1),
                    begin + static_cast<std::ptrdiff_t>(to + 1));
    else
        std::rotate(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(from),
                    begin + static_cast<std::ptrdiff_t>(from + 1));
    numberedUpTo = std::min({numberedUpTo, from, to});
}

void Table::Impl::rebuildView()
{
    view.clear();
    view.reserve(stored.size());
    if (filterActive()) {
        // The field tested is one cache line in each record: asking for the
        // lines some records ahead keeps the walk from waiting on each.
        constexpr std::size_t Ahead = 16;
        const std::uint32_t tested = filter.firstOffset();
        const std::size_t count = stored.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + Ahead < count)
                __builtin_prefetch(record(stored[i + Ahead]) + tested);
            std::byte *data = record(stored[i]);
            if (filter.passes(data))
                view.push_back(data);
        }
    } else {
        for (const std::uint32_t id : stored)
            view.push_back(record(id));
    }
    if (sorter)
        sorter->sort(view);
}

void Table::Impl::rebuildAtFirstRow(const TableChange &reset)
{
    rebuildView();
    restartAtFirstRow(reset);
}

void Table::Impl::restartAtFirstRow(const TableChange &reset)
{
    current = nullptr;
    currentRow = -1;
    changed(reset);
    bof = true;
    eof = view.empty();
    moveTo(view.empty() ? -1 : 0, true);
}

int Table::Impl::rowOf(const std::byte *data)
{
    if (data == nullptr)
        return -1;
    // Most questions are about the current record, whose row is known; this
    // also spares a delete loop one renumbering per deletion.
    if (currentRow >= 0 && static_cast<std::size_t>(currentRow) < view.size()
        && view[static_cast<std::size_t>(currentRow)] == data)
        return currentRow;
    const int index = storedIndexOf(data);
    if (index < 0 || !isVisible(data))
        return -1;
    int row = index;
    if (sorter || filterActive()) {
        // A calculated sort key may have changed since the record was
        // placed, so a miss of the search falls back to a scan.
        row = insertRow(data, index, -1);
    }
    const auto size = static_cast<int>(view.size());
    if (row < size && view[static_cast<std::size_t>(row)] == data)
        return row;
    const auto it = std::find(view.begin(), view.end(), data);
    return it == view.end() ? -1 : static_cast<int>(it - view.begin());
}

int Table::Impl::searchRow(const std::byte *data, int storedIndex, int skipRow)
{
    renumber();
    const auto at = [&](int k) {
        return view[static_cast<std::size_t>(skipRow < 0 || k < skipRow ? k : k + 1)];
    };
    const auto indexAt = [&](int k) { return indexById[RecordStore::idOf(at(k))]; };
    const auto before = [&](int k) {
        if (sorter) {
            if (const int c = sorter->compare(at(k), data))
                return c < 0;
        }
        return indexAt(k) < storedIndex;
    };
    int lo = 0;
    int hi = static_cast<int>(view.size()) - (skipRow >= 0 ? 1 : 0);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void Table::Impl::moveInView(std::byte *data, int oldRow, int newRow)
{
    const auto begin = view.begin();
    if (oldRow >= 0 && newRow >= 0) {
        if (oldRow < newRow)
            std::rotate(begin + oldRow, begin + oldRow + 1, begin + newRow + 1);
        else if (newRow < oldRow)
            std::rotate(begin + newRow, begin + oldRow, begin + oldRow + 1);
    } else if (oldRow >= 0) {
        view.erase(begin + oldRow);
    } else if (newRow >= 0) {
        if (static_cast<std::size_t>(newRow) == view.size())
            view.push_back(data);  // an append to stored order
        else
            view.insert(begin + newRow, data);
    }
    if (current == data) {
        // While an insert is pending `current` is only where to return to;
        // its row is looked up again then.
        currentRow = state == State::Insert ? -1 : newRow;
    } else if (currentRow >= 0) {
        if (oldRow >= 0 && oldRow < currentRow)
            --currentRow;
        if (newRow >= 0 && newRow <= currentRow)
            ++currentRow;
    }
}

// --- positions and lookups by key ---

int Table::rowOf(RecordView record) const
{
    if (record.table() != this || d->postedIndexOf(record.data()) < 0)
        return -1;
    return d->rowOf(record.data());
}

int Table::positionOf(RecordView record) const
{
    if (record.table() != this)
        return 0;
    return d->postedIndexOf(record.data()) + 1;
}

RecordView Table::findByCode(std::int32_t code) const
{
    const std::byte *found = nullptr;
    int foundIndex = 0;
    d->codes.forEach(code, [&](std::uint32_t id) {
        const std::byte *data = d->record(id);
        const int index = d->storedIndexOf(data);
        if (found == nullptr || index < foundIndex) {
            found = data;
            foundIndex = index;
        }
        return true;
    });
    return found != nullptr ? RecordView(this, found) : RecordView();
}

RecordView Table::atPosition(int position) const
{
    if (position < 1 || position > static_cast<int>(d->stored.size()))
        return {};
    return RecordView(this, d->record(d->stored[static_cast<std::size_t>(position - 1)]));
}

// --- filter, sort, refresh ---

void Table::setFilter(std::string_view text)
{
    TableFilter parsed = TableFilter::parse(text, d->defs, d->layout);
    parsed.setNarrowing(d->filter.narrowing());
    if (!d->options.filtered) {
        d->filterText = std::string(text);
        d->filter = std::move(parsed);
        return;
    }
    d->postPending();
    TableChange c;
    c.kind = TableChange::Kind::Reset;
    d->aboutToChange(c);
    // The same filter again passes the same records, and without a sort the
    // view kept in step with every change is what a rebuild would give; with
    // a sort it is rebuilt, as calculated keys may have changed meanwhile.
    const bool sameRows = !d->sorter && text == d->filterText;
    d->filterText = std::string(text);
    d->filter = std::move(parsed);
    if (sameRows)
        d->restartAtFirstRow(c);
    else
        d->rebuildAtFirstRow(c);
}

const std::string &Table::filter() const
{
    return d->filterText;
}

void Table::setNarrowing(std::function<bool(const RecordView &)> keep)
{
    std::function<bool(const std::byte *)> test;
    if (keep)
        test = [this, keep = std::move(keep)](const std::byte *data) { return keep(RecordView(this, data)); };
    d->pausedNarrowing = nullptr;
    narrowWith(std::move(test));
}

void Table::pauseNarrowing()
{
    if (!d->filter.narrowing())
        return;
    d->pausedNarrowing = d->filter.narrowing();
    narrowWith(nullptr);
}

void Table::resumeNarrowing()
{
    if (d->pausedNarrowing)
        narrowWith(std::exchange(d->pausedNarrowing, nullptr));
}

void Table::narrowWith(std::function<bool(const std::byte *)> test)
{
    if (!d->options.filtered) {
        d->filter.setNarrowing(std::move(test));
        return;
    }
    d->postPending();
    const std::byte *const wasCurrent = d->current;
    TableChange c;
    c.kind = TableChange::Kind::Reset;
    d->aboutToChange(c);
    d->filter.setNarrowing(std::move(test));
    d->rebuildAtFirstRow(c);
    // Narrowing and widening a search keep the user's place where they can.
    if (wasCurrent != nullptr && d->isVisible(wasCurrent)) {
        const int row = d->rowOf(wasCurrent);
        if (row >= 0)
            setCurrentRow(row);
    }
}

int Table::recordCountWithoutNarrowing() const
{
    if (!d->filter.narrowing() || !d->options.filtered)
        return recordCount();
    int count = 0;
    for (const std::uint32_t id : d->stored)
        count += d->filter.passesTerms(d->record(id)) ? 1 : 0;
    return count;
}

bool Table::isNarrowed() const
{
    return static_cast<bool>(d->filter.narrowing());
}

void Table::setSort(std::string_view fieldList, bool descending)
{
    std::vector<int> fields;
    std::string canonical;
    while (!fieldList.empty()) {
        const std::size_t semicolon = fieldList.find(';');
        std::string_view item = fieldList.substr(0, semicolon);
        fieldList
            = semicolon == std::string_view::npos ? std::string_view() : fieldList.substr(semicolon + 1);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (item.empty())
            continue;
        const int field = fieldIndex(item);
        if (field < 0)
            throw TableError("Sort: unknown field '" + std::string(item) + "'");
        fields.push_back(field);
        canonical += (canonical.empty() ? "" : ";") + d->defs[static_cast<std::size_t>(field)].name;
    }

    d->postPending();
    TableChange c;
    c.kind = TableChange::Kind::Reset;
    d->aboutToChange(c);
    // A list that starts like the one in force (a column added to it, the
    // same list again, the direction turned) finds the rows already in order
    // on those first fields, and only the rows equal on them need ordering:
    // much less work than a full sort of a large table.
    const bool wasSorted = d->sorter.has_value();
    std::size_t shared = 0;
    bool turned = false;
    if (wasSorted) {
        const std::vector<int> &before = d->sorter->fields();
        while (shared < before.size() && shared < fields.size() && before[shared] == fields[shared])
            ++shared;
        turned = d->sorter->descending() != descending;
    }
    d->sortText = canonical;
    d->descending = descending;
    if (fields.empty())
        d->sorter.reset();
    else
        d->sorter.emplace(*this, d->layout, std::move(fields), descending);
    if (!wasSorted && d->sorter) {
        // Unsorted, the rows are the stored order of the records passing
        // the filter, kept so through every change: what a sort starts from.
        d->sorter->sort(d->view);
        d->restartAtFirstRow(c);
        return;
    }
    if (shared > 0) {
        if (turned)
            std::reverse(d->view.begin(), d->view.end());
        d->renumber();
        const auto storedIndex = [this](const std::byte *data) {
            return d->indexById[RecordStore::idOf(data)];
        };
        if (d->sorter->refine(d->view, shared, storedIndex)) {
            d->restartAtFirstRow(c);
            return;
        }
    }
    d->rebuildAtFirstRow(c);
}

const std::string &Table::sortFields() const
{
    return d->sortText;
}

bool Table::sortDescending() const
{
    return d->descending;
}

bool Table::isSorted() const
{
    return d->sorter.has_value();
}

void Table::refresh()
{
    d->postPending();
    std::byte *const keep = d->current;
    TableChange c;
    c.kind = TableChange::Kind::Reset;
    d->aboutToChange(c);
    d->rebuildView();
    const int row = d->rowOf(keep);
    if (row < 0) {
        d->current = nullptr;
        d->currentRow = -1;
    } else {
        d->currentRow = row;
    }
    d->changed(c);
    if (row < 0) {
        d->bof = true;
        d->eof = d->view.empty();
        d->moveTo(d->view.empty() ? -1 : 0, false);
    }
}

// --- moving records in the stored order ---

bool Table::moveRecord(int from, int to)
{
    d->postPending();
    const auto count = static_cast<int>(d->stored.size());
    if (d->sorter || from < 1 || to < 1 || from > count || to > count || from == to)
        return false;
    const auto f = static_cast<std::size_t>(from - 1);
    const auto t = static_cast<std::size_t>(to - 1);
    const std::uint32_t id = d->stored[f];
    std::byte *const data = d->record(id);

    int oldRow = -1;
    int newRow = -1;
    if (!d->filterActive()) {
        oldRow = from - 1;
        newRow = to - 1;
    } else if (d->filter.passes(data)) {
        d->renumber();
        oldRow = d->rowOf(data);
        // The record lands before the one now at `to` when moving up and
        // after it when moving down; its row counts the visible records
        // that end up in front of it.
        const auto isBefore = [&](const std::byte *other) {
            const auto index = static_cast<std::size_t>(d->indexById[RecordStore::idOf(other)]);
            return t < f ? index < t : index <= t;
        };
        newRow = static_cast<int>(std::partition_point(d->view.begin(), d->view.end(), isBefore)
                                  - d->view.begin());
        if (t > f)
            --newRow;  // the record itself was counted among those before
    }

    TableChange c;
    c.kind = TableChange::Kind::Moved;
    c.code = d->codeOf(data);
    c.oldPosition = from;
    c.newPosition = to;
    c.oldRow = oldRow;
    c.newRow = newRow;
    d->aboutToChange(c);
    d->moveStored(f, t);
    d->indexById[id] = static_cast<std::int32_t>(t);
    if (oldRow >= 0)
        d->placeInView(data, oldRow, newRow);
    d->changed(c);
    return true;
}

}  // namespace vantrel
