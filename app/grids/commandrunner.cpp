#include "commandrunner.h"

#include <exception>
#include <utility>

#include "dialogs.h"

CommandRunner::CommandRunner(Dialogs &dialogs)
    : m_dialogs(dialogs)
{
}

bool CommandRunner::run(const QString &name, const std::function<void()> &command)
{
    // What the user typed into a cell belongs before whatever comes next: a
    // save must write it, an open or a filter must not drop it.
    if (m_depth == 0 && m_commitOpenEdits && !m_committing) {
        m_committing = true;
        bool committed = false;
        try {
            committed = m_commitOpenEdits();
        } catch (...) {
            m_committing = false;
            throw;
        }
        m_committing = false;
        if (!committed)
            return false;
    }
    return execute(name, command);
}

bool CommandRunner::runEdit(const QString &name, const std::function<void()> &command)
{
    return execute(name, command);
}

bool CommandRunner::execute(const QString &name, const std::function<void()> &command)
{
    // The step ends after the error box too: the box runs its own event
    // loop, and a command started from there would otherwise join this one.
    struct Step
    {
        CommandSteps *steps;
        const QString &name;
        int *depth;
        Step(CommandSteps *s, const QString &n, int &d)
            : steps(d == 0 ? s : nullptr)
            , name(n)
            , depth(&d)
        {
            ++*depth;
            if (steps != nullptr)
                steps->beginStep();
        }
        void end()
        {
            if (depth == nullptr)
                return;
            --*depth;
            depth = nullptr;
            if (steps != nullptr)
                steps->endStep(name);
        }
        ~Step() { end(); }
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;
    } step(m_steps, name, m_depth);

    try {
        command();
        return true;
    } catch (const std::exception &e) {
        step.end();
        m_dialogs.showError(QString::fromUtf8(e.what()));
    } catch (...) {
        step.end();
        m_dialogs.showError(QStringLiteral("Unknown error"));
    }
    return false;
}
