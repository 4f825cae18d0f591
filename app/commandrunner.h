#pragma once

#include <functional>

#include <QString>

class Dialogs;

// The one place every user command runs through: an error escaping the
// command is shown in an error box with its text and the program keeps
// running. (Undo will wrap the same place.)
class CommandRunner final
{
public:
    explicit CommandRunner(Dialogs &dialogs);

    // Runs command. Returns false when an error escaped it (already shown).
    // name says what the command does, in the user's words.
    bool run(const QString &name, const std::function<void()> &command);

    Dialogs &dialogs() const { return m_dialogs; }

private:
    Dialogs &m_dialogs;
};
