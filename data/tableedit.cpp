// The dataset state machine: append, edit, post, cancel, remove, the field
// setters and in-place modification of posted records.

#include <algorithm>
#include <limits>
#include <optional>

#include "fieldvalue.h"
#include "tableimpl.h"

namespace vantrel
{

namespace
{

const char *const notEditing = "Dataset not in edit or insert mode";

}  // namespace

void Table::Impl::raiseCounter(std::int32_t code)
{
    nextCode = std::max<std::int64_t>(nextCode, std::int64_t{code} + 1);
}

void Table::Impl::announceInserted(std::uint32_t id, int position)
{
    TableChange c;
    c.kind = TableChange::Kind::Inserted;
    c.code = codeOf(record(id));
    c.newPosition = position;
    codes.insert(c.code, id);
    raiseCounter(c.code);
    aboutToChange(c);
    changed(c);
}

void Table::Impl::throwKeyViolation()
{
    throw TableError("Key violation");
}

void Table::Impl::checkWritable(int field) const
{
    if (!layout.isValidField(field))
        throw TableError("Table '" + name + "' has no field number " + std::to_string(field));
    const FieldSlot &slot = layout.slot(field);
    if (slot.kind == FieldKind::Lookup)
        throw TableError("Field '" + defs[static_cast<std::size_t>(field)].name
                         + "' is a lookup field and cannot be modified");
    if (slot.kind == FieldKind::Calculated)
        throw TableError("Field '" + defs[static_cast<std::size_t>(field)].name
                         + "' is a calculated field and cannot be modified");
}

void Table::Impl::writeValue(std::byte *data, int field, const Value &value) const
{
    const FieldSlot &slot = layout.slot(field);
    const Value v = convertValue(value, slot.type, defs[static_cast<std::size_t>(field)].name);
    switch (slot.type) {
    case FieldType::Float:
        RecordLayout::writeFloat(data, slot.offset, std::get<double>(v));
        break;
    case FieldType::Boolean:
        RecordLayout::writeBool(data, slot.offset, std::get<bool>(v));
        break;
    case FieldType::Text:
        RecordLayout::writeText(data, slot, std::get<std::string>(v));
        break;
    default:
        RecordLayout::writeInt(data, slot.offset, std::get<std::int32_t>(v));
        break;
    }
}

int Table::Impl::commitChange(std::byte *target, const std::byte *newImage)
{
    const std::int32_t oldCode = codeOf(target);
    const std::int32_t newCode = codeOf(newImage);
    if (newCode != oldCode)
        checkUnique(newCode, target);
    const int index = storedIndexOf(target);
    // Without a sort or a filter in force the view is the stored order.
    const int oldRow = sorter || filterActive() ? rowOf(target) : index;
    int newRow = -1;
    if (isVisible(newImage)) {
        if (!sorter && (oldRow >= 0 || !filterActive()))
            newRow = filterActive() ? oldRow : index;  // stored order keeps its place
        else
            newRow = insertRow(newImage, index, oldRow);
    }

    TableChange c;
    c.kind = TableChange::Kind::Updated;
    c.code = newCode;
    c.oldPosition = c.newPosition = index + 1;
    c.oldRow = oldRow;
    c.newRow = newRow;
    if (observed()) {
        // The image goes into the buffer of the last change, whose
        // observers are done with it.
        c.before = std::move(spareImage);
        c.before.assign(target, target + layout.recordSize());
    }
    aboutToChange(c);
    std::memcpy(target, newImage, layout.recordSize());
    if (newCode != oldCode) {
        const std::uint32_t id = RecordStore::idOf(target);
        codes.erase(oldCode, id);
        codes.insert(newCode, id);
    }
    raiseCounter(newCode);
    if (newRow != oldRow)
        placeInView(target, oldRow, newRow);
    changed(c);
    spareImage = std::move(c.before);

    // A record that an edit hides leaves the cursor on its row, which now
    // holds the next record. While an edit of it is still pending it stays
    // current until that edit ends.
    if (newRow < 0 && current == target && state == State::Browse) {
        current = nullptr;
        settleAt(oldRow);
    } else if (current == nullptr && state == State::Browse && !view.empty()) {
        settleAt(newRow);  // the first record to show up in an empty view
    }
    return newRow;
}

// --- append, edit, post, cancel ---

void Table::append()
{
    if (!d->isOpen)
        throw TableError("Table '" + d->name + "' is not open");
    d->postPending();
    d->pending.clear();
    const std::int32_t code = static_cast<std::int32_t>(
        std::min<std::int64_t>(d->nextCode, std::numeric_limits<std::int32_t>::max()));
    if (d->layout.slot(0).type == FieldType::AutoInc)
        RecordLayout::writeInt(d->pending.data(), d->layout.slot(0).offset, code);

    TableChange c;
    c.kind = TableChange::Kind::CurrentChanged;
    c.code = d->codeOf(d->pending.data());
    c.oldRow = d->currentRow;
    c.newRow = -1;
    d->aboutToChange(c);
    d->state = State::Insert;
    // `current` keeps the record to come back to after a cancel; the row is
    // looked up again then, as the view may change meanwhile.
    d->currentRow = -1;
    d->changed(c);

    if (afterInsert)
        afterInsert(*this);
    if (d->state == State::Insert && afterScroll)
        afterScroll(*this);
}

void Table::edit()
{
    if (d->state != State::Browse)
        return;
    if (d->current == nullptr)
        throw TableError("Table '" + d->name + "' has no current record to edit");
    d->pending.copyFrom(d->current);
    d->state = State::Edit;
}

void Table::Impl::restoreCursor()
{
    const int row = rowOf(current);
    if (row >= 0) {
        bof = eof = false;
        moveTo(row, true);
        return;
    }
    current = nullptr;
    currentRow = -1;
    settleAt(0);
}

void Table::post()
{
    d->postRecord();
}

std::byte *Table::Impl::postRecord()
{
    if (state == State::Browse)
        return nullptr;
    if (self.beforePost)
        self.beforePost(self);
    if (state == State::Browse)
        return nullptr;  // the rule already posted or cancelled

    const std::byte *image = pending.data();
    const std::int32_t code = codeOf(image);

    if (state == State::Edit) {
        std::byte *const target = current;
        state = State::Browse;
        try {
            commitUpdate(target, image);
        } catch (...) {
            state = State::Edit;  // a key violation leaves the edit pending
            throw;
        }
        return firePosted(target);
    }

    checkUnique(code, nullptr);
    const std::uint32_t id = store.allocate();
    std::byte *const data = record(id);
    std::memcpy(data, image, layout.recordSize());
    while (indexById.size() <= id)
        indexById.push_back(-1);
    const auto index = static_cast<int>(stored.size());
    const int newRow = isVisible(data) ? insertRow(data, index, -1) : -1;

    TableChange c;
    c.kind = TableChange::Kind::Inserted;
    c.code = code;
    c.newPosition = index + 1;
    c.newRow = newRow;
    aboutToChange(c);
    state = State::Browse;
    stored.push_back(id);
    indexById[id] = index;
    if (numberedUpTo == static_cast<std::size_t>(index))
        numberedUpTo = stored.size();
    codes.insert(code, id);
    raiseCounter(code);
    if (newRow >= 0)
        placeInView(data, -1, newRow);
    changed(c);

    if (newRow >= 0) {
        bof = eof = false;
        moveTo(newRow, false);
    } else {
        restoreCursor();
    }
    return firePosted(data);
}

std::byte *Table::Impl::firePosted(std::byte *data)
{
    // Fired last, so the rule sees the table settled; an afterScroll rule
    // run on the way may have deleted the record already, and so may this one.
    if (storedIndexOf(data) < 0)
        return nullptr;
    if (!self.afterPost)
        return data;
    self.afterPost(self, RecordView(&self, data));
    return storedIndexOf(data) >= 0 ? data : nullptr;
}

RecordView Table::postAppended()
{
    std::byte *const posted = d->postRecord();
    return posted != nullptr ? RecordView(this, posted) : RecordView();
}

void Table::cancel()
{
    if (d->state == State::Browse)
        return;
    const bool wasInsert = d->state == State::Insert;
    d->state = State::Browse;
    if (wasInsert) {
        d->restoreCursor();
    } else if (d->currentRow < 0) {
        // A modification hid the record while its edit was pending.
        d->restoreCursor();
    }
}

void Table::remove()
{
    if (d->state == State::Insert) {
        cancel();  // the pending record is all there is to delete
        return;
    }
    if (d->state == State::Edit)
        cancel();
    if (d->current == nullptr)
        throw TableError("Table '" + d->name + "' has no current record to delete");

    // Kept as a pointer, not a row: the rule may move the cursor, sort or
    // filter this table, or edit the record itself.
    std::byte *const victim = d->current;
    if (beforeDelete)
        beforeDelete(*this);
    d->postPending();
    const int index = d->storedIndexOf(victim);
    if (index < 0)
        return;  // the rule deleted it already

    const std::uint32_t id = RecordStore::idOf(victim);
    const int oldRow = d->rowOf(victim);
    TableChange c;
    c.kind = TableChange::Kind::Removed;
    c.code = d->codeOf(victim);
    c.oldPosition = index + 1;
    c.oldRow = oldRow;
    if (d->observed())
        c.before = d->imageOf(victim);
    d->aboutToChange(c);
    d->stored.erase(d->stored.begin() + index);
    d->indexById[id] = -1;
    d->numberedUpTo = std::min(d->numberedUpTo, static_cast<std::size_t>(index));
    d->codes.erase(c.code, id);
    if (oldRow >= 0)
        d->placeInView(victim, oldRow, -1);
    const int row = oldRow >= 0 ? oldRow : d->currentRow;
    d->changed(c);

    d->current = nullptr;
    d->currentRow = -1;
    d->settleAt(row);
}

// --- field setters ---

void Table::Impl::storeSlowInt(std::byte *data, int field, std::int32_t v) const
{
    checkWritable(field);
    writeValue(data, field, v);
}

void Table::Impl::storeSlowBool(std::byte *data, int field, bool v) const
{
    checkWritable(field);
    writeValue(data, field, v);
}

void Table::Impl::storeSlowFloat(std::byte *data, int field, double v) const
{
    checkWritable(field);
    writeValue(data, field, v);
}

void Table::Impl::storeSlowText(std::byte *data, int field, std::string_view v) const
{
    checkWritable(field);
    writeValue(data, field, std::string(v));
}

void Table::setIntConverted(int field, std::int32_t v)
{
    if (d->state == State::Browse)
        throw TableError(notEditing);
    d->storeInt(d->pending.data(), field, v);
    fieldChanged(field);
}

void Table::setFloatConverted(int field, double v)
{
    if (d->state == State::Browse)
        throw TableError(notEditing);
    d->storeFloat(d->pending.data(), field, v);
    fieldChanged(field);
}

void Table::setBoolConverted(int field, bool v)
{
    if (d->state == State::Browse)
        throw TableError(notEditing);
    d->storeBool(d->pending.data(), field, v);
    fieldChanged(field);
}

void Table::setTextConverted(int field, std::string_view v)
{
    if (d->state == State::Browse)
        throw TableError(notEditing);
    d->storeText(d->pending.data(), field, v);
    fieldChanged(field);
}

void Table::setValue(int field, const Value &v)
{
    if (d->state == State::Browse)
        throw TableError(notEditing);
    d->checkWritable(field);
    d->writeValue(d->pending.data(), field, v);
    if (onFieldChange)
        onFieldChange(*this, field);
}

// --- modification of posted records ---

template <typename Edit>
void Table::Impl::modifyPosted(std::byte *target, Edit &&edit)
{
    if (modifying) {
        // A modification nested in another one of this table brings its own
        // working images.
        RecordBuffer original(layout.recordSize());
        RecordBuffer copy(layout.recordSize());
        modifyWith(target, edit, original, copy);
        return;
    }
    modifying = true;
    struct Done
    {
        bool &modifying;
        ~Done() { modifying = false; }
    } done{modifying};
    modifyWith(target, edit, modifyOriginal, modifyCopy);
}

template <typename Edit>
void Table::Impl::modifyWith(std::byte *target, Edit &edit, RecordBuffer &original, RecordBuffer &copy)
{
    original.copyFrom(target);
    copy.copyFrom(target);
    Editor editor(self, copy.data());
    if (!edit(editor))
        return;
    if (storedIndexOf(target) < 0)
        return;  // the function deleted the record itself

    commitUpdate(target, copy.data());

    // A pending edit of the same record would otherwise undo the change on
    // its post; only the fields the function changed are carried over.
    if (state == State::Edit && current == target) {
        for (int field = 0; field < layout.fieldCount(); ++field) {
            const FieldSlot &slot = layout.slot(field);
            if (slot.kind != FieldKind::Data)
                continue;
            if (std::memcmp(original.data() + slot.offset, copy.data() + slot.offset, slot.size) != 0)
                std::memcpy(pending.data() + slot.offset, copy.data() + slot.offset, slot.size);
        }
    }
}

void Table::modifyRecord(RecordView record, const std::function<void(Editor &)> &edit)
{
    const std::uint32_t id = record.table() == this ? d->store.find(record.data()) : RecordStore::noId;
    if (d->indexOfId(id) < 0)
        throw TableError("Table '" + d->name + "': only a posted record of this table can be modified");
    d->modifyPosted(d->record(id), [&edit](Editor &editor) {
        edit(editor);
        return true;
    });
}

void Table::modifyRows(const std::function<bool(Editor &)> &edit)
{
    // The rows as they are now: a change may move a record in a sorted view.
    const std::vector<std::byte *> rows = d->view;
    for (std::byte *const target : rows) {
        // Only records this table handed out are in the list, so the slot
        // header can be read; an earlier edit may have deleted the record.
        if (d->storedIndexOf(target) >= 0)
            d->modifyPosted(target, edit);
    }
}

void Table::Editor::convertInt(Table &table, std::byte *data, int field, std::int32_t v)
{
    table.d->storeSlowInt(data, field, v);
}

void Table::Editor::convertFloat(Table &table, std::byte *data, int field, double v)
{
    table.d->storeSlowFloat(data, field, v);
}

void Table::Editor::convertBool(Table &table, std::byte *data, int field, bool v)
{
    table.d->storeSlowBool(data, field, v);
}

void Table::Editor::convertText(Table &table, std::byte *data, int field, std::string_view v)
{
    table.d->storeSlowText(data, field, v);
}

}  // namespace vantrel
