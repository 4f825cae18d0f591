#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include "setting.h"

// The keys of "Vantrel.ini" that belong to the main window's section, with
// their defaults: window placement, the nine properties of each dockable
// panel, and the named values that say which panel floats and where.
namespace EditorSettings
{

// Where "Vantrel.ini" lives: the program's folder when it can be written,
// otherwise ~/.config/Vantrel (an installed program cannot write beside
// itself). Never empty.
QString settingsFilePath(const QString &programFolder);
// A folder installed programs share (/usr/bin and the like): no settings
// file is kept there, whoever runs the program.
bool isSharedProgramFolder(const QString &folder);

// The form's own section.
inline const QString FormSection = QStringLiteral("frmMain");

// The window's placement: where its inside (without the window manager's
// frame) lies in the normal state, and whether it is maximised or minimised.
// Keys "frmMain/Left", "Top", "Width", "Height" (pixels) and "State"
// ("normal", "maximised", "minimised").
struct WindowPlacement
{
    enum class State
    {
        Normal
        , Maximised
        , Minimised
    };
    QRect normal;
    State state = State::Normal;

    bool operator==(const WindowPlacement &) const = default;
};
// Nothing when the file lacks a position or a size.
std::optional<WindowPlacement> readPlacement(const QSettings &settings);
void writePlacement(QSettings &settings, const WindowPlacement &placement);

// Earlier files kept the placement as Qt's opaque geometry block; it is read
// when the plain values are missing and removed at close, as is the opaque
// dock layout block that the panel properties replace.
inline const Setting<QByteArray> LegacyPlacement{QStringLiteral("frmMain/Placement"), {}};
inline const QString LegacyDockLayoutKey = QStringLiteral("frmMain/DockLayout");

// The nine stored properties of one dockable panel.
struct PanelProperties
{
    QString currentDock;
    bool visible = true;
    int dockPos = 0;
    int floatingWidth = 0;
    int floatingHeight = 0;
    int dockedWidth = 0;
    int dockedHeight = 0;
    int splitHeight = 0;
    int splitWidth = 0;

    bool operator==(const PanelProperties &) const = default;
};

// Reads or writes the properties of the panel named panel ("TBXDockablePanel4"),
// keys "frmMain/<panel>.<Property>"; defaults for what is missing.
PanelProperties readPanel(const QSettings &settings, const QString &panel, const PanelProperties &defaults);
void writePanel(QSettings &settings, const QString &panel, const PanelProperties &properties);

// Named values: whether the satellite (1), LNB (2) and transponder (3) panels
// float, and where.
struct NamedValues
{
    std::array<bool, 3> floating{};
    std::array<QPoint, 3> position{};
};
NamedValues readNamedValues(const QSettings &settings);
void writeNamedValues(QSettings &settings, const NamedValues &values);

}  // namespace EditorSettings
