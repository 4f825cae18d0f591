// The title bar says exactly what the window's title is: nothing is added
// to it, neither in the window nor by the platform for the real program.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWindow>

#include "documentio.h"
#include "editorfixture.h"
#include "qtestregistry.h"
#include "text1251.h"

namespace
{

const QString Plain = QStringLiteral("Channel Editor for Velmora 7R0");

// The version text of the file, read by the core alone.
QString versionOf(const QString &path)
{
    vantrel::TDM_7zi db;
    vantrel::CFdu doc(db);
    if (!vantrel::OpenFduFile(db, doc, path.toStdString()).loaded())
        return QStringLiteral("<not loaded>");
    return QString::fromStdString(vantrel::cp1251ToUtf8(doc.VersionText));
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The names the X server holds for the top-level windows of display whose
// name starts with the plain title, as a window manager would show them.
QStringList titleBars(const QString &display)
{
    QStringList titles;
    const QString tree = run(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
                             {QStringLiteral("-display"), display, QStringLiteral("-root"),
                              QStringLiteral("-children")});
    static const QRegularExpression window(QStringLiteral("^\\s*(0x[0-9a-f]+) \"")
                                           + QRegularExpression::escape(Plain));
    for (const QString &line : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = window.match(line);
        if (!match.hasMatch())
            continue;
        const QString property
            = run(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                  {QStringLiteral("-display"), display, QStringLiteral("-id"), match.captured(1),
                   QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
        // _NET_WM_NAME = "..."
        const qsizetype first = property.indexOf(QLatin1Char('"'));
        const qsizetype last = property.lastIndexOf(QLatin1Char('"'));
        if (first >= 0 && last > first)
            titles << property.mid(first + 1, last - first - 1);
    }
    return titles;
}

// Ends a started process at scope exit.
struct Stopped
{
    QProcess &process;
    ~Stopped()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

}  // namespace

class WindowTitleTest final : public QObject
{
    Q_OBJECT

private slots:
    void theTitleIsExactlyTheWindowsOwn_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("started") << "start";
        QTest::newRow("file opened") << "open";
        QTest::newRow("saved as") << "save as";
        QTest::newRow("open failed") << "failed open";
    }

    void theTitleIsExactlyTheWindowsOwn()
    {
        QFETCH(QString, step);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        QString expected = Plain;
        if (step != QStringLiteral("start")) {
            const QString path = editor.openSampleCopy();
            expected = Plain + QStringLiteral(" [") + path + QStringLiteral("][") + versionOf(path)
                       + QLatin1Char(']');
        }
        if (step == QStringLiteral("save as")) {
            const QString other = dir.filePath(QStringLiteral("other.fdu"));
            editor.dialogs.saveNames.push_back(other);
            QVERIFY(editor.window->fileCommands().saveAs());
            expected = Plain + QStringLiteral(" [") + other + QLatin1Char(']');
        }
        if (step == QStringLiteral("failed open")) {
            QVERIFY(!editor.window->fileCommands().OpenFile(dir.filePath(QStringLiteral("gone.fdu"))));
            expected = Plain;
        }
        QCOMPARE(editor.window->windowTitle(), expected);
        // What the window hands to the platform for its title bar.
        QVERIFY(editor.window->windowHandle() != nullptr);
        QCOMPARE(editor.window->windowHandle()->title(), expected);
    }

    // The program itself on an X server of its own: the title bar it gets
    // is the title with nothing appended.
    void theProgramsTitleBarIsExactlyTheTitle()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            QSKIP("reading a real title bar needs Xvfb, xwininfo and xprop");
        // The server takes a free display itself and says which on its output.
        QProcess x;
        x.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x800x24")});
        const Stopped stopX{x};
        QElapsedTimer waited;
        waited.start();
        while (!x.canReadLine() && waited.elapsed() < 20000 && x.state() != QProcess::NotRunning)
            x.waitForReadyRead(100);
        bool started = false;
        const int number = QString::fromLatin1(x.readLine()).trimmed().toInt(&started);
        if (!started)
            QSKIP(qPrintable(QStringLiteral("the X server did not start: ")
                             + QString::fromLocal8Bit(x.readAllStandardError())));
        const QString display = QStringLiteral(":%1").arg(number);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("channels.fdu"));
        QVERIFY(QFile::copy(samplePath(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Its association and settings go to the test's folder.
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), {path});
        const Stopped stopProgram{program};
        QVERIFY(program.waitForStarted());

        // The title changes once the start-up open has run.
        const QString expected = Plain + QStringLiteral(" [") + path + QStringLiteral("][") + versionOf(path)
                                 + QLatin1Char(']');
        QStringList titles;
        waited.restart();
        while (waited.elapsed() < 60000 && program.state() == QProcess::Running) {
            titles = titleBars(display);
            if (titles.size() == 1 && titles.constFirst().contains(QLatin1Char('[')))
                break;
            QTest::qWait(200);
        }
        QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
        QCOMPARE(titles, QStringList{expected});
    }
};

VANTREL_QTEST(WindowTitleTest);

#include "windowtitle_test.moc"
