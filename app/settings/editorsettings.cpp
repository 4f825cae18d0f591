/*
 * Decides where the settings file lives, and moves the window's placement, panel properties and
 * named values between that file and plain structs. Nothing is cached here: the caller passes in
 * the QSettings to use. Readers and writers meet only in the key names, so a key renamed in one
 * must be renamed in the other. A placement is read whole or not at all, while panels and named
 * values fall back to a default key by key.
 */
#include "editorsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "programinfo.h"

namespace EditorSettings
{

namespace
{

bool folderWritable(const QString &folder)
{
    // QFileInfo::isWritable follows permission bits only; a read-only mount
    // or an ACL says otherwise, so try it.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vantrel-probe-XXXXXX")));
    // Opening creates a uniquely named file, which QTemporaryFile removes again when probe goes
    // out of scope. A folder that does not exist fails here as well.
    return probe.open();
}

// Panel "TBXDockablePanel4" with "DockPos" gives "frmMain/TBXDockablePanel4.DockPos". The slash
// sets the section, and the dot is just part of the key.
QString panelKey(const QString &panel, const char *property)
{
    return FormSection + QLatin1Char('/') + panel + QLatin1Char('.') + QLatin1String(property);
}

QString namedKey(const QString &name)
{
    return FormSection + QLatin1Char('/') + name;
}

}  // namespace

std::optional<WindowPlacement> readPlacement(const QSettings &settings)
{
    const std::array<const char *, 4> names{"Left", "Top", "Width", "Height"};
    std::array<int, 4> numbers{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool ok = false;
        // A missing key reads as an empty string, which toInt() refuses, so it is told apart from
        // a stored 0.
        numbers[i] = settings.value(namedKey(QLatin1String(names[i]))).toString().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Only the size is checked: a position may well be negative, as on a screen left of the main
    // one.
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    WindowPlacement placement;
    placement.normal = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    // A missing or unknown state leaves the struct's default, Normal, and does not reject the
    // rectangle.
    const QString state = settings.value(namedKey(QStringLiteral("State"))).toString();
    if (state == QLatin1String("maximised"))
        placement.state = WindowPlacement::State::Maximised;
    else if (state == QLatin1String("minimised"))
        placement.state = WindowPlacement::State::Minimised;
    return placement;
}

void writePlacement(QSettings &settings, const WindowPlacement &placement)
{
    // The normal rectangle is written in every state, so a maximised window still has a size to go
    // back to. All four numbers are needed, as readPlacement() gives nothing if one is absent.
    settings.setValue(namedKey(QStringLiteral("Left")), placement.normal.x());
    settings.setValue(namedKey(QStringLiteral("Top")), placement.normal.y());
    settings.setValue(namedKey(QStringLiteral("Width")), placement.normal.width());
    settings.setValue(namedKey(QStringLiteral("Height")), placement.normal.height());
    QString state = QStringLiteral("normal");
    if (placement.state == WindowPlacement::State::Maximised)
        state = QStringLiteral("maximised");
    else if (placement.state == WindowPlacement::State::Minimised)
        state = QStringLiteral("minimised");
    settings.setValue(namedKey(QStringLiteral("State")), state);
}

bool isSharedProgramFolder(const QString &folder)
{
    // Run as root, the installed program could write there, and its file
    // would outlive the package and be shared by every user.
    const QString canonical = QDir(folder).canonicalPath();
    for (const char *shared : {vantrel::InstalledProgramFolder, "/usr/bin", "/usr/local/bin", "/bin"}) {
        // Canonical paths see through links, so /bin matches where it is a link to /usr/bin. A
        // folder that does not exist has an empty canonical path; without the first test it would
        // equal any listed folder that is missing too.
        if (!canonical.isEmpty() && canonical == QDir(QString::fromLocal8Bit(shared)).canonicalPath())
            return true;
    }
    return false;
}

QString settingsFilePath(const QString &programFolder)
{
    const QString fileName = QStringLiteral("Vantrel.ini");
    // The order matters. An empty name would make QDir mean the current directory, and for root
    // the write probe would succeed in a shared folder, so both are ruled out before probing.
    if (!programFolder.isEmpty() && !isSharedProgramFolder(programFolder) && folderWritable(programFolder))
        return QDir(programFolder).filePath(fileName);
    // The generic location carries no application name, so the program's own folder is added
    // below, for the fallback as well.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    folder += QStringLiteral("/Vantrel");
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

PanelProperties readPanel(const QSettings &settings, const QString &panel, const PanelProperties &defaults)
{
    // Each property falls back on its own, so a file holding only some of the keys gives a mix of
    // stored values and the caller's defaults.
    PanelProperties p;
    p.currentDock = Setting<QString>(panelKey(panel, "CurrentDock"), defaults.currentDock).read(settings);
    p.visible = Setting<bool>(panelKey(panel, "Visible"), defaults.visible).read(settings);
    p.dockPos = Setting<int>(panelKey(panel, "DockPos"), defaults.dockPos).read(settings);
    p.floatingWidth = Setting<int>(panelKey(panel, "FloatingWidth"), defaults.floatingWidth).read(settings);
    p.floatingHeight = Setting<int>(panelKey(panel, "FloatingHeight"), defaults.floatingHeight).read(settings);
    p.dockedWidth = Setting<int>(panelKey(panel, "DockedWidth"), defaults.dockedWidth).read(settings);
    p.dockedHeight = Setting<int>(panelKey(panel, "DockedHeight"), defaults.dockedHeight).read(settings);
    p.splitHeight = Setting<int>(panelKey(panel, "SplitHeight"), defaults.splitHeight).read(settings);
    p.splitWidth = Setting<int>(panelKey(panel, "SplitWidth"), defaults.splitWidth).read(settings);
    return p;
}

// The keys must stay the same as in readPanel(): one spelled differently would be read back as its
// default, with no error.
void writePanel(QSettings &settings, const QString &panel, const PanelProperties &p)
{
    settings.setValue(panelKey(panel, "CurrentDock"), p.currentDock);
    settings.setValue(panelKey(panel, "Visible"), p.visible);
    settings.setValue(panelKey(panel, "DockPos"), p.dockPos);
    settings.setValue(panelKey(panel, "FloatingWidth"), p.floatingWidth);
    settings.setValue(panelKey(panel, "FloatingHeight"), p.floatingHeight);
    settings.setValue(panelKey(panel, "DockedWidth"), p.dockedWidth);
    settings.setValue(panelKey(panel, "DockedHeight"), p.dockedHeight);
    settings.setValue(panelKey(panel, "SplitHeight"), p.splitHeight);
    settings.setValue(panelKey(panel, "SplitWidth"), p.splitWidth);
}

NamedValues readNamedValues(const QSettings &settings)
{
    NamedValues values;
    for (int i = 0; i < 3; ++i) {
        // Array places count from 0 but keys from 1: i = 1 reads "Doc2", "Doc2_X" and "Doc2_Y".
        // Missing keys mean a panel that does not float, at 0, 0.
        const QString doc = QStringLiteral("Doc%1").arg(i + 1);
        values.floating[static_cast<std::size_t>(i)] = Setting<bool>(namedKey(doc), false).read(settings);
        values.position[static_cast<std::size_t>(i)]
            = QPoint(Setting<int>(namedKey(doc + QStringLiteral("_X")), 0).read(settings),
                     Setting<int>(namedKey(doc + QStringLiteral("_Y")), 0).read(settings));
    }
    return values;
}

void writeNamedValues(QSettings &settings, const NamedValues &values)
{
    for (int i = 0; i < 3; ++i) {
        const QString doc = QStringLiteral("Doc%1").arg(i + 1);
        const auto at = static_cast<std::size_t>(i);
        settings.setValue(namedKey(doc), values.floating[at]);
        // The position is written whether or not the panel floats, so a docked one keeps its last
        // place.
        settings.setValue(namedKey(doc + QStringLiteral("_X")), values.position[at].x());
        settings.setValue(namedKey(doc + QStringLiteral("_Y")), values.position[at].y());
    }
}

}  // namespace EditorSettings
