#pragma once

#include <vector>

#include "recordedchanges.h"
#include "tablechange.h"

namespace vantrel
{

class Table;

// Records what the tables' change notifications report between begin()
// and finish(), as the material of one undo step. It observes the tables
// only while recording, so loads and saves made outside a step cost it
// nothing and are not recorded.
class ChangeRecorder final : private TableObserver
{
public:
    // The tables to watch; not owned, they must outlive the recorder.
    explicit ChangeRecorder(std::vector<Table *> tables);
    ~ChangeRecorder() override;
    ChangeRecorder(const ChangeRecorder &) = delete;
    ChangeRecorder &operator=(const ChangeRecorder &) = delete;

    // Starts a new record; a record in progress is dropped.
    void begin();
    bool isRecording() const { return m_recording; }
    // Stops and hands over what was recorded (empty when nothing changed).
    RecordedChanges finish();

private:
    void tableChanged(const Table &table, const TableChange &change) override;
    Table *writable(const Table &table) const;
    void leaveTables();

    std::vector<Table *> m_tables;
    RecordedChanges m_record;
    bool m_recording = false;
};

}  // namespace vantrel
