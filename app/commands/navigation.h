#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class CommandRunner;
class DataGrid;
class DockPanels;
class NumberField;
class QAction;
class QTabWidget;
class ServicePage;

namespace vantrel
{
class Table;
class TDM_7zi;
}

// Links the grids: the page control splits the services into TV and radio,
// the "Фильтр" toggle narrows transponders and services to the satellite and
// transponder chosen, the number fields move the current record to a typed
// place, and rows are dragged to another place in the stored order.
class Navigation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigation)

public:
    static const int TvPage = 0;
    static const int RadioPage = 1;
    static const int FavouritesPage = 2;
    static const int TimersPage = 3;

    // Nothing is owned; all outlive the navigation.
    Navigation(vantrel::TDM_7zi &db, QTabWidget *pages, QAction *filterItem, DockPanels &panels,
               ServicePage *tvPage, ServicePage *radioPage, CommandRunner &runner, QObject *parent = nullptr);

    // The service filter of the active tab.
    void PageControl1Change();
    // After a click on "Фильтр" (which flipped the toggle): on, the
    // satellite filter; off, every filter cleared.
    void FilterItemClick();
    // With the toggle on: transponders and services of the current satellite.
    void ApplySatelliteFilter();
    // With the toggle on: services of the current transponder.
    void ApplyTransponderFilter();
    // The favourites list of the current group and kind; the favourites tab
    // sets what it does. Runs on the page change to that tab.
    void setFavouriteFilter(std::function<void()> apply) { m_applyFavouriteFilter = std::move(apply); }
    void ApplyFavouriteFilter();
    // The filter toggle is on.
    bool filterMode() const;
    int activePage() const;

    // Moves the current record of table to the typed 1-based position in
    // the stored order. Throws std::invalid_argument for a text that is not
    // a whole number; out of range, during a sort or in an empty table
    // nothing moves.
    void MoveCurrentToPosition(vantrel::Table &table, const QString &text);

    // A press on a data row of a draggable grid remembers that record's
    // position; the release moves it to the position of the record released
    // on (MoveDraggedRecord), or moves the selected rows when there are
    // several (MoveSelectedBeside). Nothing moves during a sort.
    void rememberPressed(DataGrid *grid, int row);
    void MoveDraggedRecord(DataGrid *grid, int row);
    int rememberedPosition() const { return m_rememberedPosition; }

    // The selected records of a service grid (the current one when only it
    // is selected) move as one block, keeping their stored order, and stay
    // selected: dropped on row, just above its record (below false) or just
    // below it; one row up (step -1) or down (step 1), past the row before
    // the first or after the last of them; or so that the first of them
    // becomes the position-th record. Nothing moves during a sort or onto
    // a row of the block.
    void MoveSelectedBeside(DataGrid *grid, int row, bool below);
    void MoveSelectedStep(DataGrid *grid, int step);
    void MoveSelectedToPosition(DataGrid *grid, int position);
    // The grid of the TV or radio tab while one of them is active, else null.
    DataGrid *activeServiceGrid() const;

signals:
    // A number typed into a field or a row dropped was dealt with, whether
    // anything moved or not (the field shows the record's number again).
    void moveFinished();

private:
    void connectGrid(DataGrid *grid, void (Navigation::*filter)());
    void connectNumberField(NumberField *field, vantrel::Table &table);
    // Moves the block with move, then selects its records again.
    void moveSelected(DataGrid *grid, const std::function<bool(vantrel::Table &, const std::vector<int> &)> &move);

    vantrel::TDM_7zi &m_db;
    QTabWidget *m_pages;
    QAction *m_filterItem;
    ServicePage *m_tvPage;
    ServicePage *m_radioPage;
    CommandRunner &m_runner;
    int m_rememberedPosition = 0;
    std::function<void()> m_applyFavouriteFilter;
};
