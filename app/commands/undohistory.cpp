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
    RecordedStep(UndoHistory &history, std::uint64_t serial, const QString &name,
                 vantrel::RecordedChanges changes, const UndoHistory::OutsideState &before,
                 const UndoHistory::OutsideState &after)
        : QUndoCommand(name)
        , m_history(history)
        , m_serial(serial)
        , m_changes(std::move(changes))
        , m_before(before)
        , m_after(after)
    {
    }

    void undo() override
    {
        m_history.replay(m_changes, true, m_before);
        // The stack deletes an obsolete step once it is taken back.
        if (m_dropped)
            setObsolete(true);
    }
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        m_history.replay(m_changes, false, m_after);
    }

    std::size_t memoryBytes() const { return sizeof(*this) + m_changes.memoryBytes(); }
    std::uint64_t serial() const { return m_serial; }
    // The next undo takes the step back for good.
    void drop() { m_dropped = true; }

    // What a save did after this step: it is undone first and redone last.
    void appendSave(vantrel::RecordedChanges save, const UndoHistory::OutsideState &after)
    {
        m_changes.append(std::move(save));
        m_after = after;
    }

private:
    UndoHistory &m_history;
    std::uint64_t m_serial;
    vantrel::RecordedChanges m_changes;
    UndoHistory::OutsideState m_before;
    UndoHistory::OutsideState m_after;
    bool m_pushed = true;
    bool m_dropped = false;
};

namespace
{

// The step the stack is at: the one its undo takes back next.
RecordedStep *currentStep(const QUndoStack *stack)
{
    const int at = stack->index();
    if (at == 0)
        return nullptr;
    return dynamic_cast<RecordedStep *>(const_cast<QUndoCommand *>(stack->command(at - 1)));
}

}  // namespace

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
    m_carried = vantrel::RecordedChanges();
    m_recorder.begin();
}

void UndoHistory::endStep(const QString &name)
{
    if (!m_recorder.isRecording())
        return;
    vantrel::RecordedChanges changes = m_recorder.finish();
    if (!m_carried.empty()) {
        m_carried.append(std::move(changes));
        changes = std::exchange(m_carried, vantrel::RecordedChanges());
    }
    if (changes.empty())
        return;
    m_stack->push(
        new RecordedStep(*this, ++m_lastStepId, name, std::move(changes), m_stepStart, outsideState()));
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
    m_carried = vantrel::RecordedChanges();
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

std::uint64_t UndoHistory::currentStepId() const
{
    const RecordedStep *step = currentStep(m_stack);
    return step != nullptr ? step->serial() : 0;
}

bool UndoHistory::dropStep(std::uint64_t stepId)
{
    RecordedStep *step = currentStep(m_stack);
    if (step == nullptr || step->serial() != stepId || m_paused || m_replaying)
        return false;
    // A command under way that changed something built on the step: it
    // stays. What it changed is kept for its own step all the same.
    const bool underway = m_recorder.isRecording();
    if (underway) {
        m_carried.append(m_recorder.finish());
        if (!m_carried.empty()) {
            m_recorder.begin();
            return false;
        }
    }
    // Steps undone above it would replay onto records it no longer made;
    // pushing a command that is obsolete from the start cuts them off.
    if (m_stack->index() < m_stack->count()) {
        auto *cut = new QUndoCommand;
        cut->setObsolete(true);
        m_stack->push(cut);
    }
    step->drop();
    replayOrReport(true);
    if (underway) {
        m_stepStart = outsideState();
        m_recorder.begin();
    }
    return true;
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
