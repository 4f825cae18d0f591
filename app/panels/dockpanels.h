#pragma once

#include <array>
#include <optional>

#include <QObject>
#include <QPoint>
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

    // Panel places at window creation and close: the nine properties of
    // each panel. What was read is written back unless the user changed it:
    // for a panel that was hidden or floating the whole time, and for what
    // the window's layout made of a stored size, the file keeps its values.
    void restore(const QSettings &settings);
    void save(QSettings &settings) const;
    // Notes how the panels stand once the window is shown with the stored
    // layout applied; only a difference from this counts as the user's change.
    void settle();

    // Which panels float and where (the named values). A panel that is
    // docked keeps the floating position it had last.
    EditorSettings::NamedValues namedValues() const;
    void applyNamedValues(const EditorSettings::NamedValues &values);

    // The dock area a panel sits in, by its stored name ("TBXMultiDock3"...).
    QString currentDockName(Panel panel) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Properties = std::array<EditorSettings::PanelProperties, PanelCount>;

    void place(const Properties &properties);
    // The properties as the window shows them now.
    EditorSettings::PanelProperties properties(Panel panel) const;
    static EditorSettings::PanelProperties defaults(Panel panel);
    static QString panelName(Panel panel);

    QMainWindow *m_window;
    std::array<QDockWidget *, PanelCount> m_docks{};
    std::array<QToolBar *, PanelCount> m_toolBars{};
    std::array<DataGrid *, PanelCount> m_grids{};
    std::array<QString, PanelCount> m_lastDock;
    // Where each panel floats, or floated last: kept while it is docked.
    std::array<QSize, PanelCount> m_floatingSize;
    std::array<QPoint, PanelCount> m_floatingPos;
    Properties m_read;  // from the settings file, or the defaults
    std::optional<Properties> m_settled;
    NumberField *m_satelliteNumber = nullptr;
    NumberField *m_transponderNumber = nullptr;
};
