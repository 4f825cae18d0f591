#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fielddef.h"
#include "recordlayout.h"
#include "tablechange.h"

namespace vantrel
{

class Table;

// Read access to one record: a posted record, or the pending buffer of the
// current record while it is inserted or edited. Valid until the record is
// deleted or the table closed. Lookup and calculated fields are computed on read.
class RecordView
{
public:
    RecordView() = default;
    RecordView(const Table *table, const std::byte *data)
        : m_table(table)
        , m_data(data)
    {
    }

    bool isNull() const { return m_data == nullptr; }
    const Table *table() const { return m_table; }
    const std::byte *data() const { return m_data; }

    std::int32_t asInt(int field) const;  // Integer, AutoInc, Time, Date, Boolean (0/1)
    double asFloat(int field) const;
    bool asBool(int field) const;
    std::string asText(int field) const;
    Value value(int field) const;

    friend bool operator==(const RecordView &a, const RecordView &b) { return a.m_data == b.m_data; }

private:
    std::int32_t asIntConverted(int field) const;

    const Table *m_table = nullptr;
    const std::byte *m_data = nullptr;
};

struct TableOptions
{
    // Declares a unique index on Code (field 0): posting a second record with a
    // Code already present raises TableError "Key violation".
    std::string codeIndexName;
    // Whether the filter text takes effect. An unfiltered table keeps its
    // filter text but shows every record.
    bool filtered = false;
};

// The in-memory record set behind every table of the channel database.
//
// Records live in a stored order (appends go to the end; only moveRecord
// changes it). The view is the list of posted records that pass the filter, in
// stored order or in sort order while a sort is in force; rows are 0-based
// places in the view and are read in constant time. Positions are 1-based
// places in the stored order, hidden records counted.
//
// State follows the dataset model: append() and edit() open a pending buffer
// on the current record; post() commits it, cancel() drops it; moving the
// cursor posts a pending record first.
class Table
{
public:
    enum class State : std::uint8_t
    {
        Browse
        , Insert
        , Edit
    };

    // Field 0 must be Code, of type AutoInc.
    Table(std::string name, std::vector<FieldDef> fields, TableOptions options = {});
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    const std::string &name() const;
    const TableOptions &options() const;

    // --- schema ---
    int fieldCount() const;
    const FieldDef &fieldDef(int field) const;
    int fieldIndex(std::string_view name) const;  // -1 when the table has no such field
    int fieldByName(std::string_view name) const;  // throws TableError when absent
    // Lets the owner complete definitions after construction (lookup targets,
    // calculation functions). Layout-relevant members (type, size, kind) must
    // not change.
    FieldDef &mutableFieldDef(int field);

    // --- open and close ---
    // close() discards every record (no events, observers get Reset); open()
    // restarts the Code counter at 0. A new table is open.
    void close();
    void open();
    bool isOpen() const;

    State state() const;

    // --- cursor over the view ---
    // Each of these posts a pending record first, then moves; when the current
    // record changes, afterScroll fires and observers get CurrentChanged.
    // afterScroll needs a record: it does not fire when the view is empty.
    // first() and last() always fire it; first() sets bof(), last() sets eof().
    void first();
    void last();
    void next();  // past the last row sets eof()
    void prior();  // before the first row sets bof()
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;  // no visible posted record
    // Makes the visible record with this Code current; false (cursor unmoved)
    // when no visible record has it.
    bool locate(std::int32_t code);
    // Makes view row current (0 <= row < recordCount()); posts a pending record first.
    void setCurrentRow(int row);

    int recordCount() const;  // visible posted records; a pending insert is not counted
    int totalRecordCount() const;  // every posted record, filter ignored
    int currentRow() const;  // -1 when there is no current posted record or an insert is pending
    // 1-based stored position of the current record, hidden records counted;
    // 0 when there is none (empty view or a pending insert).
    int recNo() const;

    // --- reading ---
    RecordView current() const;  // the pending buffer while inserting or editing; null view when none
    RecordView row(int row) const;  // posted record at view row; null view when out of range
    // Only records this table holds count as posted: a view over a record
    // image from a notification, over a copy, over the pending buffer or over
    // another table's record is not posted (rowOf -1, positionOf 0, and
    // modifyRecord refuses it).
    int rowOf(RecordView record) const;  // view row of a posted record, -1 when hidden or not posted
    int positionOf(RecordView record) const;  // 1-based stored position, 0 when not posted
    RecordView findByCode(std::int32_t code) const;  // any posted record, filter ignored; null when none
    RecordView atPosition(int position) const;  // 1-based stored position; null when out of range

    // Shorthands on current().
    std::int32_t asInt(int field) const
    {
        // The rules of an insert read the pending record: that read is made
        // right here.
        if (*m_state != State::Browse && field >= 0 && field < m_fieldCount
            && m_slots[field].direct == DirectWrite::Int)
            return RecordLayout::readInt(m_pending, m_slots[field].offset);
        return asIntOfCurrent(field);
    }
    double asFloat(int field) const;
    bool asBool(int field) const;
    std::string asText(int field) const;
    Value value(int field) const;

    // --- editing ---
    // append: a new pending record at the end of the stored order, zero-filled,
    // Code := highest Code posted since open() + 1 (0 after open); afterInsert
    // and afterScroll fire.
    void append();
    void edit();  // no-op while already inserting or editing; throws on an empty view
    // Fires beforePost, checks the unique index, commits, fires afterPost. An
    // insert goes to the end of the stored order. A posted Code above the
    // counter raises it.
    void post();
    void cancel();  // drops the pending buffer; a cancelled insert gives its Code out again
    // Delete: cancels a pending edit or insert, fires beforeDelete, removes the
    // record that was current when remove() was called (even if the rule moved
    // the cursor), then the record now at its row (the next one) becomes current.
    // During an insert the pending record is all it deletes (a cancel). Throws
    // TableError when there is no current record.
    void remove();
    // Deletes in one pass every posted record `which` accepts, filtered out
    // or not, without beforeDelete: for mass deletions whose caller does at
    // once what the rule would do record by record. `which` only reads.
    // Observers hear one Removed change per record, as if the records were
    // deleted one by one in stored order (positions counted so), each with
    // row -1, then one Reset of the view. The current record stays current
    // when it survives; otherwise the record now at its row does. Returns
    // the number of records deleted.
    int removeRecords(const std::function<bool(const RecordView &)> &which);
    // The same for every record of the view.
    int removeViewRecords();

    // Setters work on the pending buffer (TableError "Dataset not in edit or
    // insert mode" otherwise). Text is cut to the field size. Each setter fires
    // onFieldChange after the value is stored. Setting a lookup or calculated
    // field throws.
    void setInt(int field, std::int32_t v)
    {
        if (const FieldSlot *slot = pendingSlot(field, DirectWrite::Int)) {
            RecordLayout::writeInt(m_pending, slot->offset, v);
            fieldChanged(field);
        } else {
            setIntConverted(field, v);
        }
    }
    void setFloat(int field, double v)
    {
        if (const FieldSlot *slot = pendingSlot(field, DirectWrite::Float)) {
            RecordLayout::writeFloat(m_pending, slot->offset, v);
            fieldChanged(field);
        } else {
            setFloatConverted(field, v);
        }
    }
    void setBool(int field, bool v)
    {
        if (const FieldSlot *slot = pendingSlot(field, DirectWrite::Bool)) {
            RecordLayout::writeBool(m_pending, slot->offset, v);
            fieldChanged(field);
        } else {
            setBoolConverted(field, v);
        }
    }
    void setText(int field, std::string_view v)
    {
        if (const FieldSlot *slot = pendingSlot(field, DirectWrite::Text)) {
            RecordLayout::writeText(m_pending, *slot, v);
            fieldChanged(field);
        } else {
            setTextConverted(field, v);
        }
    }
    void setValue(int field, const Value &v);
    // An editor over the pending record, for a rule that fills many fields
    // of it at once: its writes cost less than the setters' because they
    // fire no onFieldChange, so it is only for tables where that rule is
    // not set. Throws TableError when no record is pending.
    class Editor;
    Editor pendingEditor();
    // Appends count records at the end of the stored order in one pass,
    // without afterInsert or the post rules: for a rebuild that writes
    // every value itself. Each record starts zero-filled with the next Code
    // of the counter; fill(k, editor) writes the k-th (from 0) and may
    // change any field but Code. Observers hear one Inserted change per
    // record in order (row -1), then one Reset of the rebuilt view; the
    // current record stays current. Throws TableError, with nothing
    // appended, when a record is pending, fill changes a Code or the Codes
    // would run out; what fill throws leaves the table as it was too.
    void appendRecords(int count, const std::function<void(int, Editor &)> &fill);

    // Appends a whole record in one step, for callers that bring every value
    // at once (the file readers): append() with its rules and
    // notifications, then fill(Editor &) writes the values straight into the
    // pending record, then post() with its rules and notifications. What
    // fill writes fires no onFieldChange, which exists for edits of single
    // fields: the caller brings values that already agree with each other.
    // Returns the posted record; a null view when no record was posted
    // (a rule posted or cancelled the insert itself) or a rule deleted it
    // again. When fill or the post throws, the insert stays pending, as it
    // would after the same failure between single-field setters.
    template <typename Fill>
    RecordView appendRecord(Fill &&fill);

    // Changes a posted record in place without moving the cursor and without
    // beforePost: edit receives a writable copy; the copy is then committed
    // like post() (unique index checked, view kept in order, observers told).
    // When the record is the one being edited, the change is applied to the
    // pending buffer as well so a later post keeps it.
    void modifyRecord(RecordView record, const std::function<void(Editor &)> &edit);
    // modifyRecord on every row of the view in turn, for changes a whole
    // table takes at once: edit reads the record through Editor::view() and
    // returns whether to commit what it wrote (false leaves the record as it
    // was, without a notification). The rows are those of the view when the
    // call starts, in its order; a record an earlier edit deleted is skipped.
    void modifyRows(const std::function<bool(Editor &)> &edit);
    // modifyRows for a pass that keeps every record's Code, such as a reader
    // completing the records it has posted. edit returns whether it wrote
    // anything and may change the table only through its Editor. Where
    // no observer follows each change (TableObserver::followsEachChange), no
    // record is pending and the view is the
    // stored order, each record is written where it lies, saving the copy
    // and commit per record; the table ends as modifyRows would leave it.
    // Otherwise it is modifyRows. Throws TableError when edit changes a
    // Code (that record's Code is put back; what it wrote before stays).
    void rewriteRows(const std::function<bool(Editor &)> &edit);

    // --- filter and sort ---
    // Filter language: comparisons "Field=number" (blanks around "=" allowed)
    // joined by " and " (any case). Fields must be Integer, AutoInc, Boolean,
    // Time or Date fields of this table. An empty text lets every record pass.
    // Takes effect at once on a filtered table; the first visible record
    // becomes current. Throws TableError with a clear message (and changes
    // nothing) when the text does not parse or names an unknown field.
    void setFilter(std::string_view text);
    const std::string &filter() const;
    // Shows, of the records the filter passes, only those keep accepts (a
    // search over the view); a null keep shows them all again. The filter
    // text stays as it is, and a new text keeps the narrowing. keep only
    // reads, and is asked again whenever a record changes or comes. Takes
    // effect as setFilter does, on a filtered table only; the current record
    // stays current when it passes.
    void setNarrowing(std::function<bool(const RecordView &)> keep);
    bool isNarrowed() const;
    // A bulk operation that must reach every record its filter passes
    // (deleting the services of a satellite while a search narrows the
    // services) pauses the narrowing while it runs: the view ignores it
    // until resumeNarrowing puts it back. Not nested; a narrowing set
    // meanwhile replaces the paused one.
    void pauseNarrowing();
    void resumeNarrowing();
    // The rows the view would have without the narrowing.
    int recordCountWithoutNarrowing() const;

    // Sort on a ";"-separated field list, all ascending or all descending, ties
    // in stored order. Data, lookup and calculated fields may be named. An
    // empty list returns to the stored order. Unknown field: TableError.
    void setSort(std::string_view fieldList, bool descending);
    const std::string &sortFields() const;
    bool sortDescending() const;
    bool isSorted() const;

    // Moves the record at stored position from so that it becomes the to-th
    // record, the records between shifting by one. Only in stored order (no
    // sort) and with both positions in 1..totalRecordCount(); returns whether
    // it moved. The cursor stays on the same record.
    bool moveRecord(int from, int to);

    // Gives the stored order a new sequence in one pass: the record at old
    // position order[k] becomes the (k+1)-th. order must name every
    // position once (TableError otherwise, and nothing changes). Observers
    // hear one Reordered change, then the Reset of the rebuilt view; the
    // current record stays current. No rule fires, so a recorded Reordered
    // change is replayed through this too.
    void reorderRecords(const std::vector<int> &order);
    // Moves the records at the stored positions given (any order, each
    // once) as one block, in their stored order, so that the first of them
    // becomes the to-th record of the table after the move; to is brought
    // into 1..(count - block + 1). Only in stored order (no sort), as
    // moveRecord; one Reordered change, the cursor on its record. Returns
    // whether anything moved; positions out of range or named twice move
    // nothing.
    bool moveRecords(const std::vector<int> &positions, int to);
    // Where a block lands when it is dropped on a record: the records at
    // positions move as moveRecords moves them so that they sit just above
    // the record at target (below false) or just below it (below true), as
    // a single record dragged up or down does. A target inside the block
    // moves nothing.
    bool moveRecordsBeside(const std::vector<int> &positions, int target, bool below);

    // Rebuilds the view from the stored order; the current record stays current
    // when still visible, else the first row becomes current.
    void refresh();

    // --- replaying recorded changes (undo and redo) ---
    // These put records back as a recorded change found or left them. No
    // rule fires (afterInsert, beforePost, beforeDelete, afterPost); the
    // Code counter only rises; observers are told as for any change, and
    // the cursor stays on its record where that record stays. Each needs
    // Browse state and positions that fit the table, and throws TableError
    // otherwise: a history out of step with the table must not guess.
    //
    // Inserts image (its Code included) as the position-th record.
    void replayInsert(int position, const std::byte *image);
    // Deletes the position-th record, which must hold code; returns its image.
    std::vector<std::byte> replayRemove(int position, std::int32_t code);
    // The position-th record (holding from's Code) takes to's value in
    // every data field where from and to differ; its other fields keep
    // what they hold now.
    void replayUpdate(int position, const std::byte *from, const std::byte *to);
    // moveRecord, also under a sort (the view is then rebuilt).
    void replayMove(int from, int to);
    // Many records in one pass: images[k] becomes the positions[k]-th record
    // of the result (positions ascending), with per-record Inserted
    // notifications (row -1) and one Reset, like removeRecords.
    void replayInsertAll(const std::vector<int> &positions, const std::vector<const std::byte *> &images);
    // Deletes the records at these positions (ascending) in one pass, as
    // removeRecords does.
    void replayRemoveAll(const std::vector<int> &positions);

    // --- control updates ---
    // Suspending (the first of nested calls) sends observers tableDetached
    // before anything else happens; the last enableControls() then sends
    // them one Reset, also when nothing changed meanwhile. A table suspended
    // while nobody observes it resets at resume only if it changed or gained
    // an observer meanwhile.
    void disableControls();  // nests
    void enableControls();
    bool controlsDisabled() const;

    // --- events (set by the owner of the table) ---
    std::function<void(Table &)> afterInsert;
    std::function<void(Table &)> beforePost;
    // After post() committed a record (not for a refused post, nor for
    // modifyRecord). posted is the committed record, which need not be
    // current: an insert the filter hides leaves the cursor elsewhere.
    std::function<void(Table &, RecordView posted)> afterPost;
    std::function<void(Table &)> beforeDelete;
    std::function<void(Table &)> afterScroll;
    std::function<void(Table &, int field)> onFieldChange;

    // --- observers ---
    // Not owned. One added while control updates are suspended is sent the
    // Reset of their resumption, like every observer when the table changed.
    void addObserver(TableObserver *observer);
    void removeObserver(TableObserver *observer);

    // --- layout (for RecordView and bulk readers) ---
    std::size_t recordSize() const;
    std::size_t fieldOffset(int field) const;  // Data fields only; throws TableError for others

    // A data field of one type, checked when it is taken: a reader that
    // writes the same fields into every record of a block takes them once
    // and writes them through Editor::set without a check per write. Only
    // for editors of the table it was taken from.
    template <DirectWrite Kind>
    class TypedField
    {
    public:
        const FieldSlot &slot() const { return m_slot; }
        const Table *table() const { return m_table; }

    private:
        friend class Table;
        TypedField(const Table *table, const FieldSlot &slot)
            : m_table(table)
            , m_slot(slot)
        {
        }
        const Table *m_table;
        FieldSlot m_slot;
    };
    using IntField = TypedField<DirectWrite::Int>;  // Integer, AutoInc, Time and Date
    using BoolField = TypedField<DirectWrite::Bool>;
    using TextField = TypedField<DirectWrite::Text>;
    // Each throws TableError unless the field is a data field of that type.
    IntField intField(int field) const;
    BoolField boolField(int field) const;
    TextField textField(int field) const;

private:
    RecordView postAppended();
    // Takes test as the narrowing and rebuilds the view, keeping the current
    // record current where it stays visible.
    void narrowWith(std::function<bool(const std::byte *)> test);

    // The setters' direct path: the slot of a field that takes a value of
    // this kind as it is, while a record is pending; null otherwise (no
    // pending record, another type, no such field), which leaves the error
    // or the conversion to the out-of-line path.
    const FieldSlot *pendingSlot(int field, DirectWrite kind) const
    {
        if (*m_state == State::Browse || field < 0 || field >= m_fieldCount)
            return nullptr;
        const FieldSlot &slot = m_slots[field];
        return slot.direct == kind ? &slot : nullptr;
    }
    void fieldChanged(int field)
    {
        if (onFieldChange)
            onFieldChange(*this, field);
    }
    std::int32_t asIntOfCurrent(int field) const;
    void setIntConverted(int field, std::int32_t v);
    void setFloatConverted(int field, double v);
    void setBoolConverted(int field, bool v);
    void setTextConverted(int field, std::string_view v);

    struct Impl;
    std::unique_ptr<Impl> d;
    // Fixed views into d for the inline paths, so that setting a field of the
    // pending record costs a few instructions, not a call: the state, the
    // pending record's bytes and the field slots never move while the table lives.
    const State *m_state;
    std::byte *m_pending;
    const FieldSlot *m_slots;
    int m_fieldCount;
    friend class RecordView;
};

// Writable access to one record image: the copy given by
// Table::modifyRecord and Table::modifyRows, or the pending record that
// Table::appendRecord fills.
// Its setters store and convert like the table's own, but fire no events.
class Table::Editor
{
public:
    Editor(Table &table, std::byte *data)
        : m_table(table)
        , m_data(data)
        , m_slots(table.m_slots)
        , m_fieldCount(table.m_fieldCount)
    {
    }
    RecordView view() const { return RecordView(&m_table, m_data); }

    // A value of the field's own type is stored right here; any other goes
    // through the conversions (and their errors) out of line. The slow path
    // is handed the table and the image, not the editor, so that an editor
    // that lives in a reader's loop stays in registers between two writes.
    void setInt(int field, std::int32_t v)
    {
        if (const FieldSlot *slot = direct(field, DirectWrite::Int))
            RecordLayout::writeInt(m_data, slot->offset, v);
        else
            convertInt(m_table, m_data, field, v);
    }
    void setFloat(int field, double v)
    {
        if (const FieldSlot *slot = direct(field, DirectWrite::Float))
            RecordLayout::writeFloat(m_data, slot->offset, v);
        else
            convertFloat(m_table, m_data, field, v);
    }
    void setBool(int field, bool v)
    {
        if (const FieldSlot *slot = direct(field, DirectWrite::Bool))
            RecordLayout::writeBool(m_data, slot->offset, v);
        else
            convertBool(m_table, m_data, field, v);
    }
    void setText(int field, std::string_view v)
    {
        if (const FieldSlot *slot = direct(field, DirectWrite::Text))
            RecordLayout::writeText(m_data, *slot, v);
        else
            convertText(m_table, m_data, field, v);
    }

    // Writes through fields taken from this editor's table.
    void set(const IntField &field, std::int32_t v)
    {
        assert(field.table() == &m_table);
        RecordLayout::writeInt(m_data, field.slot().offset, v);
    }
    void set(const BoolField &field, bool v)
    {
        assert(field.table() == &m_table);
        RecordLayout::writeBool(m_data, field.slot().offset, v);
    }
    void set(const TextField &field, std::string_view v)
    {
        assert(field.table() == &m_table);
        RecordLayout::writeText(m_data, field.slot(), v);
    }

private:
    const FieldSlot *direct(int field, DirectWrite kind) const
    {
        if (field < 0 || field >= m_fieldCount)
            return nullptr;
        const FieldSlot &slot = m_slots[field];
        return slot.direct == kind ? &slot : nullptr;
    }
    static void convertInt(Table &table, std::byte *data, int field, std::int32_t v);
    static void convertFloat(Table &table, std::byte *data, int field, double v);
    static void convertBool(Table &table, std::byte *data, int field, bool v);
    static void convertText(Table &table, std::byte *data, int field, std::string_view v);

    Table &m_table;
    std::byte *m_data;
    const FieldSlot *m_slots;
    int m_fieldCount;
};

// Integer fields are the reads of every walk over a table; they are read in
// place, everything else goes through the conversions.
inline std::int32_t RecordView::asInt(int field) const
{
    if (m_data != nullptr && m_table != nullptr && field >= 0 && field < m_table->m_fieldCount) {
        const FieldSlot &slot = m_table->m_slots[field];
        if (slot.direct == DirectWrite::Int)
            return RecordLayout::readInt(m_data, slot.offset);
    }
    return asIntConverted(field);
}

inline Table::Editor Table::pendingEditor()
{
    if (*m_state == State::Browse)
        throw TableError("Dataset not in edit or insert mode");
    return Editor(*this, m_pending);
}

template <typename Fill>
RecordView Table::appendRecord(Fill &&fill)
{
    append();
    if (state() != State::Insert)
        return {};
    Editor editor(*this, m_pending);
    fill(editor);
    return postAppended();
}

}  // namespace vantrel
