#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The main toolbar: Open, Save, Save As, Undo, Redo, the drive and backup
// submenus, the filter toggle, the "Список" submenu, the "Вид" submenu and the about box, with their captions, hints,
// pictures and initial states. The window connects the actions.
class MainToolbar final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainToolbar)

public:
    explicit MainToolbar(QMainWindow *window);

    QToolBar *toolBar() const { return m_toolBar; }
    QAction *openItem() const { return m_open; }
    QAction *saveItem() const { return m_save; }
    QAction *saveAsItem() const { return m_saveAs; }
    QAction *undoItem() const { return m_undo; }
    QAction *redoItem() const { return m_redo; }
    QAction *flashItem() const { return m_flash; }
    QMenu *flashMenu() const { return m_flashMenu; }
    QAction *backupsItem() const { return m_backups; }
    QMenu *backupsMenu() const { return m_backupsMenu; }
    QAction *filterItem() const { return m_filter; }
    QAction *listItem() const { return m_list; }
    QAction *exportListItem() const { return m_exportList; }
    QAction *applyListItem() const { return m_applyList; }
    QAction *compareItem() const { return m_compare; }
    QAction *checkItem() const { return m_check; }
    QAction *duplicatesItem() const { return m_duplicates; }
    QAction *dedupeItem() const { return m_dedupe; }
    QMenu *viewMenu() const { return m_viewMenu; }
    QAction *viewDefaultsItem() const { return m_viewDefaults; }
    QAction *aboutItem() const { return m_about; }

    // Save, Save As, the drive and backup submenus and the filter toggle need a file.
    void setFileOpened(bool opened);

private:
    QToolBar *m_toolBar;
    QAction *m_open;
    QAction *m_save;
    QAction *m_saveAs;
    QAction *m_undo;
    QAction *m_redo;
    QAction *m_flash;
    QMenu *m_flashMenu;
    QAction *m_backups;
    QMenu *m_backupsMenu;
    QAction *m_filter;
    QAction *m_list;
    QAction *m_exportList;
    QAction *m_applyList;
    QAction *m_compare;
    QAction *m_check;
    QAction *m_duplicates;
    QAction *m_dedupe;
    QMenu *m_viewMenu;
    QAction *m_viewDefaults;
    QAction *m_about;
};
