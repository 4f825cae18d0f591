#include "editor.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "DataModule_7zi.h"
#include "Unit1.h"
#include "fileassociation.h"
#include "programinfo.h"

namespace
{

bool displayConfigured()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void failWithoutDisplay()
{
    std::fputs("vantrel: cannot open a window: no display is available (is DISPLAY or WAYLAND_DISPLAY set?)\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// The platform plugin ends the process with a fatal message when it cannot
// reach the display it was given; that becomes the same one clear line.
void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        failWithoutDisplay();
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

int runEditor(int argc, char **argv)
{
    if (!displayConfigured())
        failWithoutDisplay();
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    // A name but no display name: the platform appends a display name to
    // every window title, and the main window's title is exactly its own.
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QApplication::setApplicationVersion(QString::fromLatin1(vantrel::ProgramVersion));
    // The desktop matches the window to its menu entry by this name. The entry
    // written for the user is named after the program, as Qt's default is.
    if (FileAssociation().installedEntryFound())
        QApplication::setDesktopFileName(QString::fromLatin1(vantrel::DesktopId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vantrel.png")));

    try {
        EditorEnvironment environment;
        environment.arguments = QApplication::arguments().mid(1);
        // Declared before the window so that the window, whose models listen
        // to the database, is destroyed first on every path.
        std::unique_ptr<vantrel::TDM_7zi> DM_7zi;
        auto frmMain = std::make_unique<TfrmMain>(environment);
        DM_7zi = std::make_unique<vantrel::TDM_7zi>(&frmMain->display());
        frmMain->setDatabase(*DM_7zi);
        frmMain->show();
        const int status = QApplication::exec();
        frmMain.reset();
        return status;
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Vantrel"), QString::fromUtf8(e.what()));
    }
    return 1;
}
