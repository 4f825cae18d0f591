#pragma once

// Private state of Table, shared by the files that implement it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codeindex.h"
#include "recordbuffer.h"
#include "recordlayout.h"
#include "recordstore.h"
#include "table.h"
#include "tablefilter.h"
#include "tablesort.h"

namespace vantrel
{

struct LookupLink
{
    bool resolved = false;
    const Table *table = nullptr;
    int keyField = -1;  // in this table
    int lookupKeyField = -1;  // in the lookup table
    int resultField = -1;  // in the lookup table
};

struct Table::Impl
{
    Impl(Table &owner, std::string tableName, std::vector<FieldDef> fieldDefs, TableOptions tableOptions);

    Table &self;
    std::string name;
    std::vector<FieldDef> defs;
    TableOptions options;
    RecordLayout layout;
    RecordStore store;
    CodeIndex codes;
    std::vector<LookupLink> lookups;

    // Stored order as slot ids. indexById maps a slot id to its place in
    // `stored` (-1 once deleted); entries of records at or after
    // numberedUpTo may be stale after deletes and moves and are renumbered
    // on demand, which keeps both operations a single shift of `stored`.
    std::vector<std::uint32_t> stored;
    std::vector<std::int32_t> indexById;
    std::size_t numberedUpTo = 0;

    // The rows: posted records passing the filter, in stored or sort order.
    std::vector<std::byte *> view;

    std::string filterText;
    TableFilter filter;
    // The narrowing while a bulk operation has paused it (filter holds none then).
    std::function<bool(const std::byte *)> pausedNarrowing;
    std::string sortText;
    bool descending = false;
    std::optional<TableSort> sorter;

    // Cursor. In Browse state `current` is null exactly when the view is
    // empty, and view[currentRow] == current otherwise. While an insert is
    // pending it stays on the record to return to; while an edit is pending
    // it is the record being edited.
    State state = State::Browse;
    std::byte *current = nullptr;
    int currentRow = -1;
    bool bof = true;
    bool eof = true;
    RecordBuffer pending;

    std::int64_t nextCode = 0;
    bool isOpen = true;

    int disableCount = 0;
    bool changedWhileDisabled = false;
    std::vector<TableObserver *> observers;
    int notifying = 0;
    bool observerBlanked = false;  // removed while notifying; dropped when the last notification ends

    // --- records ---
    std::byte *record(std::uint32_t id) const { return store.data(id); }
    std::int32_t codeOf(const std::byte *data) const
    {
        return RecordLayout::readInt(data, layout.slot(0).offset);
    }
    bool filterActive() const { return options.filtered && !filter.isEmpty(); }
    bool isVisible(const std::byte *data) const { return !filterActive() || filter.passes(data); }
    // 0-based place in the stored order of a record the table handed out
    // (a view entry, the current record, a deleted record's slot, the
    // pending buffer); -1 for anything not posted. Reads the slot header, so
    // never for a pointer that came from outside.
    int storedIndexOf(const std::byte *data) { return indexOfId(RecordStore::idOf(data)); }
    // The same for a pointer that came from outside (a RecordView): an image
    // from a notification, a copy or another table's record is not posted.
    int postedIndexOf(const std::byte *data) { return indexOfId(store.find(data)); }
    int indexOfId(std::uint32_t id)
    {
        // Almost always the entry is current; the search around a stale
        // one stays out of line.
        if (id < indexById.size()) {
            const std::int32_t hint = indexById[id];
            if (hint >= 0 && static_cast<std::size_t>(hint) < stored.size()
                && stored[static_cast<std::size_t>(hint)] == id)
                return hint;
        }
        return searchIndexOfId(id);
    }
    int searchIndexOfId(std::uint32_t id);
    void renumber();
    // Moves the record at 0-based stored index from to index to, the
    // records between shifting by one; the places after the nearer of the
    // two are renumbered on demand.
    void moveStored(std::size_t from, std::size_t to);
    void raiseCounter(std::int32_t code);
    // The record of id, placed at stored position (from 1) by a pass over
    // many records, joins the code index and the counter, and observers
    // hear it was inserted (row -1); the pass rebuilds the view after.
    void announceInserted(std::uint32_t id, int position);
    // Throws "Key violation" when another posted record holds the code.
    void checkUnique(std::int32_t code, const std::byte *except) const
    {
        if (options.codeIndexName.empty())
            return;
        codes.forEach(code, [&](std::uint32_t id) {
            if (record(id) != except)
                throwKeyViolation();
            return true;
        });
    }
    [[noreturn]] static void throwKeyViolation();
    std::vector<std::byte> imageOf(const std::byte *data) const
    {
        return {data, data + layout.recordSize()};
    }

    // --- view ---
    void rebuildView();
    // After a new filter or sort: rebuilds the view, sends the Reset and makes
    // the first row current.
    void rebuildAtFirstRow(const TableChange &reset);
    // The same without the rebuild, for a view that is already right.
    void restartAtFirstRow(const TableChange &reset);
    int rowOf(const std::byte *data);
    // Row a record with this image and stored index takes in the view, the
    // row skipRow (its own, or -1) left out.
    int insertRow(const std::byte *data, int storedIndex, int skipRow)
    {
        if (!sorter && !filterActive())
            return storedIndex;  // the view is the stored order
        return searchRow(data, storedIndex, skipRow);
    }
    // insertRow by a binary search of a sorted or filtered view.
    int searchRow(const std::byte *data, int storedIndex, int skipRow);
    // Moves one view entry, keeping currentRow on the same record.
    [[gnu::always_inline]] void placeInView(std::byte *data, int oldRow, int newRow)
    {
        // A record added at the end of the view, past the cursor's row (every
        // post of a load): the view alone changes.
        if (oldRow < 0 && newRow >= 0 && static_cast<std::size_t>(newRow) == view.size() && current != data
            && currentRow < newRow) {
            view.push_back(data);
            return;
        }
        moveInView(data, oldRow, newRow);
    }
    void moveInView(std::byte *data, int oldRow, int newRow);

    // --- cursor and events ---
    void postPending();
    // afterPost for a record post() committed; returns the record while it
    // is still posted afterwards, else null.
    std::byte *firePosted(std::byte *data);
    // Makes the record at row current (-1: none). Observers hear of every
    // change of the current row; afterScroll fires when another record
    // becomes current, or always with forceScroll.
    void moveTo(int row, bool forceScroll);
    // After the current record left the view: the record now at row (the
    // last one when row is past the end) becomes current.
    void settleAt(int row);
    // Back to the record that was current before an insert, or to the first
    // row when that record is no longer visible.
    void restoreCursor();

    // --- edits ---
    // Deletes the records whose slot ids are marked, in one pass over the
    // stored order and the view (removeRecords). Returns how many went.
    int removeMarked(const std::vector<bool> &marked);
    // Throws TableError unless the table is in Browse state and position
    // lies in 1..upTo: a replayed change that does not fit the table.
    void requireReplayable(int position, std::size_t upTo) const;
    // Commits the pending buffer (beforePost, unique index, notifications,
    // afterPost). Returns the record it committed while that is still
    // posted, or null: nothing pending, a rule ended the edit, or a rule
    // deleted the record again.
    std::byte *postRecord();
    // Commits newImage into a posted record: unique index, counter, view
    // order and observers. Returns the record's new row (-1 when hidden).
    int commitUpdate(std::byte *target, const std::byte *newImage)
    {
        // Nobody to tell, the view in stored order and a cursor on a record:
        // a change that keeps the Code keeps the record's row, so it is only
        // copied in (a pass over a whole table, as a load makes, takes no more).
        if (codeOf(newImage) == codeOf(target) && !followed() && !sorter && !filterActive()
            && current != nullptr) {
            std::memcpy(target, newImage, layout.recordSize());
            raiseCounter(codeOf(newImage));
            if (disableCount > 0)
                changedWhileDisabled = true;
            return storedIndexOf(target);
        }
        return commitChange(target, newImage);
    }
    int commitChange(std::byte *target, const std::byte *newImage);
    void writeValue(std::byte *data, int field, const Value &value) const;
    void checkWritable(int field) const;

    // Typed writes into a record image, as the setters and editors make
    // them. A value of the field's own type goes straight into its slot;
    // anything else (another type, a field that cannot be written) takes
    // the general path, which converts or throws.
    const FieldSlot *directSlot(int field, DirectWrite kind) const
    {
        if (!layout.isValidField(field))
            return nullptr;
        const FieldSlot &slot = layout.slot(field);
        return slot.direct == kind ? &slot : nullptr;
    }
    const FieldSlot *dataSlot(int field) const
    {
        if (!layout.isValidField(field))
            return nullptr;
        const FieldSlot &slot = layout.slot(field);
        return slot.kind == FieldKind::Data ? &slot : nullptr;
    }
    void storeInt(std::byte *data, int field, std::int32_t v) const
    {
        if (const FieldSlot *slot = directSlot(field, DirectWrite::Int))
            return RecordLayout::writeInt(data, slot->offset, v);
        storeSlowInt(data, field, v);
    }
    void storeBool(std::byte *data, int field, bool v) const
    {
        if (const FieldSlot *slot = directSlot(field, DirectWrite::Bool))
            return RecordLayout::writeBool(data, slot->offset, v);
        storeSlowBool(data, field, v);
    }
    void storeFloat(std::byte *data, int field, double v) const
    {
        if (const FieldSlot *slot = directSlot(field, DirectWrite::Float))
            return RecordLayout::writeFloat(data, slot->offset, v);
        storeSlowFloat(data, field, v);
    }
    void storeText(std::byte *data, int field, std::string_view v) const
    {
        if (const FieldSlot *slot = directSlot(field, DirectWrite::Text))
            return RecordLayout::writeText(data, *slot, v);
        storeSlowText(data, field, v);
    }
    // Out of line, so that the direct writes above stay small enough to
    // inline without the conversion's stack frame.
    [[gnu::noinline]] void storeSlowInt(std::byte *data, int field, std::int32_t v) const;
    [[gnu::noinline]] void storeSlowBool(std::byte *data, int field, bool v) const;
    [[gnu::noinline]] void storeSlowFloat(std::byte *data, int field, double v) const;
    [[gnu::noinline]] void storeSlowText(std::byte *data, int field, std::string_view v) const;

    // modifyRecord of a posted record: edit(Editor &) changes a copy and
    // returns whether to commit it.
    template <typename Edit>
    void modifyPosted(std::byte *target, Edit &&edit);
    // modifyPosted with the working images given.
    template <typename Edit>
    void modifyWith(std::byte *target, Edit &edit, RecordBuffer &original, RecordBuffer &copy);
    // Working images of modifyRecord, kept so that a modification allocates
    // nothing; a modification nested in another one of this table brings
    // its own.
    RecordBuffer modifyOriginal;
    RecordBuffer modifyCopy;
    bool modifying = false;
    // Storage for the before image of the next Updated change.
    std::vector<std::byte> spareImage;

    // --- notifications ---
    // Without observers (a load, with every data source unbound) a change
    // only marks a suspended table as changed.
    void aboutToChange(const TableChange &change)
    {
        if (disableCount > 0)
            changedWhileDisabled = true;
        if (!observers.empty())
            tellAboutToChange(change);
    }
    void changed(const TableChange &change)
    {
        if (disableCount > 0)
            changedWhileDisabled = true;
        if (!observers.empty())
            tellChanged(change);
    }
    void tellAboutToChange(const TableChange &change);
    void tellChanged(const TableChange &change);
    void detached();  // control updates have just become suspended
    void dropBlankedObservers();
    bool observed() const { return !observers.empty(); }
    // Some observer wants each change with its images (see TableObserver).
    bool followed() const
    {
        for (const TableObserver *o : observers) {
            if (o != nullptr && o->followsEachChange())
                return true;
        }
        return false;
    }
    TableChange currentChange(int newRow) const;

    // --- lookups ---
    const LookupLink &lookupLink(int field);
    Value lookupValue(const std::byte *data, int field);
};

}  // namespace vantrel
