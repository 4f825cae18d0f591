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

    // Every record is made first, so that a fill that fails leaves the
    // table untouched.
    const std::size_t size = d->layout.recordSize();
    const bool hasCode = d->layout.slot(0).type == FieldType::AutoInc;
    std::vector<std::byte> images(static_cast<std::size_t>(count) * size, std::byte{0});
    for (int k = 0; k < count; ++k) {
        std::byte *const image = images.data() + static_cast<std::size_t>(k) * size;
        const auto code = static_cast<std::int32_t>(d->nextCode + k);
        if (hasCode)
            RecordLayout::writeInt(image, d->layout.slot(0).offset, code);
        Editor editor(*this, image);
        fill(k, editor);
        if (hasCode && d->codeOf(image) != code)
            throw TableError("Table '" + d->name + "': a record appended in a pass may not change its Code");
        d->checkUnique(code, nullptr);
    }

    const std::size_t first = d->stored.size();
    d->stored.reserve(first + static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const std::uint32_t id = d->store.allocate();
        std::memcpy(d->record(id), images.data() + static_cast<std::size_t>(k) * size, size);
        d->stored.push_back(id);
    }
    if (d->indexById.size() < d->store.slotCount())
        d->indexById.resize(d->store.slotCount(), -1);
    d->renumber();

    TableChange c;
    c.kind = TableChange::Kind::Inserted;
    for (std::size_t index = first; index < d->stored.size(); ++index) {
        const std::uint32_t id = d->stored[index];
        c.code = d->codeOf(d->record(id));
        c.newPosition = static_cast<int>(index) + 1;
        d->codes.insert(c.code, id);
        d->raiseCounter(c.code);
        d->aboutToChange(c);
        d->changed(c);
    }
    // The rebuilt view keeps the cursor on its record.
    refresh();
}

}  // namespace vantrel
