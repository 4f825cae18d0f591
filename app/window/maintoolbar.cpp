/*
 * Builds the main window's toolbar once, in the constructor: first the actions and their menus,
 * then the buttons the bar makes for them, then adjustments to those buttons. That order matters,
 * because a button exists only after its action has been added to the bar. Nothing is connected
 * here; the window reaches the actions and menus through the accessors. Afterwards setFileOpened()
 * switches the items that need a document, while Undo and Redo are left to whoever tracks the undo
 * history.
 */
#include "maintoolbar.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace
{

// A theme picture where the desktop has one, the style's own otherwise.
QIcon picture(const char *themeName, QStyle::StandardPixmap fallback)
{
    // Asks the running application for its style, so a QApplication must exist before the toolbar
    // is built.
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

QAction *makeItem(QObject *parent, const char *objectName, const QString &caption, const QString &hint,
                  const QIcon &icon)
{
    auto *action = new QAction(icon, caption, parent);
    action->setObjectName(QString::fromLatin1(objectName));
    // Tool buttons would drop a trailing "..." of the caption.
    action->setIconText(caption);
    // Without a hint the tooltip repeats the caption, but the status tip stays empty. nameButton()
    // reads the status tip, so such a button gets an empty accessible description instead of its
    // name twice.
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    return action;
}

void nameButton(QToolBar *bar, QAction *action)
{
    // Null until the action has been added to the bar. The texts are copied once: a caption
    // changed later does not reach the accessible name, which AccessibleButton prefers to the
    // button's own text.
    if (QWidget *button = bar->widgetForAction(action)) {
        button->setObjectName(action->objectName());
        button->setAccessibleName(action->text());
        button->setAccessibleDescription(action->statusTip());
    }
}

}  // namespace

MainToolbar::MainToolbar(QMainWindow *window)
    : QObject(window)
{
    m_toolBar = new QToolBar(QStringLiteral("Main"), window);
    // QMainWindow::saveState() identifies toolbars by object name, so a new name here would cut
    // the bar off from layouts saved earlier.
    m_toolBar->setObjectName(QStringLiteral("TBXToolbar1"));
    m_toolBar->setAccessibleName(QStringLiteral("TBXToolbar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setMovable(false);

    m_open = makeItem(this, "TBXItem1", QStringLiteral("Открыть"), QStringLiteral("Open"),
                      picture("document-open", QStyle::SP_DialogOpenButton));
    // The shortcut belongs to the action and works only while the action is enabled; for Save and
    // Save As that means only while a file is open.
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_save = makeItem(this, "SaveItem", QStringLiteral("Сохранить"), QStringLiteral("Save"),
                      picture("document-save", QStyle::SP_DialogSaveButton));
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAs = makeItem(this, "SaveAsItem", QStringLiteral("Сохранить как..."), QStringLiteral("Save As..."),
                        picture("document-save-as", QStyle::SP_DriveHDIcon));
    m_saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Both enabled by the undo stack of the opened document.
    m_undo = makeItem(this, "UndoItem", QStringLiteral("Отменить"), QStringLiteral("Undo"),
                      picture("edit-undo", QStyle::SP_ArrowBack));
    m_undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_undo->setEnabled(false);
    m_redo = makeItem(this, "RedoItem", QStringLiteral("Повторить"), QStringLiteral("Redo"),
                      picture("edit-redo", QStyle::SP_ArrowForward));
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_redo->setEnabled(false);

    // The window is the parent because QAction::setMenu() does not take ownership. The menu is
    // left empty here and handed out through flashMenu().
    m_flashMenu = new QMenu(window);
    m_flashMenu->setObjectName(QStringLiteral("TBXSubmenuItem3Menu"));
    m_flash = makeItem(this, "TBXSubmenuItem3", QStringLiteral("Записать на флешку"), QString(),
                       picture("drive-removable-media", QStyle::SP_DriveFDIcon));
    m_flash->setMenu(m_flashMenu);

    m_backupsMenu = new QMenu(window);
    m_backupsMenu->setObjectName(QStringLiteral("BackupsItemMenu"));
    m_backups = makeItem(this, "BackupsItem", QStringLiteral("Резервные копии"), QStringLiteral("Backups"),
                         picture("document-revert", QStyle::SP_BrowserReload));
    m_backups->setMenu(m_backupsMenu);

    m_filter = makeItem(this, "FilterItem", QStringLiteral("Фильтр"), QStringLiteral("Filter"),
                        picture("view-filter", QStyle::SP_FileDialogContentsView));
    // A checkable action makes its button checkable, so assistive tools are offered Toggle for it
    // instead of Press.
    m_filter->setCheckable(true);

    // Kept in a local variable since its content is complete here; the entries are reached through
    // their own accessors.
    auto *listMenu = new QMenu(window);
    listMenu->setObjectName(QStringLiteral("ListItemMenu"));
    m_list = makeItem(this, "ListItem", QStringLiteral("Список"), QStringLiteral("List"),
                      picture("view-list-text", QStyle::SP_FileDialogDetailedView));
    m_list->setMenu(listMenu);
    m_exportList = makeItem(this, "ExportListItem", QStringLiteral("Экспорт..."), QString(), QIcon());
    m_applyList = makeItem(this, "ApplyListItem", QStringLiteral("Применить список..."), QString(), QIcon());
    m_compare = makeItem(this, "CompareItem", QStringLiteral("Сравнить с файлом..."), QString(), QIcon());
    m_check = makeItem(this, "CheckItem", QStringLiteral("Проверка"), QString(), QIcon());
    m_duplicates = makeItem(this, "DuplicatesItem", QStringLiteral("Дубликаты"), QString(), QIcon());
    m_dedupe = makeItem(this, "DedupeItem", QStringLiteral("Удалить дубликаты"), QString(), QIcon());
    // The menu only shows these actions; they stay owned by this object.
    listMenu->addActions({m_exportList, m_applyList, m_compare, m_check});
    listMenu->addSeparator();
    listMenu->addActions({m_duplicates, m_dedupe});

    m_viewMenu = new QMenu(window);
    m_viewMenu->setObjectName(QStringLiteral("TBXSubmenuItem1Menu"));
    // Not kept in a field: it is usable without a file, so setFileOpened() has no need of it.
    QAction *view = makeItem(this, "TBXSubmenuItem1", QStringLiteral("Вид"), QStringLiteral("View"),
                             picture("view-list-details", QStyle::SP_FileDialogListView));
    view->setMenu(m_viewMenu);
    // Not put into any menu here; it is reached through viewDefaultsItem().
    m_viewDefaults = makeItem(this, "TBXItem3", QStringLiteral("По умолчанию"), QString(), QIcon());

    m_about = makeItem(this, "TBXItem9", QStringLiteral("?"), QString(),
                       picture("help-about", QStyle::SP_MessageBoxQuestion));

    m_toolBar->addAction(m_open);
    m_toolBar->addAction(m_save);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_saveAs);
    m_toolBar->addAction(m_undo);
    m_toolBar->addAction(m_redo);
    m_toolBar->addAction(m_flash);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_filter);
    m_toolBar->addSeparator();
    m_toolBar->addAction(view);
    // The occasional tools come last, where a narrow window tucks them
    // behind the bar's extension button before the daily ones.
    m_toolBar->addAction(m_backups);
    m_toolBar->addAction(m_list);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_about);
    // Has to follow the addAction() calls above, or there would be no buttons to name. A new
    // toolbar item must be added to this list as well.
    for (QAction *action : {m_open, m_save, m_saveAs, m_undo, m_redo, m_flash, m_backups, m_filter, m_list, view, m_about})
        nameButton(m_toolBar, action);
    // Undo and Redo are known by their arrows, as in every editor; their
    // captions stay the buttons' accessible names and hints.
    for (QAction *iconOnly : {m_undo, m_redo}) {
        // Overrides, for this button alone, the text-beside-icon style set on the whole bar.
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(iconOnly)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // By default the bar gives an action with a menu a split button, where only the arrow opens
    // the menu. Here the whole button opens it, which is also what AccessibleButton::instantMenu()
    // looks for.
    for (QAction *withMenu : {m_flash, m_backups, m_list, view}) {
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(withMenu)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    setFileOpened(false);
}

void MainToolbar::setFileOpened(bool opened)
{
    // Disabling the list item closes off its whole submenu, so the entries inside need no
    // switching of their own. Open, the view submenu and the about item stay usable without a
    // file.
    for (QAction *action : {m_save, m_saveAs, m_flash, m_backups, m_filter, m_list})
        action->setEnabled(opened);
}
