#pragma once

#include <QWidget>

class DataGrid;
class QTabWidget;

// The "Фавориты" tab: the group grid beside the "ТВ" and "Радио" lists of
// the group's entries.
class FavouritesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavouritesPage)

public:
    explicit FavouritesPage(QWidget *parent = nullptr);

    DataGrid *groupGrid() const { return m_groups; }
    DataGrid *tvGrid() const { return m_tv; }
    DataGrid *radioGrid() const { return m_radio; }
    QTabWidget *kindTabs() const { return m_kinds; }

private:
    DataGrid *m_groups;
    QTabWidget *m_kinds;
    DataGrid *m_tv;
    DataGrid *m_radio;
};
