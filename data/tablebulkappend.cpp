// Mass appending: many records join the stored order, the code index and
// the view in one pass each, without the per-record post and its cursor
// moves.
#include <cstring>
#include <limits>

#include "tableimpl.h"

namespace vantrel
{

void Table::appendRecords(int count, const std::function<void(int, Editor &)> &fill)
{
    if (!d->isOpen)
        throw TableError("Table '" + d->name + "' is not open");
    if (d->state != State::Browse)
        throw TableError("Table '" + d->name + "': a record is being edited");
    if (count <= 0)
        return;
    if (d->nextCode + count - 1 > std::numeric_limits<std::int32_t>::max())
        throw TableError("Table '" + d->name + "': no Codes left for " + std::to_string(count) + " records");

    // Every record is made in a slot of its own before any joins the table.
    // When a fill fails, the slots made so far are left unused: the store
    // never gives a slot out twice anyway, and the table is as it was.
    const std::size_t size = d->layout.recordSize();
    const bool hasCode = d->layout.slot(0).type == FieldType::AutoInc;
    std::vector<std::uint32_t> ids;
    ids.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const std::uint32_t id = d->store.allocate();
        std::byte *const data = d->record(id);
        std::memset(data, 0, size);
        const auto code = static_cast<std::int32_t>(d->nextCode + k);
        if (hasCode)
            RecordLayout::writeInt(data, d->layout.slot(0).offset, code);
        Editor editor(*this, data);
        fill(k, editor);
        if (hasCode && d->codeOf(data) != code)
            throw TableError("Table '" + d->name + "': a record appended in a pass may not change its Code");
        d->checkUnique(code, nullptr);
        ids.push_back(id);
    }

    const std::size_t first = d->stored.size();
    d->stored.insert(d->stored.end(), ids.begin(), ids.end());
    if (d->indexById.size() < d->store.slotCount())
        d->indexById.resize(d->store.slotCount(), -1);
    d->renumber();

    for (std::size_t index = first; index < d->stored.size(); ++index)
        d->announceInserted(d->stored[index], static_cast<int>(index) + 1);
    // The rebuilt view keeps the cursor on its record.
    refresh();
}

}  // namespace vantrel
