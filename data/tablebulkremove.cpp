// Mass deletion: many records leave the stored order, the view and the code
// index in one pass each, instead of one shift of the whole table per record.
#include "tableimpl.h"

namespace vantrel
{

int Table::removeRecords(const std::function<bool(const RecordView &)> &which)
{
    if (d->state != State::Browse)
        cancel();
    std::vector<bool> marked(d->indexById.size(), false);
    for (const std::uint32_t id : d->stored) {
        if (which(RecordView(this, d->record(id))))
            marked[id] = true;
    }
    return d->removeMarked(marked);
}

int Table::removeViewRecords()
{
    if (d->state != State::Browse)
        cancel();
    std::vector<bool> marked(d->indexById.size(), false);
    for (const std::byte *data : d->view)
        marked[RecordStore::idOf(data)] = true;
    return d->removeMarked(marked);
}

int Table::Impl::removeMarked(const std::vector<bool> &marked)
{
    const auto isMarked = [&marked](std::uint32_t id) { return id < marked.size() && marked[id]; };

    // The stored order, with the place each victim had when the ones before
    // it were already gone: what one-by-one deletions would have reported.
    struct Victim
    {
        std::uint32_t id;
        int position;
    };
    std::vector<Victim> victims;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::uint32_t id = stored[i];
        if (isMarked(id)) {
            victims.push_back({id, static_cast<int>(kept) + 1});
            continue;
        }
        stored[kept++] = id;
    }
    if (victims.empty())
        return 0;
    stored.resize(kept);
    numberedUpTo = std::min(numberedUpTo, static_cast<std::size_t>(victims.front().position - 1));

    // The view keeps its order; the current record, when it goes, hands the
    // cursor to the record that moves up to its row.
    const bool currentGoes = current != nullptr && isMarked(RecordStore::idOf(current));
    int landing = -1;
    std::size_t visible = 0;
    for (std::size_t row = 0; row < view.size(); ++row) {
        std::byte *const data = view[row];
        if (static_cast<int>(row) == currentRow)
            landing = static_cast<int>(visible);
        if (!isMarked(RecordStore::idOf(data)))
            view[visible++] = data;
    }
    view.resize(visible);
    if (currentGoes) {
        current = nullptr;
        currentRow = -1;
    } else if (current != nullptr) {
        currentRow = landing;
    }

    // One change reused for every victim: its image buffer is allocated once.
    TableChange c;
    c.kind = TableChange::Kind::Removed;
    for (const Victim &v : victims) {
        std::byte *const data = record(v.id);
        c.code = codeOf(data);
        c.oldPosition = v.position;
        if (followed())
            c.before.assign(data, data + layout.recordSize());
        indexById[v.id] = -1;
        codes.erase(c.code, v.id);
        aboutToChange(c);
        changed(c);
    }
    TableChange reset;
    reset.kind = TableChange::Kind::Reset;
    aboutToChange(reset);
    changed(reset);
    if (currentGoes)
        settleAt(landing);
    return static_cast<int>(victims.size());
}

}  // namespace vantrel
