#pragma once

#include <functional>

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

    // Runs command. Returns false when an error escaped it (already shown).
    // name says what the command does, in the user's words.
    bool run(const QString &name, const std::function<void()> &command);

    // Not owned; null stops telling.
    void setSteps(CommandSteps *steps) { m_steps = steps; }

    Dialogs &dialogs() const { return m_dialogs; }

private:
    Dialogs &m_dialogs;
    CommandSteps *m_steps = nullptr;
    int m_depth = 0;
};
