#pragma once

#include <QWidget>

class DataGrid;
class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;

// The "Фавориты" tab: the group grid, a splitter, and the "ТВ" and "Радио"
// lists of the group's entries, each under a toolbar that moves the current
// entry up or down. Both lists share the "Удалить фаворит" context menu.
// The page only lays the controls out; Favourites gives them their commands.
class FavouritesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavouritesPage)

public:
    static const int TvKind = 0;
    static const int RadioKind = 1;

    explicit FavouritesPage(QWidget *parent = nullptr);

    DataGrid *groupGrid() const { return m_groups; }
    DataGrid *tvGrid() const { return m_tv; }
    DataGrid *radioGrid() const { return m_radio; }
    // The list of the kind tab shown.
    DataGrid *currentListGrid() const;
    // "glPageControl2": "ТВ" (TvKind) and "Радио" (RadioKind).
    QTabWidget *kindTabs() const { return m_kinds; }
    // The search over the entries of the list shown (Ctrl+F), by their
    // services; Esc in it empties it.
    QLineEdit *findField() const { return m_find; }

    // "Up" and "Down" of the "ТВ" toolbar (UPItem, DownItem) and the arrow
    // buttons of the "Радио" toolbar.
    QAction *tvUpItem() const { return m_tvUp; }
    QAction *tvDownItem() const { return m_tvDown; }
    QAction *radioUpItem() const { return m_radioUp; }
    QAction *radioDownItem() const { return m_radioDown; }

    // FavPopupMenu and its one item, "Удалить фаворит" (Ctrl+Del).
    QMenu *favouriteMenu() const { return m_favouriteMenu; }
    QAction *deleteFavouriteItem() const { return m_deleteFavourite; }

    // The group grid's columns at their narrow widths: the number and a
    // short name. Call after the grid is bound, which gives every column the
    // width of its field.
    void applyGroupColumnWidths();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildList(DataGrid *&grid, const QString &gridName, QToolBar *&toolBar);

    DataGrid *m_groups = nullptr;
    QLineEdit *m_find = nullptr;
    QTabWidget *m_kinds = nullptr;
    DataGrid *m_tv = nullptr;
    DataGrid *m_radio = nullptr;
    QToolBar *m_tvBar = nullptr;
    QToolBar *m_radioBar = nullptr;
    QAction *m_tvUp = nullptr;
    QAction *m_tvDown = nullptr;
    QAction *m_radioUp = nullptr;
    QAction *m_radioDown = nullptr;
    QMenu *m_favouriteMenu = nullptr;
    QAction *m_deleteFavourite = nullptr;
};
