#pragma once

#include <functional>
#include <utility>

#include <QString>

class Dialogs;

// What a runner tells about the commands it runs, so that each user
// command becomes one undo step.
class CommandSteps
{
public:
    virtual ~CommandSteps() = default;
    virtual void beginStep() = 0;
    // name says what the command did, in the user's words; also called
    // when the command failed part way, so what it changed can be taken back.
    virtual void endStep(const QString &name) = 0;
};

// The one place every user command runs through: an error escaping the
// command is shown in an error box with its text and the program keeps
// running. A command run from inside another belongs to the outer one's step.
class CommandRunner final
{
public:
    explicit CommandRunner(Dialogs &dialogs);

    // Runs command. Returns false when an error escaped it (already shown),
    // or when it did not run because an open cell editor held a value the
    // file cannot take (the editor stays open and says why).
    // name says what the command does, in the user's words.
    bool run(const QString &name, const std::function<void()> &command);
    // Runs the edit that commits a cell editor: as run, without committing
    // the open editors first (it is that commit).
    bool runEdit(const QString &name, const std::function<void()> &command);

    // What every command runs first: commits the open cell editor and
    // returns false when its value was refused. Empty: nothing.
    void setCommitOpenEdits(std::function<bool()> commit) { m_commitOpenEdits = std::move(commit); }

    // Not owned; null stops telling.
    void setSteps(CommandSteps *steps) { m_steps = steps; }

    Dialogs &dialogs() const { return m_dialogs; }

private:
    Dialogs &m_dialogs;
    bool execute(const QString &name, const std::function<void()> &command);

    CommandSteps *m_steps = nullptr;
    int m_depth = 0;
    std::function<bool()> m_commitOpenEdits;
    bool m_committing = false;
};
