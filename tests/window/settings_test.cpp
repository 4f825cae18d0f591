// The window's layout between runs: "Vantrel.ini" written at close and read
// at the next start, the view defaults, the association written at start.
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QSettings>
#include <QTableView>

#include "datagrid.h"
#include "dockpanels.h"
#include "editorsettings.h"
#include "editorfixture.h"
#include "qtestregistry.h"
#include "servicepage.h"

namespace
{

// Where two settings files part, for the failure message.
QString firstDifference(const QByteArray &expected, const QByteArray &written)
{
    const QList<QByteArray> a = expected.split('\n');
    const QList<QByteArray> b = written.split('\n');
    // Runs to the end of the longer list. Past the end of the shorter one value() gives an empty
    // array, so an added or lost line is reported against empty text instead of reading out of
    // range.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Both texts go into the message in one arg() call, so a percent sign with a digit inside
        // a settings line is not taken for a place to fill.
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1: read \"%2\", written \"%3\"")
                .arg(i + 1)
                .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(b.value(i)));
    }
    return {};
}

// A grid layout entry as the program writes it: position and width first.
QStringList columnEntry(int position, int width)
{
    // A list and not one string: QSettings writes a list with bare commas but puts quotes round a
    // string that holds commas, and the files are compared byte for byte. columnEntry(0, 190) is
    // stored as 0,190,0,1,-1,0,0.
    return QStringLiteral("%1,%2,0,1,-1,0,0").arg(position).arg(width).split(QLatin1Char(','));
}

// Starts the editor on file with the settings in folder, and closes it.
void startAndClose(const QString &folder, const QString &file)
{
    // The settings are written by close(), so a caller may read the file once this returns. A
    // failed check here leaves only this function; the calling test goes on to its next line.
    Editor editor(folder, {file});
    editor.show();
    QVERIFY(editor.window->close());
}

}  // namespace

// Each test has its own temporary folder, which holds the editor's "Vantrel.ini". Starting a
// second editor on the same folder is what stands for the next run of the program.
class SettingsTest final : public QObject
{
    Q_OBJECT

private slots:
    void firstStartUsesTheDefaultsAndCloseWritesThem()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("channels.fdu"));
        // The tests open a copy, so the sample itself stays as it is for the others.
        QVERIFY(QFile::copy(samplePath(), file));
        {
            Editor editor(dir.path(), {file});
            editor.show();
            // The folder holds no settings yet, so this size and the docks below are the built-in
            // defaults.
            QCOMPARE(editor.window->size(), QSize(1023, 473));
            DockPanels &panels = editor.window->panels();
            QCOMPARE(panels.currentDockName(DockPanels::Satellite), QStringLiteral("TBXMultiDock3"));
            QCOMPARE(panels.currentDockName(DockPanels::Lnb), QStringLiteral("TBXMultiDock3"));
            QCOMPARE(panels.currentDockName(DockPanels::Transponder), QStringLiteral("TBXMultiDock4"));
            for (auto panel : {DockPanels::Satellite, DockPanels::Lnb, DockPanels::Transponder}) {
                QVERIFY(!panels.dock(panel)->isFloating());
                QVERIFY(panels.dock(panel)->isVisible());
            }
            // Starting and showing must not create the file; it appears only with the close on the
            // next line.
            QVERIFY(!QFileInfo::exists(editor.settingsPath()));
            QVERIFY(editor.window->close());
        }
        // Opened after the editor's block has ended, so it reads what the close left on disk.
        QSettings ini(dir.filePath(QStringLiteral("Vantrel.ini")), QSettings::IniFormat);
        const QStringList groups = ini.childGroups();
        for (const char *section : {"Sat", "LNB", "Tp", "SVC_Ch", "SVC_R", "frmMain"})
            QVERIFY2(groups.contains(QString::fromLatin1(section)), section);
        QVERIFY(ini.contains(QStringLiteral("Sat/SatDBGrid.Name")));
        QVERIFY(ini.contains(QStringLiteral("SVC_R/SVC_Rd_Grid.SvcId")));
        // An entry is a list of seven values, as columnEntry() builds it, with the position first
        // and the width second.
        QCOMPARE(ini.value(QStringLiteral("Tp/TpDBGrid.Freq")).toStringList().size(), 7);
        for (const char *name : {"Doc1", "Doc2", "Doc3", "Doc1_X", "Doc1_Y", "Doc2_X", "Doc2_Y", "Doc3_X", "Doc3_Y"})
            QVERIFY2(ini.contains(QStringLiteral("frmMain/") + QString::fromLatin1(name)), name);
        // Doc1 to Doc3 hold whether a panel floats, and the _X and _Y keys beside them where. They
        // are written for docked panels as well.
        QCOMPARE(ini.value(QStringLiteral("frmMain/Doc1")).toBool(), false);
        QCOMPARE(ini.value(QStringLiteral("frmMain/TBXDockablePanel2.CurrentDock")).toString(),
                 QStringLiteral("TBXMultiDock4"));

        // The file the first close wrote is what the next start reads and
        // its close writes again.
        const QByteArray first = readAll(dir.filePath(QStringLiteral("Vantrel.ini")));
        startAndClose(dir.path(), file);
        const QByteArray second = readAll(dir.filePath(QStringLiteral("Vantrel.ini")));
        QVERIFY2(second == first, qPrintable(firstDifference(first, second)));
    }

    // Starting and closing with nothing changed, again and again, writes
    // back what was read: column widths that do not fill their grid, moved
    // columns, a window nearer the screen's top than a title bar is high
    // (where a window without a frame starts), a floating panel and a
    // hidden one.
    void anUnchangedStartAndCloseWriteBackWhatTheyRead()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("channels.fdu"));
        QVERIFY(QFile::copy(samplePath(), file));
        const QString path = dir.filePath(QStringLiteral("Vantrel.ini"));
        {
            Editor editor(dir.path(), {file});
            editor.show();
            // As the user drags a title's edge and a panel out of its dock.
            DataGrid *tv = editor.window->tvPage()->grid();
            // The width set here is looked for below as the second value of the column's entry.
            tv->horizontalHeader()->resizeSection(tv->tableModel()->columnOfField(u"Name"), 150);
            // This panel's floating state is stored as Doc2, which the block below reads back as
            // true.
            editor.window->panels().dock(DockPanels::Lnb)->setFloating(true);
            QVERIFY(editor.window->close());
        }
        {
            QSettings ini(path, QSettings::IniFormat);
            const QStringList name = ini.value(QStringLiteral("SVC_Ch/SVC_TVGridEh.Name")).toStringList();
            QCOMPARE(name.value(1), QStringLiteral("150"));
            QCOMPARE(ini.value(QStringLiteral("frmMain/Doc2")).toBool(), true);
            // Values the window does not work out itself.
            ini.setValue(QStringLiteral("Sat/SatDBGrid.Name"), columnEntry(0, 190));
            // With Name at 0, N at 1 and USALS at 2 the first two columns have changed places
            // against their field order.
            ini.setValue(QStringLiteral("Sat/SatDBGrid.N"), columnEntry(1, 40));
            ini.setValue(QStringLiteral("Sat/SatDBGrid.USALS"), columnEntry(2, 61));
            ini.setValue(QStringLiteral("frmMain/Left"), 40);
            ini.setValue(QStringLiteral("frmMain/Top"), 10);
            ini.setValue(QStringLiteral("frmMain/Width"), 900);
            ini.setValue(QStringLiteral("frmMain/Height"), 520);
            // Doc2_X and Doc2_Y with the TBXDockablePanel1 sizes describe one panel, the LNB one,
            // checked below at (310, 140) and 520 by 230. TBXDockablePanel2 is the transponder
            // panel, which is to start hidden.
            ini.setValue(QStringLiteral("frmMain/Doc2_X"), 310);
            ini.setValue(QStringLiteral("frmMain/Doc2_Y"), 140);
            ini.setValue(QStringLiteral("frmMain/TBXDockablePanel1.FloatingWidth"), 520);
            ini.setValue(QStringLiteral("frmMain/TBXDockablePanel1.FloatingHeight"), 230);
            ini.setValue(QStringLiteral("frmMain/TBXDockablePanel2.Visible"), false);
        }
        // Read only after the block above has ended: QSettings writes its pending values at the
        // latest when it is destroyed, so an earlier read could miss them.
        const QByteArray read = readAll(path);
        // Each close is compared with the file as first read, not with the one before. A window
        // that moved by a pixel at every start would fail at the first close, and an error that
        // shows only after several starts has five chances to appear.
        for (int start = 1; start <= 5; ++start) {
            {
                Editor editor(dir.path(), {file});
                editor.show();
                // What was read is what shows.
                QCOMPARE(editor.window->geometry(), QRect(40, 10, 900, 520));
                DockPanels &panels = editor.window->panels();
                QDockWidget *lnb = panels.dock(DockPanels::Lnb);
                QVERIFY(lnb->isFloating());
                QCOMPARE(lnb->pos(), QPoint(310, 140));
                QCOMPARE(lnb->size(), QSize(520, 230));
                QVERIFY(panels.dock(DockPanels::Transponder)->isHidden());
                const QHeaderView *sat = panels.grid(DockPanels::Satellite)->horizontalHeader();
                // logicalIndex(0) is the column shown first; it must be Name, as the stored
                // positions ask.
                QCOMPARE(sat->logicalIndex(0),
                         panels.grid(DockPanels::Satellite)->tableModel()->columnOfField(u"Name"));
                // Closed inside the block, so the editor is gone before the file is read and
                // before the next one starts.
                QVERIFY(editor.window->close());
            }
            const QByteArray written = readAll(path);
            QVERIFY2(written == read,
                     qPrintable(QStringLiteral("close %1, ").arg(start) + firstDifference(read, written)));
        }
    }

    void aFloatingPanelFloatsAgainAtTheNextStart()
    {
        QTemporaryDir dir;
        const QPoint where(140, 160);
        {
            Editor editor(dir.path());
            editor.show();
            QDockWidget *transponders = editor.window->panels().dock(DockPanels::Transponder);
            // Floated before it is moved: while docked, the panel's place is decided by the main
            // window's layout.
            transponders->setFloating(true);
            transponders->move(where);
            QVERIFY(editor.window->close());
        }
        // The first editor has been closed and destroyed by now, so the file holds the panel's
        // last place.
        QSettings ini(dir.filePath(QStringLiteral("Vantrel.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("frmMain/Doc3")).toBool(), true);
        QCOMPARE(ini.value(QStringLiteral("frmMain/Doc3_X")).toInt(), where.x());

        Editor again(dir.path());
        again.show();
        QDockWidget *transponders = again.window->panels().dock(DockPanels::Transponder);
        QVERIFY(transponders->isFloating());
        QCOMPARE(transponders->pos(), where);
        // A panel that was left docked must not float along with the stored one.
        QVERIFY(!again.window->panels().dock(DockPanels::Satellite)->isFloating());
    }

    void aStoredLayoutPlacesKnownColumnsOnly()
    {
        QTemporaryDir dir;
        {
            QSettings ini(dir.filePath(QStringLiteral("Vantrel.ini")), QSettings::IniFormat);
            // Written as one string, which QSettings puts in quotes, unlike the bare list the
            // program writes. The column still lands at position 0, so both forms can be read.
            ini.setValue(QStringLiteral("Sat/SatDBGrid.USALS"), QStringLiteral("0,80,0,1,-1,0,0"));
            // No column has this name. The entry must neither add a column nor leave a gap at the
            // position it asks for.
            ini.setValue(QStringLiteral("Sat/SatDBGrid.Vanished"), QStringLiteral("1,500,0,1,-1,0,0"));
            // An entry that cannot be read counts as none, so N is placed by its field order after
            // the stored column.
            ini.setValue(QStringLiteral("Sat/SatDBGrid.N"), QStringLiteral("garbage"));
        }
        Editor editor(dir.path());
        editor.show();
        auto *grid = editor.window->findChild<QTableView *>(QStringLiteral("SatDBGrid"));
        QVERIFY(grid != nullptr);
        const QHeaderView *header = grid->horizontalHeader();
        // Columns: N, Name, USALS in field order; USALS was stored first.
        QCOMPARE(header->count(), 3);
        // logicalIndex() turns a shown place into a field's column: place 0 shows USALS (2), then
        // come N (0) and Name (1), which have no usable entry and keep their order.
        QCOMPARE(header->logicalIndex(0), 2);
        QCOMPARE(header->logicalIndex(1), 0);
        QCOMPARE(header->logicalIndex(2), 1);
    }

    void viewDefaultsDockAFloatingPanel()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        DockPanels &panels = editor.window->panels();
        // Two kinds of change for the defaults to undo: one panel out of its dock and one hidden.
        panels.dock(DockPanels::Lnb)->setFloating(true);
        panels.dock(DockPanels::Satellite)->hide();
        editor.window->toolbar().viewDefaultsItem()->trigger();
        // Lets the window handle the events still waiting, so that the panels have their final
        // places when these are checked.
        QCoreApplication::processEvents();
        for (auto panel : {DockPanels::Satellite, DockPanels::Lnb, DockPanels::Transponder}) {
            QVERIFY(!panels.dock(panel)->isFloating());
            QVERIFY(panels.dock(panel)->isVisible());
        }
        QCOMPARE(panels.currentDockName(DockPanels::Lnb), QStringLiteral("TBXMultiDock3"));
        QCOMPARE(panels.currentDockName(DockPanels::Transponder), QStringLiteral("TBXMultiDock4"));
        // Both panels share one dock, so its name does not tell their order; their heights do,
        // with the satellites above.
        QVERIFY(panels.dock(DockPanels::Satellite)->y() < panels.dock(DockPanels::Lnb)->y());
    }

    void associationIsWrittenAtStartAndItsFailureIsSilent()
    {
        QTemporaryDir dir;
        {
            // The window is never shown here: creating the editor is enough to write both files
            // below the folder's "xdg-data".
            Editor editor(dir.path());
            QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("xdg-data/mime/packages/vantrel-fdu.xml"))));
            QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("xdg-data/applications/vantrel.desktop"))));
        }
        // A data folder below a plain file cannot be made.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        // Opening for writing and closing again leaves an empty file.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The real folder is moved away first to free its name. The plain file then takes the name
        // "xdg-data", and no folder can be made below a file, so writing the association must
        // fail.
        QDir(dir.path()).rename(QStringLiteral("xdg-data"), QStringLiteral("old-data"));
        QFile::rename(dir.filePath(QStringLiteral("blocker")), dir.filePath(QStringLiteral("xdg-data")));
        Editor editor(dir.path());
        editor.show();
        // The failure must show neither a message nor an error, and the window must open as usual.
        QVERIFY(editor.dialogs.messages.isEmpty() && editor.dialogs.errors.isEmpty());
        QVERIFY(editor.window->isVisible());
    }

    // Beside the program when it was unpacked or built somewhere writable;
    // in the user's folder when installed, even when run as root.
    void theSettingsFileIsBesideTheProgramUnlessInstalled()
    {
        QTemporaryDir dir;
        // The variable belongs to the whole test process, so its value is kept to be put back
        // further down.
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        // Points the user's settings folder into the temporary one, so the real one is neither
        // read nor written.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        const QString own = dir.filePath(QStringLiteral("config/Vantrel/Vantrel.ini"));
        const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
        QVERIFY(QDir().mkpath(unpacked));
        const QString readOnly = dir.filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(readOnly));
        // Reading and entering stay allowed, only writing is taken away.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        // Being able to write to /usr/bin is taken as the sign that the tests run as root.
        const bool root = QFileInfo(QStringLiteral("/usr/bin")).isWritable();

        // All the paths are collected before the first comparison. A failed QCOMPARE leaves the
        // test at once, and the environment and the folder's mode would then stay changed for the
        // tests that follow.
        const QString beside = EditorSettings::settingsFilePath(unpacked);
        const QString installed = EditorSettings::settingsFilePath(QStringLiteral("/usr/bin"));
        // An empty program folder also leads to the user's folder.
        const QString noProgram = EditorSettings::settingsFilePath(QString());
        // Root may write anywhere: the folder's mode then decides nothing.
        const QString unwritable = root ? own : EditorSettings::settingsFilePath(readOnly);
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        // qgetenv() gives an empty array both for a variable that is not set and for an empty one,
        // so an empty value is taken as not set and the variable is removed.
        if (savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");

        QCOMPARE(beside, QDir(unpacked).filePath(QStringLiteral("Vantrel.ini")));
        QCOMPARE(installed, own);
        QCOMPARE(noProgram, own);
        QCOMPARE(unwritable, own);
        // Nothing in this test makes the folder "config/Vantrel", so asking for the path must have
        // made it.
        QVERIFY(QFileInfo(own).dir().exists());
    }

    void withoutADisplayTheProgramSaysSoAndStops()
    {
        // Run as a process of its own, because this test program already has its application and
        // display.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: it could name a platform that needs no display, and the
        // program would then start.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), {});
        // A program that went on running instead of stopping fails here after 30 seconds.
        QVERIFY(program.waitForFinished(30000));
        // The exit must be an orderly one with code 1; an abort inside Qt for want of a platform
        // would count as a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString error = QString::fromUtf8(program.readAllStandardError()).trimmed();
        // After trimming no line break may be left, so the message is a single line that mentions
        // the display.
        QVERIFY2(error.contains(QStringLiteral("display")) && !error.contains(QLatin1Char('\n')), qPrintable(error));
    }
};

VANTREL_QTEST(SettingsTest);

#include "settings_test.moc"
