#pragma once

#include <array>

#include <QObject>
#include <QSize>

#include "editorsettings.h"

class CommandRunner;
class DataGrid;
class TableModel;

namespace vantrel
{
class TDM_7zi;
}
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QSettings;
class NumberField;
class QToolBar;

// The three dockable panels "Satellite:", "LNB:" and "Transponders:", each a
// toolbar above a grid. They dock in any of the five dock areas or float;
// their places and sizes survive a restart.
class DockPanels final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DockPanels)

public:
    enum Panel
    {
        Satellite  // TBXDockablePanel4
        , Lnb  // TBXDockablePanel1
        , Transponder  // TBXDockablePanel2
    };
    static constexpr int PanelCount = 3;

    // Builds the panels into window at their default places.
    explicit DockPanels(QMainWindow *window);

    QDockWidget *dock(Panel panel) const { return m_docks[static_cast<std::size_t>(panel)]; }
    QToolBar *toolBar(Panel panel) const { return m_toolBars[static_cast<std::size_t>(panel)]; }
    DataGrid *grid(Panel panel) const { return m_grids[static_cast<std::size_t>(panel)]; }
    NumberField *satelliteNumber() const { return m_satelliteNumber; }
    NumberField *transponderNumber() const { return m_transponderNumber; }

    // Puts the pick lists bound to the current satellite and LNB on the
    // panels' toolbars.
    void bind(vantrel::TDM_7zi &db, TableModel *lnbs, CommandRunner *runner);

    // The three check items of "Вид" and "По умолчанию".
    void fillViewMenu(QMenu *menu, QAction *viewDefaults);

    // "По умолчанию": the satellite panel first in the first left column with
    // the LNB panel, the transponder panel in the second; all visible.
    void viewDefaults();

    // Panel places at window creation and close: the window's dock layout
    // when the file has it, otherwise the nine properties of each panel.
    void restore(const QSettings &settings);
    void save(QSettings &settings) const;

    // Which panels float and where (the named values).
    EditorSettings::NamedValues namedValues() const;
    void applyNamedValues(const EditorSettings::NamedValues &values);

    // The dock area a panel sits in, by its stored name ("TBXMultiDock3"...).
    QString currentDockName(Panel panel) const;

private:
    void place(const std::array<EditorSettings::PanelProperties, PanelCount> &properties);
    EditorSettings::PanelProperties properties(Panel panel) const;
    static EditorSettings::PanelProperties defaults(Panel panel);
    static QString panelName(Panel panel);

    QMainWindow *m_window;
    std::array<QDockWidget *, PanelCount> m_docks{};
    std::array<QToolBar *, PanelCount> m_toolBars{};
    std::array<DataGrid *, PanelCount> m_grids{};
    std::array<QString, PanelCount> m_lastDock;
    std::array<QSize, PanelCount> m_floatingSize;
    NumberField *m_satelliteNumber = nullptr;
    NumberField *m_transponderNumber = nullptr;
};
