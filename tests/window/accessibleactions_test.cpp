// A screen reader works the named controls of the toolbar, the panels and
// the pages through their accessible actions: each must do what a click on
// the control does. One editor is clicked, a second one, prepared alike, is
// worked through the default accessible action, and both must end alike
// and differ from where they started.
#include <functional>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QCryptographicHash>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "datagrid.h"
#include "editorfixture.h"
#include "gridinput.h"
#include "maintoolbar.h"
#include "qtestregistry.h"

namespace
{

namespace SatF = vantrel::SatF;

// A control: a widget by its object name, or "NAME#i" for tab i of the tab
// widget NAME.
struct Target
{
    // For a tab this is the tab bar itself, so one visibility check serves both kinds of target.
    // It stays null when no widget bears the name.
    QWidget *widget = nullptr;
    // Set only for the "NAME#i" form; click and accessibleAction branch on it.
    QTabBar *tabBar = nullptr;
    int tab = -1;
};

// A name that matches nothing gives a null widget instead of a failure here. Callers must check it
// before clicking, as click passes the pointer straight on.
Target find(Editor &editor, const QString &name)
{
    Target target;
    // "PageControl1#3" splits at the hash into the tab widget "PageControl1" and tab 3, counted
    // from 0.
    if (const qsizetype hash = name.indexOf(QLatin1Char('#')); hash >= 0) {
        auto *tabs = editor.window->findChild<QTabWidget *>(name.left(hash));
        target.tabBar = tabs != nullptr ? tabs->tabBar() : nullptr;
        target.tab = name.mid(hash + 1).toInt();
        target.widget = target.tabBar;
        return target;
    }
    target.widget = editor.window->findChild<QWidget *>(name);
    return target;
}

void click(const Target &target)
{
    // A QTabWidget is the parent of its tab bar, so the cast gets back the widget that clickTab
    // expects.
    if (target.tabBar != nullptr)
        clickTab(qobject_cast<QTabWidget *>(target.tabBar->parentWidget()), target.tab);
    else
        QTest::mouseClick(target.widget, Qt::LeftButton);
}

// The default action of the control's accessible interface; empty when it
// offers none but focus.
QString accessibleAction(const Target &target, bool run)
{
    // With run false this only reports the action's name, so a test can check that there is one
    // before anything is changed.
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(target.widget);
    // The interface found is that of the whole tab bar; each tab is a child of it, at the tab's
    // own index, and carries its own action.
    if (control != nullptr && target.tabBar != nullptr)
        control = control->child(target.tab);
    QAccessibleActionInterface *actions = control != nullptr ? control->actionInterface() : nullptr;
    // The emptiness test has to come before constFirst, which needs a non-empty list. A control
    // whose first action is setting the focus counts as offering none, since focusing it would not
    // carry out its command.
    if (actions == nullptr || actions->actionNames().isEmpty()
        || actions->actionNames().constFirst() == QAccessibleActionInterface::setFocusAction())
        return {};
    const QString name = actions->actionNames().constFirst();
    if (run)
        actions->doAction(name);
    return name;
}

// Closes the popup the next step opens (a menu runs its own event loop
// until then) and names it.
class PopupCatcher
{
public:
    // Call this just before the step that may open a popup. The timer waits in the event queue, so
    // a menu's nested loop fires it; armed afterwards, it would come too late, because the step
    // does not return until the menu closes. If no popup opens, it fires at the next processEvents
    // and caught() stays empty. The catcher must live until then, as the lambda holds this.
    void arm()
    {
        QTimer::singleShot(0, [this] {
            QWidget *popup = QApplication::activePopupWidget();
            if (popup == nullptr)
                return;
            // Class, object name and the parent's object name together tell one menu from another,
            // even when the popup itself has no name.
            m_caught = QString::fromLatin1(popup->metaObject()->className()) + QLatin1Char(' ')
                       + popup->objectName();
            if (popup->parentWidget() != nullptr)
                m_caught += QStringLiteral(" of ") + popup->parentWidget()->objectName();
            // Closing the popup ends the menu's event loop and lets the click or action return.
            popup->close();
        });
    }
    QString caught() const { return m_caught; }

private:
    QString m_caught;
};

// Everything a command may change, with the editor's folder left out.
QStringList stateOf(Editor &editor, const QString &folder, const QString &popup)
{
    // The result is a list of readable lines, so a failing comparison points at the entry that
    // differs.
    QStringList state;
    for (vantrel::Table *table : editor.db->recordTables()) {
        // Both editors loaded the same file and ran the same commands: their
        // records hold the same bytes.
        QCryptographicHash records(QCryptographicHash::Sha1);
        const auto size = static_cast<qsizetype>(table->recordSize());
        // Positions count from 1 and follow the stored order, so records hidden by a filter are
        // hashed too and a moved record changes the digest.
        for (int position = 1; position <= table->totalRecordCount(); ++position)
            records.addData(QByteArrayView(table->atPosition(position).data(), size));
        // The first arg call fills %1 to %3 together; each later one fills the lowest number left.
        // So %4/%5 is rows shown against records stored, %6 is field 0 of the current record or -1
        // without one, and %7 is the digest.
        state << QStringLiteral("%1 [%2] [%3] %4/%5 current %6 %7")
                     .arg(QString::fromStdString(table->name()), QString::fromStdString(table->filter()),
                          QString::fromStdString(table->sortFields()))
                     .arg(table->recordCount())
                     .arg(table->totalRecordCount())
                     .arg(table->current().isNull() ? -1 : table->asInt(0))
                     .arg(QString::fromLatin1(records.result().toHex()));
    }
    TfrmMain &window = *editor.window;
    const QString file = QString::fromStdString(window.document().FileName);
    // The file's contents are hashed besides its name, so a save under the same name still shows
    // as a change.
    state << window.windowTitle() << file
          << QString::fromLatin1(QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha1).toHex())
          << QStringLiteral("page %1, filter %2, modified %3")
                 .arg(window.pageControl()->currentIndex())
                 .arg(window.toolbar().filterItem()->isChecked())
                 .arg(window.isModified());
    state << editor.dialogs.questions << editor.dialogs.messages << editor.dialogs.errors
          << QStringLiteral("about %1").arg(editor.dialogs.aboutShown) << QStringLiteral("popup ") + popup;
    for (QMenu *menu : {window.toolbar().flashMenu(), window.toolbar().backupsMenu()})
        state << QStringLiteral("%1: %2 items").arg(menu->objectName()).arg(menu->actions().size());
    // Each editor works in its own temporary folder. Without this, any title, file name or message
    // holding the path would differ between two runs that did the same.
    state.replaceInStrings(folder, QStringLiteral("<folder>"));
    return state;
}

// Used for preparing a case only: it goes through the QAction and touches neither the click nor
// the accessible action being compared.
void trigger(Editor &editor, const char *action)
{
    editor.window->findChild<QAction *>(QString::fromLatin1(action))->trigger();
}

// Rows count from 0 in view order, as in Table::row.
void chooseRow(Editor &editor, const char *grid, int row)
{
    clickRow(editor.window->findChild<DataGrid *>(QString::fromLatin1(grid)), row);
}

struct Case
{
    // Becomes the test's data tag, so it names the case in the output.
    const char *name;
    // Written in the form that find() takes, either an object name or "NAME#i".
    QString control;
    int page;  // shown first
    std::function<void(Editor &, const QString &folder)> prepare;  // so that the command has work to do
};

// The list is built once and kept for the whole run. The data function hands out indexes into it
// and the test looks them up again, so both must see the same order.
const std::vector<Case> &cases()
{
    const auto none = [](Editor &, const QString &) {};
    // Leaves a fresh change behind, which gives Save something to write and Undo something to take
    // back.
    const auto addSatellite = [](Editor &editor, const QString &) { trigger(editor, "TBXItem16"); };
    // Stops at the first row whose Lnb_Index is not 255, so that clearing it makes a visible
    // difference. If there were no such row, nothing would be chosen here.
    const auto satelliteWithLnb = [](Editor &editor, const QString &) {
        const vantrel::Table &satellites = editor.db->SatelliteTable;
        for (int row = 0; row < satellites.recordCount(); ++row) {
            if (satellites.row(row).asInt(SatF::Lnb_Index) != 255) {
                chooseRow(editor, "SatDBGrid", row);
                return;
            }
        }
    };
    // Returns a preparation for the given grid. The lambda keeps only the pointer, which is fine
    // for the string literals passed below.
    const auto service = [](const char *grid) {
        return [grid](Editor &editor, const QString &) { chooseRow(editor, grid, 2); };
    };
    const auto timer = [](Editor &editor, const QString &) { chooseRow(editor, "DBGridEh1", 1); };
    // The sample's radio favourites are all in group 8.
    const auto favourite = [](int group, int kind, const char *grid) {
        // The order matters: first the group's row, then the tab that holds the grid, then a row
        // in that grid. Row 2 has two rows above it, so moving up has room.
        return [group, kind, grid](Editor &editor, const QString &) {
            chooseRow(editor, "DBGridEh6", group);
            clickTab(editor.window->findChild<QTabWidget *>(QStringLiteral("glPageControl2")), kind);
            chooseRow(editor, grid, 2);
        };
    };
    static const std::vector<Case> list{
        {"Open", QStringLiteral("TBXItem1"), TfrmMain::TvPage,
         [](Editor &editor, const QString &folder) {
             // The path lies in the editor's own folder, so stateOf can replace it and both runs
             // report the same text.
             editor.dialogs.openNames = {QDir(folder).filePath(QStringLiteral("gone.fdu"))};
         }}
        , {"Save", QStringLiteral("SaveItem"), TfrmMain::TvPage, addSatellite}
        , {"Save As", QStringLiteral("SaveAsItem"), TfrmMain::TvPage,
           [](Editor &editor, const QString &folder) {
               editor.dialogs.saveNames = {QDir(folder).filePath(QStringLiteral("other.fdu"))};
           }}
        , {"Undo", QStringLiteral("UndoItem"), TfrmMain::TvPage, addSatellite}
        , {"Redo", QStringLiteral("RedoItem"), TfrmMain::TvPage,
           [](Editor &editor, const QString &) {
               // Redo needs a step that has been undone, hence a change followed at once by its
               // undo.
               trigger(editor, "TBXItem16");
               editor.window->toolbar().undoItem()->trigger();
           }}
        , {"drive list", QStringLiteral("TBXSubmenuItem3"), TfrmMain::TvPage,
           [](Editor &editor, const QString &folder) { editor.drives.list = {folder}; }}
        , {"backups", QStringLiteral("BackupsItem"), TfrmMain::TvPage,
           [](Editor &editor, const QString &) { editor.window->fileCommands().save(); }}
        , {"filter", QStringLiteral("FilterItem"), TfrmMain::TvPage, none}
        , {"list menu", QStringLiteral("ListItem"), TfrmMain::TvPage, none}
        , {"view menu", QStringLiteral("TBXSubmenuItem1"), TfrmMain::TvPage, none}
        , {"about", QStringLiteral("TBXItem9"), TfrmMain::TvPage, none}
        , {"Clear LNB", QStringLiteral("TBXItem18"), TfrmMain::TvPage, satelliteWithLnb}
        , {"satellite LNB", QStringLiteral("SatLnbPickList"), TfrmMain::TvPage, none}
        , {"radio tab", QStringLiteral("PageControl1#1"), TfrmMain::TvPage, none}
        , {"timer tab", QStringLiteral("PageControl1#3"), TfrmMain::TvPage, none}
        , {"TV Skip", QStringLiteral("SVC_TVGridEhIsSkip"), TfrmMain::TvPage, service("SVC_TVGridEh")}
        , {"TV Lock", QStringLiteral("SVC_TVGridEhIsLock"), TfrmMain::TvPage, service("SVC_TVGridEh")}
        , {"TV sound mode", QStringLiteral("SVC_TVGridEhSoundMode"), TfrmMain::TvPage,
           service("SVC_TVGridEh")}
        , {"radio Skip", QStringLiteral("SVC_Rd_GridIsSkip"), TfrmMain::RadioPage, service("SVC_Rd_Grid")}
        , {"radio favourites tab", QStringLiteral("glPageControl2#1"), TfrmMain::FavouritesPageIndex, none}
        , {"favourite up", QStringLiteral("UPItemButton"), TfrmMain::FavouritesPageIndex,
           favourite(0, 0, "DBGridEh9")}
        , {"radio favourite down", QStringLiteral("RdDownItemButton"), TfrmMain::FavouritesPageIndex,
           favourite(8, 1, "DBGridEh7")}
        , {"Wednesday", QStringLiteral("DBCheckBoxEh_3"), TfrmMain::TimersPage, timer}
        , {"Sunday", QStringLiteral("DBCheckBoxEh_7"), TfrmMain::TimersPage, timer}
    };
    return list;
}

// One editor with the sample open and the case prepared in folder.
struct Prepared
{
    // Must stay declared before editor: the editor is built from its path, and destruction in
    // reverse order closes the editor before the folder is removed.
    QTemporaryDir folder;
    Editor editor{folder.path()};

    explicit Prepared(const Case &c)
    {
        // Wide enough for the whole toolbar, none of it behind the extension button.
        editor.window->resize(1600, 700);
        editor.show();
        editor.openSampleCopy();
        // The other pages have to be shown before the case is prepared, because preparing may
        // click rows in a grid on that page.
        if (c.page != TfrmMain::TvPage)
            clickTab(editor, c.page);
        c.prepare(editor, folder.path());
        // Lets queued events settle, so that late effects of preparing are not counted as effects
        // of the command.
        QCoreApplication::processEvents();
    }
};

}  // namespace

class AccessibleActionsTest final : public QObject
{
    Q_OBJECT

private slots:
    void accessibleActionsDoWhatAClickDoes_data()
    {
        // Only the index travels through the data table, so Case need not be known to Qt's
        // meta-type system.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << static_cast<int>(i);
    }

    void accessibleActionsDoWhatAClickDoes()
    {
        QFETCH(int, index);
        const Case &c = cases()[static_cast<std::size_t>(index)];
        PopupCatcher popups;

        Prepared clicked(c);
        const Target clickTarget = find(clicked.editor, c.control);
        // A control that is missing or on a hidden page fails here, by name, before the click.
        QVERIFY2(clickTarget.widget != nullptr && clickTarget.widget->isVisible(), qPrintable(c.control));
        // No popup has been opened yet, hence the empty name. For a command that merely opens a
        // menu, the popup line is enough to make the state after the click differ.
        const QStringList before = stateOf(clicked.editor, clicked.folder.path(), QString());
        popups.arm();
        click(clickTarget);
        // Delivers what the click queued, and fires the catcher's timer if no menu loop has done
        // so already.
        QCoreApplication::processEvents();
        const QStringList afterClick = stateOf(clicked.editor, clicked.folder.path(), popups.caught());
        // Without this check, a command that does nothing either way would pass the final
        // comparison.
        QVERIFY2(afterClick != before, "the click did nothing to compare with");

        // A second editor starts from the same prepared state, so the action does not build on
        // what the click has changed.
        Prepared worked(c);
        const Target actionTarget = find(worked.editor, c.control);
        // A dry run: a control that offers no action, or only focus, fails here.
        QVERIFY(!accessibleAction(actionTarget, false).isEmpty());
        // A catcher of its own, so the popup name caught during the click cannot stand in for one
        // the action failed to open.
        PopupCatcher actionPopups;
        actionPopups.arm();
        accessibleAction(actionTarget, true);
        QCoreApplication::processEvents();
        QCOMPARE(stateOf(worked.editor, worked.folder.path(), actionPopups.caught()), afterClick);
    }
};

VANTREL_QTEST(AccessibleActionsTest);

#include "accessibleactions_test.moc"
