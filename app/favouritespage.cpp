/*
 * Lays out the group grid on the left and a tab widget with two entry grids on the right, with a
 * splitter between them; filling the grids is left to users of the accessors.
 */
#include "favouritespage.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>

#include "datagrid.h"

FavouritesPage::FavouritesPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_groups = new DataGrid(QStringLiteral("DBGridEh6"), splitter);
    m_kinds = new QTabWidget(splitter);
    m_kinds->setObjectName(QStringLiteral("FavKindTabs"));
    m_kinds->setAccessibleName(m_kinds->objectName());
    m_tv = new DataGrid(QStringLiteral("DBGridEh9"), m_kinds);
    m_radio = new DataGrid(QStringLiteral("DBGridEh7"), m_kinds);
    m_kinds->addTab(m_tv, QStringLiteral("ТВ"));
    m_kinds->addTab(m_radio, QStringLiteral("Радио"));
    splitter->addWidget(m_groups);
    splitter->addWidget(m_kinds);
    // Stretch factors go by splitter position, so the groups must be added first. They share width
    // about 1 to 2.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter);
}
