#include "undohistory.h"

#include <exception>
#include <set>
#include <utility>

#include <QUndoCommand>
#include <QUndoStack>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "dialogs.h"
#include "windowdisplay.h"

namespace
{

// Above this many changes the grids stop following the tables until the
// replay is done.
constexpr std::size_t ManyChanges = 256;

}  // namespace

// One user command's changes. The command has already made them when the
// step is pushed, so the stack's first redo() only marks it done.
class RecordedStep final : public QUndoCommand
{
public:
    RecordedStep(UndoHistory &history, const QString &name, vantrel::RecordedChanges changes,
                 const UndoHistory::OutsideState &before, const UndoHistory::OutsideState &after)
        : QUndoCommand(name)
        , m_history(history)
        , m_changes(std::move(changes))
        , m_before(before)
        , m_after(after)
    {
    }

    void undo() override { m_history.replay(m_changes, true, m_before); }
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        m_history.replay(m_changes, false, m_after);
    }

    std::size_t memoryBytes() const { return sizeof(*this) + m_changes.memoryBytes(); }

    // What a save did after this step: it is undone first and redone last.
    void appendSave(vantrel::RecordedChanges save, const UndoHistory::OutsideState &after)
    {
        m_changes.append(std::move(save));
        m_after = after;
    }

private:
    UndoHistory &m_history;
    vantrel::RecordedChanges m_changes;
    UndoHistory::OutsideState m_before;
    UndoHistory::OutsideState m_after;
    bool m_pushed = true;
};

UndoHistory::UndoHistory(vantrel::TDM_7zi &db, vantrel::CFdu &doc, WindowDisplay &display, Dialogs &dialogs,
                         QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_doc(doc)
    , m_display(display)
    , m_dialogs(dialogs)
    , m_recorder(db.recordTables())
    , m_stack(new QUndoStack(this))
{
    connect(m_stack, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

UndoHistory::~UndoHistory()
{
    // The steps refer to this object; they go first.
    m_stack->clear();
}

UndoHistory::OutsideState UndoHistory::outsideState() const
{
    OutsideState state;
    state.favCounts = m_doc.FavCounts;
    for (int panel = 0; panel < 6; ++panel)
        state.status[static_cast<std::size_t>(panel)] = m_display.statusValue(panel);
    return state;
}

void UndoHistory::beginStep()
{
    if (m_paused || m_replaying)
        return;
    m_stepStart = outsideState();
    m_recorder.begin();
}

void UndoHistory::endStep(const QString &name)
{
    if (!m_recorder.isRecording())
        return;
    vantrel::RecordedChanges changes = m_recorder.finish();
    if (changes.empty())
        return;
    m_stack->push(new RecordedStep(*this, name, std::move(changes), m_stepStart, outsideState()));
}

void UndoHistory::setPaused(bool paused)
{
    m_paused = paused;
    if (paused && m_recorder.isRecording())
        m_recorder.finish();
}

void UndoHistory::beginSave()
{
    if (m_recorder.isRecording())
        m_recorder.finish();
    m_paused = true;
    m_recorder.begin();
}

void UndoHistory::endSave()
{
    m_paused = false;
    if (!m_recorder.isRecording())
        return;
    vantrel::RecordedChanges save = m_recorder.finish();
    const int at = m_stack->index();
    if (save.empty() || at == 0)
        return;
    if (auto *step = dynamic_cast<RecordedStep *>(const_cast<QUndoCommand *>(m_stack->command(at - 1))))
        step->appendSave(std::move(save), outsideState());
}

void UndoHistory::clear()
{
    m_stack->clear();
    if (!m_stack->isClean())
        m_stack->setClean();
}

void UndoHistory::markSaved()
{
    m_stack->setClean();
}

void UndoHistory::markUnsaved()
{
    m_stack->resetClean();
}

bool UndoHistory::isModified() const
{
    return !m_stack->isClean();
}

std::size_t UndoHistory::memoryBytes() const
{
    std::size_t bytes = 0;
    for (int i = 0; i < m_stack->count(); ++i) {
        if (const auto *step = dynamic_cast<const RecordedStep *>(m_stack->command(i)))
            bytes += step->memoryBytes();
    }
    return bytes;
}

void UndoHistory::undo()
{
    replayOrReport(true);
}

void UndoHistory::redo()
{
    replayOrReport(false);
}

void UndoHistory::replayOrReport(bool undo)
{
    if (m_recorder.isRecording())
        m_recorder.finish();  // an undo is no edit of its own
    m_replayError.reset();
    if (undo)
        m_stack->undo();
    else
        m_stack->redo();
    if (!m_replayError)
        return;
    // The tables were changed outside the steps: replaying further could
    // only damage them. What was replayed stays; the history starts anew.
    const QString error = *m_replayError;
    m_replayError.reset();
    m_stack->clear();
    m_stack->resetClean();
    m_dialogs.showError(error + QStringLiteral(". The undo history was cleared."));
}

void UndoHistory::replay(const vantrel::RecordedChanges &changes, bool undo, const OutsideState &state)
{
    m_replaying = true;
    // A step with a save in it changes every record the save renumbered:
    // the grids then follow once at the end, as they do after the save.
    const bool many = changes.size() > ManyChanges;
    if (many)
        m_db.DetachControls();
    try {
        m_db.CancelPendingEdits();
        if (undo)
            changes.undo();
        else
            changes.redo();
    } catch (const std::exception &e) {
        m_replayError = QString::fromUtf8(e.what());
    }
    if (many)
        m_db.AttachControls();
    m_replaying = false;

    // The caches hold what the rules last posted; no rule ran, so they
    // take the records' values.
    std::set<std::pair<const vantrel::Table *, std::int32_t>> recached;
    for (const vantrel::RecordedChanges::Change &c : changes.changes()) {
        if ((c.table == &m_db.SatelliteTable || c.table == &m_db.TrTable) && recached.insert({c.table, c.code}).second)
            m_db.recache(*c.table, c.code);
    }
    m_doc.FavCounts = state.favCounts;

    // The record the command was about becomes current where the view
    // shows it: the first one each table's changes name.
    std::set<const vantrel::Table *> located;
    for (const vantrel::RecordedChanges::Change &c : changes.changes()) {
        if (located.insert(c.table).second) {
            const vantrel::RecordView record = c.table->findByCode(c.code);
            if (!record.isNull() && c.table->rowOf(record) >= 0)
                c.table->locate(c.code);
        }
    }
    for (std::size_t panel = 0; panel < state.status.size(); ++panel) {
        if (state.status[panel])
            m_display.setStatusValue(static_cast<int>(panel), *state.status[panel]);
    }
}
