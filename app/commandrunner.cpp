/*
 * Runs a command and turns whatever it throws into an error box and a false result, so the slots
 * that call it need no try of their own.
 */
#include "commandrunner.h"

#include <exception>

#include "dialogs.h"

CommandRunner::CommandRunner(Dialogs &dialogs)
    : m_dialogs(dialogs)
{
}

bool CommandRunner::run(const QString &name, const std::function<void()> &command)
{
    Q_UNUSED(name);
    try {
        command();
        return true;
    } catch (const std::exception &e) {
        m_dialogs.showError(QString::fromUtf8(e.what()));
    } catch (...) {
        m_dialogs.showError(QStringLiteral("Unknown error"));
    }
    return false;
}
