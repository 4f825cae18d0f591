#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QObject>

#include "changerecorder.h"
#include "commandrunner.h"

class Dialogs;
class QUndoStack;
class WindowDisplay;

namespace vantrel
{
class CFdu;
class TDM_7zi;
}

// The undo stack of the opened document. Every user command the runner
// runs becomes one step, recorded from the tables' change notifications;
// undo and redo replay the records without running the record rules. What
// lives outside the records comes back with the step: the favourite
// groups' counters, the name and frequency caches, the status-bar values.
// Filters and sorts are the view's and stay as they are.
class UndoHistory final : public QObject, public CommandSteps
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UndoHistory)

public:
    // Nothing is owned; all outlive this object.
    UndoHistory(vantrel::TDM_7zi &db, vantrel::CFdu &doc, WindowDisplay &display, Dialogs &dialogs,
                QObject *parent = nullptr);
    ~UndoHistory() override;

    QUndoStack *stack() const { return m_stack; }

    void beginStep() override;
    void endStep(const QString &name) override;

    // While paused (a load, a save) nothing is recorded; a step in
    // progress ends without what the pause covers. Pauses do not nest.
    void setPaused(bool paused);
    // A save renumbers records outside any step. What it changes joins the
    // step the document is at, so that taking that step back returns the
    // tables to exactly what they held before it; before the first step
    // there is nothing to return to and the changes are dropped.
    void beginSave();
    void endSave();
    // A new document: nothing to take back, nothing unsaved.
    void clear();
    // The document on disk now matches the current step.
    void markSaved();
    // The document differs from what is on disk, whatever the stack holds.
    void markUnsaved();
    bool isModified() const;

    // Undo and redo, with an error box instead of an exception: a table
    // that no longer matches the records empties the stack.
    void undo();
    void redo();

    // Memory the recorded steps hold, in bytes.
    std::size_t memoryBytes() const;

    // Which step the document is at: the one undo would take back next,
    // told apart from every other step ever made; 0 when there is none.
    std::uint64_t currentStepId() const;
    // Takes back the step the document is at as though it had never been
    // made: undo replays it and then neither undo nor redo knows it, nor any
    // step that had been undone above it. Only while it is that step
    // (stepId is currentStepId()) and no command has changed anything yet;
    // a command under way that changed nothing goes on recording after it.
    // False, with nothing changed, otherwise; a replay that fails is
    // reported as undo reports it.
    bool dropStep(std::uint64_t stepId);

signals:
    void modifiedChanged(bool modified);

private:
    friend class RecordedStep;
    struct OutsideState
    {
        std::array<int, 16> favCounts{};
        std::array<std::optional<std::int64_t>, 6> status{};
    };
    OutsideState outsideState() const;
    // Replays changes one way and brings back the state outside the records.
    void replay(const vantrel::RecordedChanges &changes, bool undo, const OutsideState &state);
    void replayOrReport(bool undo);

    vantrel::TDM_7zi &m_db;
    vantrel::CFdu &m_doc;
    WindowDisplay &m_display;
    Dialogs &m_dialogs;
    vantrel::ChangeRecorder m_recorder;
    QUndoStack *m_stack;
    OutsideState m_stepStart;
    // What a command under way had changed when a drop looked at it: it
    // belongs to that command's step.
    vantrel::RecordedChanges m_carried;
    std::uint64_t m_lastStepId = 0;
    bool m_paused = false;
    bool m_replaying = false;
    std::optional<QString> m_replayError;
};
