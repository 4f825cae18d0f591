/*
 * Collects table changes into one record while a recording runs. begin() registers the recorder
 * with its tables, each notification adds the record's bytes before and after the change, and
 * finish() unregisters and hands the result over. The destructor unregisters too, so no table
 * keeps a pointer to a destroyed recorder.
 */
#include "changerecorder.h"

#include <algorithm>

#include "table.h"

namespace vantrel
{

ChangeRecorder::ChangeRecorder(std::vector<Table *> tables)
    : m_tables(std::move(tables))
{
}

ChangeRecorder::~ChangeRecorder()
{
    leaveTables();
}

void ChangeRecorder::begin()
{
    m_record = RecordedChanges();
    // A second begin() finds the recorder already registered; registering again would report each
    // change twice.
    if (!m_recording) {
        for (Table *table : m_tables)
            table->addObserver(this);
    }
    m_recording = true;
}

RecordedChanges ChangeRecorder::finish()
{
    leaveTables();
    RecordedChanges done = std::move(m_record);
    m_record = RecordedChanges();
    return done;
}

void ChangeRecorder::leaveTables()
{
    if (!m_recording)
        return;
    for (Table *table : m_tables)
        table->removeObserver(this);
    m_recording = false;
}

Table *ChangeRecorder::writable(const Table &table) const
{
    // Notifications carry a const table, so the recorder's own non-const pointer is found by
    // address.
    const auto it = std::find(m_tables.begin(), m_tables.end(), &table);
    return it == m_tables.end() ? nullptr : *it;
}

void ChangeRecorder::tableChanged(const Table &table, const TableChange &change)
{
    using Kind = TableChange::Kind;
    Table *const target = writable(table);
    if (target == nullptr || change.kind == Kind::Reset || change.kind == Kind::CurrentChanged)
        return;
    // The record as the change left it is read now, while it is at the
    // place the change reports.
    const std::byte *after = nullptr;
    if (change.kind == Kind::Inserted || change.kind == Kind::Updated)
        after = table.atPosition(change.newPosition).data();
    const std::byte *before = change.before.empty() ? nullptr : change.before.data();
    m_record.add(*target, change, before, after);
}

}  // namespace vantrel
