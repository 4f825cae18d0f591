/*
 * Runs the table's cursor, its field reads by number, its open and close steps, and its rounds of
 * observer calls. Public methods work on shared state in Impl: a cursor call first posts a pending
 * record, then sets the begin and end flags, then hands the target row to moveTo, which updates
 * the current record and fires notifications and afterScroll. Reads take the pending buffer while
 * a record is inserted or edited, and the current posted record otherwise. Suspending controls
 * detaches observers, and a flag collects what they miss until the last resume sends one Reset.
 */
#include "table.h"

#include <algorithm>

#include "tableimpl.h"

namespace vantrel
{

// Members are initialized in the order Impl declares them, not in the order written here. defs
// must therefore be declared before layout, which reads it, and layout before the members sized by
// recordSize(). lookups gets one link per field.
Table::Impl::Impl(Table &owner, std::string tableName, std::vector<FieldDef> fieldDefs,
                  TableOptions tableOptions)
    : self(owner)
    , name(std::move(tableName))
    , defs(std::move(fieldDefs))
    , options(std::move(tableOptions))
    , layout(defs)
    , store(layout.recordSize())
    , lookups(defs.size())
    , pending(layout.recordSize())
    , modifyOriginal(layout.recordSize())
    , modifyCopy(layout.recordSize())
{
}

void Table::Impl::tellAboutToChange(const TableChange &change)
{
    // Counts nested rounds, because an observer may change the table and start another round from
    // inside its call. Entries may be compacted only when the outermost round ends, or an outer
    // loop's index would point at a different observer.
    ++notifying;
    // Observers may add or remove observers from inside the call; indexes
    // stay valid because removal only blanks entries while notifying.
    for (std::size_t i = 0; i < observers.size(); ++i) {
        if (TableObserver *o = observers[i])
            o->tableAboutToChange(self, change);
    }
    if (--notifying == 0 && observerBlanked)
        dropBlankedObservers();
}

void Table::Impl::tellChanged(const TableChange &change)
{
    ++notifying;
    // The size is read again on each pass, so an observer added during the round is still reached
    // by it.
    for (std::size_t i = 0; i < observers.size(); ++i) {
        if (TableObserver *o = observers[i])
            o->tableChanged(self, change);
    }
    if (--notifying == 0 && observerBlanked)
        dropBlankedObservers();
}

void Table::Impl::detached()
{
    ++notifying;
    for (std::size_t i = 0; i < observers.size(); ++i) {
        if (TableObserver *o = observers[i])
            o->tableDetached(self);
    }
    if (--notifying == 0 && observerBlanked)
        dropBlankedObservers();
}

void Table::Impl::dropBlankedObservers()
{
    std::erase(observers, nullptr);
    observerBlanked = false;
}

// Call this before the cursor fields are overwritten, as oldRow is read from them. With newRow -1
// the change carries Code -1, meaning no record.
TableChange Table::Impl::currentChange(int newRow) const
{
    TableChange c;
    c.kind = TableChange::Kind::CurrentChanged;
    c.oldRow = currentRow;
    c.newRow = newRow;
    c.code = newRow >= 0 ? codeOf(view[static_cast<std::size_t>(newRow)]) : -1;
    return c;
}

// Takes -1 for no record or a valid view row; the row is not checked here, so callers clamp or
// test it first.
void Table::Impl::moveTo(int row, bool forceScroll)
{
    std::byte *target = row >= 0 ? view[static_cast<std::size_t>(row)] : nullptr;
    // Record and row are compared separately, because a rebuilt view can put the same record at
    // another row. If it shifts from row 3 to row 2, the change is reported with oldRow 3 and
    // newRow 2, but afterScroll stays quiet unless forced.
    const bool otherRecord = target != current;
    if (otherRecord || row != currentRow) {
        if (observed()) {
            const TableChange c = currentChange(row);
            aboutToChange(c);
            current = target;
            currentRow = row;
            changed(c);
        } else {
            current = target;
            currentRow = row;
            if (disableCount > 0)
                changedWhileDisabled = true;
        }
    }
    // No afterScroll without a record: the rules read fields of the current
    // record, and an empty view has none.
    if (target != nullptr && (otherRecord || forceScroll) && self.afterScroll)
        self.afterScroll(self);
}

void Table::Impl::settleAt(int row)
{
    // Both flags are true on an empty view and both false otherwise, even when the cursor lands on
    // the first or last row.
    bof = eof = view.empty();
    if (view.empty()) {
        moveTo(-1, false);
        return;
    }
    // Clamping lets a caller pass the row a deleted record had. After deleting row 4 of 5, four
    // rows are left and row 4 becomes 3, the new last row.
    moveTo(std::clamp(row, 0, static_cast<int>(view.size()) - 1), false);
}

void Table::Impl::postPending()
{
    // Callers run this before touching flags or cursor, so if post() throws, their own move has
    // not begun.
    if (state != State::Browse)
        self.post();
}

// --- construction and schema ---

Table::Table(std::string name, std::vector<FieldDef> fields, TableOptions options)
    : d(std::make_unique<Impl>(*this, std::move(name), std::move(fields), std::move(options)))
    , m_state(&d->state)
    , m_pending(d->pending.data())
    , m_slots(d->layout.fieldSlots())
    , m_fieldCount(d->layout.fieldCount())
{
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Table::~Table() = default;

const std::string &Table::name() const
{
    return d->name;
}

const TableOptions &Table::options() const
{
    return d->options;
}

int Table::fieldCount() const
{
    return d->layout.fieldCount();
}

const FieldDef &Table::fieldDef(int field) const
{
    if (!d->layout.isValidField(field))
        throw TableError("Table '" + d->name + "' has no field number " + std::to_string(field));
    return d->defs[static_cast<std::size_t>(field)];
}

int Table::fieldIndex(std::string_view name) const
{
    // Names are compared without regard to case, and the first match wins if two fields share a
    // name.
    for (std::size_t i = 0; i < d->defs.size(); ++i) {
        if (equalsNoCase(d->defs[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

int Table::fieldByName(std::string_view name) const
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw TableError("Table '" + d->name + "' has no field '" + std::string(name) + "'");
    return field;
}

FieldDef &Table::mutableFieldDef(int field)
{
    fieldDef(field);  // range check
    // The caller may retarget any lookup; links are resolved again on use.
    for (LookupLink &link : d->lookups)
        link = LookupLink{};
    return d->defs[static_cast<std::size_t>(field)];
}

std::size_t Table::recordSize() const
{
    return d->layout.recordSize();
}

std::size_t Table::fieldOffset(int field) const
{
    // fieldDef() throws on a bad number first, so the index used in the message below is valid.
    if (fieldDef(field).kind != FieldKind::Data)
        throw TableError("Field '" + d->defs[static_cast<std::size_t>(field)].name
                         + "' is not stored in the record");
    return d->layout.slot(field).offset;
}

namespace
{

const FieldSlot &typedSlot(const Table &table, const RecordLayout &layout, int field, DirectWrite kind,
                           const char *typeName)
{
    const FieldDef &def = table.fieldDef(field);  // range check
    const FieldSlot &slot = layout.slot(field);
    if (slot.direct != kind)
        throw TableError("Field '" + def.name + "' of table '" + table.name() + "' is not a " + typeName
                         + " data field");
    return slot;
}

}  // namespace

Table::IntField Table::intField(int field) const
{
    return IntField(this, typedSlot(*this, d->layout, field, DirectWrite::Int, "integer"));
}

Table::BoolField Table::boolField(int field) const
{
    return BoolField(this, typedSlot(*this, d->layout, field, DirectWrite::Bool, "boolean"));
}

Table::TextField Table::textField(int field) const
{
    return TextField(this, typedSlot(*this, d->layout, field, DirectWrite::Text, "text"));
}

// --- open and close ---

void Table::close()
{
    TableChange c;
    c.kind = TableChange::Kind::Reset;
    d->aboutToChange(c);
    // A pending record is dropped here without being posted and without any rule firing.
    d->state = State::Browse;
    d->stored.clear();
    d->indexById.clear();
    d->numberedUpTo = 0;
    d->view.clear();
    d->codes.clear();
    d->store.clear();
    // The cursor holds a raw record pointer, so it is reset along with the store and the view.
    d->current = nullptr;
    d->currentRow = -1;
    d->bof = d->eof = true;
    d->isOpen = false;
    d->changed(c);
}

void Table::open()
{
    // Opening an open table does nothing; in particular the Code counter does not restart.
    if (d->isOpen)
        return;
    TableChange c;
    c.kind = TableChange::Kind::Reset;
    d->aboutToChange(c);
    d->isOpen = true;
    d->nextCode = 0;
    d->changed(c);
}

bool Table::isOpen() const
{
    return d->isOpen;
}

Table::State Table::state() const
{
    return d->state;
}

// --- cursor ---

void Table::first()
{
    d->postPending();
    // The flags are set before moveTo, because afterScroll runs inside it and may read them.
    d->bof = true;
    d->eof = d->view.empty();
    d->moveTo(d->view.empty() ? -1 : 0, true);
}

void Table::last()
{
    d->postPending();
    d->eof = true;
    d->bof = d->view.empty();
    // An empty view gives 0 - 1 = -1, which moveTo takes as no record.
    d->moveTo(static_cast<int>(d->view.size()) - 1, true);
}

void Table::next()
{
    d->postPending();
    if (d->view.empty()) {
        d->settleAt(0);
        return;
    }
    if (d->eof)
        return;
    d->bof = false;
    if (d->currentRow + 1 < static_cast<int>(d->view.size())) {
        d->moveTo(d->currentRow + 1, false);
    } else {
        // Stepping past the end sets the flag but keeps the last record current. With three rows,
        // next() from row 2 stays on row 2 with eof set, and prior() then goes to row 1.
        d->eof = true;
    }
}

void Table::prior()
{
    d->postPending();
    if (d->view.empty()) {
        d->settleAt(0);
        return;
    }
    if (d->bof)
        return;
    d->eof = false;
    if (d->currentRow > 0) {
        d->moveTo(d->currentRow - 1, false);
    } else {
        d->bof = true;
    }
}

bool Table::eof() const
{
    return d->eof;
}

bool Table::bof() const
{
    return d->bof;
}

bool Table::isEmpty() const
{
    return d->view.empty();
}

bool Table::locate(std::int32_t code)
{
    d->postPending();
    int best = -1;
    d->codes.forEach(code, [&](std::uint32_t id) {
        const int row = d->rowOf(d->record(id));
        // Several records can be listed under one Code, and hidden ones have row -1, so the lowest
        // visible row is chosen.
        if (row >= 0 && (best < 0 || row < best))
            best = row;
        return true;
    });
    // The cursor flags are untouched on a miss, but a pending record has already been posted by
    // then.
    if (best < 0)
        return false;
    d->bof = d->eof = false;
    d->moveTo(best, false);
    return true;
}

void Table::setCurrentRow(int row)
{
    d->postPending();
    // Checked after posting, since the post can change how many rows the view has.
    if (row < 0 || row >= static_cast<int>(d->view.size()))
        throw TableError("Table '" + d->name + "' has no row " + std::to_string(row));
    d->bof = d->eof = false;
    d->moveTo(row, false);
}

int Table::recordCount() const
{
    return static_cast<int>(d->view.size());
}

int Table::totalRecordCount() const
{
    return static_cast<int>(d->stored.size());
}

int Table::currentRow() const
{
    return d->state == State::Insert ? -1 : d->currentRow;
}

int Table::recNo() const
{
    if (d->state == State::Insert || d->current == nullptr)
        return 0;
    return d->storedIndexOf(d->current) + 1;
}

// --- reading ---

RecordView Table::current() const
{
    // The returned view refers to the pending buffer itself, so later setter calls show through
    // it.
    if (d->state != State::Browse)
        return RecordView(this, d->pending.data());
    return d->current != nullptr ? RecordView(this, d->current) : RecordView();
}

RecordView Table::row(int row) const
{
    if (row < 0 || row >= static_cast<int>(d->view.size()))
        return {};
    return RecordView(this, d->view[static_cast<std::size_t>(row)]);
}

namespace
{

RecordView currentOrThrow(const Table &table)
{
    const RecordView view = table.current();
    if (view.isNull())
        throw TableError("Table '" + table.name() + "' has no current record");
    return view;
}

}  // namespace

std::int32_t Table::asIntOfCurrent(int field) const
{
    // The common read of a walk, kept free of the general value path.
    const std::byte *data = d->state == State::Browse ? d->current : d->pending.data();
    // No current record, a bad field number or a non-integer field falls through to the general
    // path, which converts or raises the error.
    if (data != nullptr && d->layout.isValidField(field)) {
        const FieldSlot &slot = d->layout.slot(field);
        if (slot.kind == FieldKind::Data && RecordLayout::isIntegerType(slot.type))
            return RecordLayout::readInt(data, slot.offset);
    }
    return currentOrThrow(*this).asInt(field);
}

double Table::asFloat(int field) const
{
    return currentOrThrow(*this).asFloat(field);
}

bool Table::asBool(int field) const
{
    return currentOrThrow(*this).asBool(field);
}

std::string Table::asText(int field) const
{
    return currentOrThrow(*this).asText(field);
}

Value Table::value(int field) const
{
    return currentOrThrow(*this).value(field);
}

// --- control updates and observers ---

void Table::disableControls()
{
    // Only the outermost call goes on. With nobody observing, the flag is left alone, and a later
    // cursor move or a joining observer sets it.
    if (d->disableCount++ > 0 || !d->observed())
        return;
    // Controls are told before anything changes, and since they then show
    // nothing, the resume owes them their Reset even if nothing changes.
    d->changedWhileDisabled = true;
    d->detached();
}

void Table::enableControls()
{
    // A surplus call is ignored, so the count cannot drop below zero.
    if (d->disableCount == 0)
        return;
    if (--d->disableCount == 0 && d->changedWhileDisabled) {
        // Views that stopped following the table catch up in one go.
        d->changedWhileDisabled = false;
        TableChange c;
        c.kind = TableChange::Kind::Reset;
        d->aboutToChange(c);
        d->changed(c);
    }
}

bool Table::controlsDisabled() const
{
    return d->disableCount > 0;
}

void Table::addObserver(TableObserver *observer)
{
    // A second registration is ignored, so an observer is not told twice of one change.
    if (observer == nullptr
        || std::find(d->observers.begin(), d->observers.end(), observer) != d->observers.end())
        return;
    d->observers.push_back(observer);
    // One joining while updates are suspended has missed the table's state;
    // the Reset at resume brings it up to date.
    if (d->disableCount > 0)
        d->changedWhileDisabled = true;
}

void Table::removeObserver(TableObserver *observer)
{
    const auto it = std::find(d->observers.begin(), d->observers.end(), observer);
    if (it == d->observers.end())
        return;
    // Erasing during a round would shift later entries: if the first of three observers removed
    // itself, the second would move into its place and be skipped.
    if (d->notifying > 0) {
        *it = nullptr;
        d->observerBlanked = true;
    } else {
        d->observers.erase(it);
    }
}

}  // namespace vantrel
