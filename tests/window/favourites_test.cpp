// The favourite groups through the widgets: the group menu of the
// services, the lists of a group's TV and radio entries, deleting and moving
// entries with the toolbars and by dragging, and the numbers of new entries.
#include <cstdint>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "datagrid.h"
#include "editorfixture.h"
#include "gridinput.h"
#include "favourites.h"
#include "favouritespage.h"
#include "fieldtext.h"
#include "navigation.h"
#include "qtestregistry.h"
#include "tablemodel.h"

namespace
{

namespace FavF = vantrel::FavF;
namespace GroupF = vantrel::GroupF;
namespace SvcF = vantrel::SvcF;
using vantrel::Table;

DataGrid *grid(const Editor &editor, const char *name)
{
    return editor.window->findChild<DataGrid *>(QString::fromLatin1(name));
}

QTabWidget *kindTabs(const Editor &editor)
{
    return editor.window->findChild<QTabWidget *>(QStringLiteral("glPageControl2"));
}

// A click on the toolbar button of the item with this object name.
void clickItem(const Editor &editor, const QString &name)
{
    auto *item = editor.window->findChild<QAction *>(name);
    QVERIFY2(item != nullptr, qPrintable(name));
    auto *bar = qobject_cast<QToolBar *>(item->parent());
    QVERIFY(bar != nullptr && bar->isVisible());
    QTest::mouseClick(bar->widgetForAction(item), Qt::LeftButton);
}

// Opens menu as the services' context menu opens it, then clicks the item
// with this caption; false when there is none or it is disabled.
bool chooseFromMenu(QMenu *menu, const QString &caption)
{
    menu->popup(QPoint(20, 20));
    for (QAction *item : menu->actions()) {
        if (item->text() == caption && item->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
            return true;
        }
    }
    menu->hide();
    return false;
}

// The items of menu as it shows when opened: caption, group and state.
struct MenuItem
{
    QString caption;
    int group;
    bool enabled;
    friend bool operator==(const MenuItem &, const MenuItem &) = default;
};

QList<MenuItem> openedItems(QMenu *menu)
{
    menu->popup(QPoint(20, 20));
    QList<MenuItem> items;
    for (const QAction *item : menu->actions())
        items.append({item->text(), item->data().toInt(), item->isEnabled()});
    menu->hide();
    return items;
}

QString groupName(const vantrel::TDM_7zi &db, int group)
{
    return FieldText::decode(db.GroupFavTable.findByCode(group).asText(GroupF::Name));
}

// The list shown: its entries' Codes and numbers, first row first.
QList<int> listCodes(const Table &favourites)
{
    QList<int> codes;
    for (int row = 0; row < favourites.recordCount(); ++row)
        codes << favourites.row(row).asInt(FavF::Code);
    return codes;
}

QList<int> listNumbers(const Table &favourites)
{
    QList<int> numbers;
    for (int row = 0; row < favourites.recordCount(); ++row)
        numbers << favourites.row(row).asInt(FavF::N);
    return numbers;
}

QList<int> oneToN(qsizetype n)
{
    QList<int> numbers;
    for (int k = 1; k <= n; ++k)
        numbers << k;
    return numbers;
}

int servicePosition(const vantrel::TDM_7zi &db, int entryCode)
{
    const vantrel::RecordView entry = db.FavTable.findByCode(entryCode);
    return db.ServiceTable.positionOf(db.ServiceTable.findByCode(entry.asInt(FavF::Service_Code)));
}

// The entries of service in group.
QList<vantrel::RecordView> entriesOf(const vantrel::TDM_7zi &db, int service, int group)
{
    QList<vantrel::RecordView> entries;
    for (int position = 1; position <= db.FavTable.totalRecordCount(); ++position) {
        const vantrel::RecordView entry = db.FavTable.atPosition(position);
        if (entry.asInt(FavF::Service_Code) == service && entry.asInt(FavF::GroupFav_Code) == group)
            entries << entry;
    }
    return entries;
}

// Every service has bit g of FavIdx set exactly when FavTable has an entry
// of group g for it. Names the first service that breaks it.
QString favIdxMismatch(const vantrel::TDM_7zi &db)
{
    QHash<int, std::uint32_t> masks;
    for (int position = 1; position <= db.FavTable.totalRecordCount(); ++position) {
        const vantrel::RecordView entry = db.FavTable.atPosition(position);
        masks[entry.asInt(FavF::Service_Code)] |= 1u << entry.asInt(FavF::GroupFav_Code);
    }
    for (int position = 1; position <= db.ServiceTable.totalRecordCount(); ++position) {
        const vantrel::RecordView service = db.ServiceTable.atPosition(position);
        const int code = service.asInt(SvcF::Code);
        if ((static_cast<std::uint32_t>(service.asInt(SvcF::FavIdx)) & 0xFFFFu) != masks.value(code))
            return QStringLiteral("service %1").arg(code);
    }
    return QString();
}

// Rows of the services grid shown whose service has exactly this FavIdx.
QList<int> rowsWithMask(const Table &services, int mask, int count)
{
    QList<int> rows;
    for (int row = 0; row < services.recordCount() && rows.size() < count; ++row) {
        if (services.row(row).asInt(SvcF::FavIdx) == mask)
            rows << row;
    }
    return rows;
}

// The page of the services of kind.
int servicesPage(int kind)
{
    return kind == FavouritesPage::RadioKind ? Navigation::RadioPage : Navigation::TvPage;
}

// The sample opened in a shown editor, with a group menu of the test's own
// attached, as the services' context menu has one.
struct Session
{
    Session()
        : editor(dir.path())
    {
        editor.show();
        editor.openSampleCopy();
        editor.window->favourites().attachGroupMenu(&groupMenu);
    }

    vantrel::TDM_7zi &db() const { return *editor.db; }
    DataGrid *services(int kind) const
    {
        return grid(editor, kind == FavouritesPage::RadioKind ? "SVC_Rd_Grid" : "SVC_TVGridEh");
    }
    DataGrid *list(int kind) const
    {
        return grid(editor, kind == FavouritesPage::RadioKind ? "DBGridEh7" : "DBGridEh9");
    }

    // On the services page of kind, the service of row joins group.
    void addToGroup(int kind, int row, int group)
    {
        clickTab(editor.window->pageControl(), servicesPage(kind));
        clickRow(services(kind), row);
        QVERIFY(chooseFromMenu(&groupMenu, groupName(db(), group)));
    }

    // The favourites tab with the list of group and kind.
    void showList(int group, int kind)
    {
        clickTab(editor.window->pageControl(), Navigation::FavouritesPage);
        clickRow(grid(editor, "DBGridEh6"), db().GroupFavTable.rowOf(db().GroupFavTable.findByCode(group)));
        clickTab(kindTabs(editor), kind);
    }

    // The row of the index-th service of kind in no group, on its page.
    int ungroupedRow(int kind, int index)
    {
        clickTab(editor.window->pageControl(), servicesPage(kind));
        return rowsWithMask(db().ServiceTable, 0, index + 1).value(index, -1);
    }

    // Three services of kind in no group join group (a group the sample
    // leaves empty); their entries in the order added. Reversed, the later a
    // service is stored, the earlier it joins.
    QList<int> threeEntries(int kind, int group, bool reversed)
    {
        QList<int> rows{ungroupedRow(kind, 2), ungroupedRow(kind, 12), ungroupedRow(kind, 25)};
        if (reversed)
            rows = {rows[2], rows[1], rows[0]};
        for (int row : rows)
            addToGroup(kind, row, group);
        showList(group, kind);
        return listCodes(db().FavTable);
    }

    QTemporaryDir dir;
    Editor editor;
    QMenu groupMenu;
};

constexpr int EmptyGroup = 10;  // "Группа 11": no entries in the sample

}  // namespace

class FavouritesTest final : public QObject
{
    Q_OBJECT

private slots:
    void theTabLaysOutGroupsAndBothLists()
    {
        Session s;
        clickTab(s.editor.window->pageControl(), Navigation::FavouritesPage);
        DataGrid *groups = grid(s.editor, "DBGridEh6");
        const TableModel *groupModel = groups->tableModel();
        QCOMPARE(groupModel->columnCount(), 2);
        QVERIFY(!(groupModel->flags(groupModel->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(groupModel->flags(groupModel->index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(groups->columnWidth(0) < groups->columnWidth(1));

        QTabWidget *kinds = kindTabs(s.editor);
        QCOMPARE(kinds->count(), 2);
        QCOMPARE(kinds->tabText(FavouritesPage::TvKind), QStringLiteral("ТВ"));
        QCOMPARE(kinds->tabText(FavouritesPage::RadioKind), QStringLiteral("Радио"));

        for (const char *name : {"DBGridEh9", "DBGridEh7"}) {
            const TableModel *model = grid(s.editor, name)->tableModel();
            QStringList fields;
            for (int column = 0; column < model->columnCount(); ++column) {
                fields << QString::fromStdString(model->table().fieldDef(model->fieldAt(column)).name);
                QVERIFY(!(model->flags(model->index(0, column)) & Qt::ItemIsEditable));
            }
            QCOMPARE(fields,
                     (QStringList{QStringLiteral("N"), QStringLiteral("SeviceName"), QStringLiteral("SatName")}));
        }

        auto *up = s.editor.window->findChild<QAction *>(QStringLiteral("UPItem"));
        auto *down = s.editor.window->findChild<QAction *>(QStringLiteral("DownItem"));
        QCOMPARE(up->text(), QStringLiteral("Up"));
        QCOMPARE(down->text(), QStringLiteral("Down"));
        for (const auto &[name, hint] : {std::pair{"RdUPItem", "Up"}, std::pair{"RdDownItem", "Down"}}) {
            auto *arrow = s.editor.window->findChild<QAction *>(QString::fromLatin1(name));
            QVERIFY(arrow->text().isEmpty());
            QCOMPARE(arrow->toolTip(), QString::fromLatin1(hint));
            QVERIFY(!arrow->icon().isNull());
        }

        auto *menu = s.editor.window->findChild<QMenu *>(QStringLiteral("FavPopupMenu"));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Удалить фаворит"));
        QCOMPARE(menu->actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    }

    void titlesAndKeysNeitherSortNorAddNorDelete()
    {
        Session s;
        s.showList(2, FavouritesPage::TvKind);
        Table &favourites = s.db().FavTable;
        DataGrid *list = s.list(FavouritesPage::TvKind);
        const int total = favourites.totalRecordCount();
        const QList<int> shown = listCodes(favourites);

        QHeaderView *header = list->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QVERIFY(!favourites.isSorted());
        QCOMPARE(listCodes(favourites), shown);

        clickRow(list, static_cast<int>(shown.size()) - 1);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Insert);
        QCOMPARE(favourites.totalRecordCount(), total);

        // Groups are renamed in place, never added or deleted.
        DataGrid *groups = grid(s.editor, "DBGridEh6");
        clickRow(groups, 3);
        QTest::keyClick(groups, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(s.db().GroupFavTable.totalRecordCount(), 16);
        QVERIFY(s.editor.dialogs.questions.isEmpty());
        QVERIFY(!s.editor.window->isModified());
    }

    void theGroupMenuListsTheGroupsTheServiceIsNotIn()
    {
        Session s;
        const Table &services = s.db().ServiceTable;
        const QList<int> inTwoAndSeven = rowsWithMask(services, 4 | 128, 1);
        QCOMPARE(inTwoAndSeven.size(), 1);
        clickRow(s.services(FavouritesPage::TvKind), inTwoAndSeven.first());

        QList<MenuItem> expected;
        for (int group = 0; group < 16; ++group)
            expected.append({groupName(s.db(), group), group, group != 2 && group != 7});
        QCOMPARE(expected[2].caption, QStringLiteral("Спорт"));
        QCOMPARE(openedItems(&s.groupMenu), expected);
        // Each opening lists the groups afresh, once.
        QCOMPARE(openedItems(&s.groupMenu), expected);

        // A name typed into the group grid is the caption the next time.
        clickTab(s.editor.window->pageControl(), Navigation::FavouritesPage);
        DataGrid *groups = grid(s.editor, "DBGridEh6");
        const QModelIndex name = groups->model()->index(3, 1);
        // A double click: press, release, then the second press arrives as the double click.
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, Qt::NoModifier, groups->visualRect(name).center());
        QTest::mouseDClick(groups->viewport(), Qt::LeftButton, Qt::NoModifier, groups->visualRect(name).center());
        auto *typed = groups->findChild<QLineEdit *>();
        QVERIFY(typed != nullptr);
        typed->selectAll();
        // Keys of a Russian layout carry their letter as text.
        for (const QChar letter : QStringLiteral("Сериалы"))
            QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        QTest::keyClick(typed, Qt::Key_Return);
        // The delegate commits from the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(openedItems(&s.groupMenu)[3].caption, QStringLiteral("Сериалы"));

        // The services' own context menu is filled the same way.
        if (auto *servicesMenu = s.editor.window->findChild<QMenu *>(QStringLiteral("TBXSubmenuItem2")))
            QCOMPARE(openedItems(servicesMenu).size(), 16);
    }

    void addingPutsTheServiceInTheGroup_data()
    {
        QTest::addColumn<int>("groupBits");  // the service's groups in the sample
        QTest::addColumn<int>("strayBits");  // set above the sixteen groups first
        QTest::addColumn<int>("expected");
        QTest::newRow("in no group") << 0 << 0 << 4;
        QTest::newRow("in another group") << 1 << 0 << 5;
        QTest::newRow("bit 16 set") << 0 << 0x10000 << 4;
        QTest::newRow("high bits set") << 128 << 0x7FFF0000 << 132;
    }

    void addingPutsTheServiceInTheGroup()
    {
        QFETCH(int, groupBits);
        QFETCH(int, strayBits);
        QFETCH(int, expected);
        Session s;
        Table &services = s.db().ServiceTable;
        const int row = rowsWithMask(services, groupBits, 1).value(0, -1);
        QVERIFY(row >= 0);
        if (strayBits != 0) {
            services.setCurrentRow(row);
            TableModel::postField(services, SvcF::FavIdx, vantrel::Value(groupBits | strayBits));
        }
        const int count = s.editor.window->document().FavCounts[2];
        const int total = s.db().FavTable.totalRecordCount();

        s.addToGroup(FavouritesPage::TvKind, row, 2);
        const vantrel::RecordView service = services.row(row);
        const int code = service.asInt(SvcF::Code);
        QCOMPARE(service.asInt(SvcF::FavIdx), expected);
        const QList<vantrel::RecordView> entries = entriesOf(s.db(), code, 2);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().asInt(FavF::N), count + 1);
        QCOMPARE(entries.first().asInt(FavF::TypCh), 1);
        QCOMPARE(entries.first().asText(FavF::SatName), service.asText(SvcF::SatName));
        QCOMPARE(s.db().FavTable.totalRecordCount(), total + 1);
        QCOMPARE(s.editor.window->document().FavCounts[2], count + 1);
        QVERIFY(s.editor.window->isModified());
        QCOMPARE(favIdxMismatch(s.db()), QString());

        // In the group now: its item is disabled, and adding again changes nothing.
        QVERIFY(!openedItems(&s.groupMenu)[2].enabled);
        s.editor.window->favourites().GrFavItemClick(2);
        QCOMPARE(s.db().FavTable.totalRecordCount(), total + 1);
        QCOMPARE(s.editor.window->document().FavCounts[2], count + 1);

        // The new entry is at the end of the group's list.
        s.showList(2, FavouritesPage::TvKind);
        QCOMPARE(listCodes(s.db().FavTable).last(), entries.first().asInt(FavF::Code));
    }

    void deletingAnEntryTakesTheServiceOutOfTheGroup()
    {
        Session s;
        const QList<int> entries = s.threeEntries(FavouritesPage::TvKind, EmptyGroup, false);
        const Table &favourites = s.db().FavTable;
        QCOMPARE(listNumbers(favourites), (QList<int>{1, 2, 3}));
        const int second = favourites.findByCode(entries[1]).asInt(FavF::Service_Code);
        DataGrid *list = s.list(FavouritesPage::TvKind);

        clickRow(list, 1);
        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(listCodes(favourites), (QList<int>{entries[0], entries[2]}));
        QCOMPARE(listNumbers(favourites), (QList<int>{1, 3}));
        QCOMPARE(s.db().ServiceTable.findByCode(second).asInt(SvcF::FavIdx), 0);
        QCOMPARE(s.editor.window->document().FavCounts[EmptyGroup], 2);
        QVERIFY(s.editor.dialogs.questions.isEmpty());

        // The next service to join numbers after the count, not after the list.
        s.addToGroup(FavouritesPage::TvKind, s.ungroupedRow(FavouritesPage::TvKind, 40), EmptyGroup);
        s.showList(EmptyGroup, FavouritesPage::TvKind);
        QCOMPARE(listNumbers(favourites), (QList<int>{1, 3, 3}));

        // The context menu's item deletes the entry under the pointer.
        const QPoint at = rowCentre(list, 0);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menuEvent);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QStringLiteral("FavPopupMenu"));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menu->actions().first()).center());
        QCOMPARE(listCodes(favourites).size(), 2);
        QVERIFY(!listCodes(favourites).contains(entries[0]));
        QCOMPARE(s.editor.window->document().FavCounts[EmptyGroup], 2);
        QCOMPARE(favIdxMismatch(s.db()), QString());

        // An empty list has nothing to delete.
        s.showList(EmptyGroup + 1, FavouritesPage::TvKind);
        QCOMPARE(favourites.recordCount(), 0);
        const int total = favourites.totalRecordCount();
        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(favourites.totalRecordCount(), total);
        QCOMPARE(s.editor.window->document().FavCounts[EmptyGroup + 1], 0);
    }

    void upAndDownMoveTheEntryAndItsService_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("order");  // of the three entries afterwards
        QTest::addColumn<bool>("reversed");  // the services stored in the opposite order
        QTest::addColumn<bool>("sorted");  // the services sorted on their names
        const int tv = FavouritesPage::TvKind;
        const int radio = FavouritesPage::RadioKind;
        QTest::newRow("up from the middle") << tv << "UPItem" << 1 << QList<int>{1, 0, 2} << false << false;
        QTest::newRow("up from the last") << tv << "UPItem" << 2 << QList<int>{0, 2, 1} << false << false;
        QTest::newRow("up, services reversed") << tv << "UPItem" << 1 << QList<int>{1, 0, 2} << true << false;
        QTest::newRow("down from the middle") << tv << "DownItem" << 1 << QList<int>{0, 2, 1} << false << false;
        QTest::newRow("down from the first") << tv << "DownItem" << 0 << QList<int>{1, 0, 2} << false << false;
        QTest::newRow("down, services reversed") << tv << "DownItem" << 1 << QList<int>{0, 2, 1} << true << false;
        QTest::newRow("up on the first") << tv << "UPItem" << 0 << QList<int>{0, 1, 2} << false << false;
        QTest::newRow("down on the last") << tv << "DownItem" << 2 << QList<int>{0, 1, 2} << false << false;
        QTest::newRow("radio arrow up") << radio << "RdUPItem" << 2 << QList<int>{0, 2, 1} << false << false;
        QTest::newRow("radio arrow down") << radio << "RdDownItem" << 0 << QList<int>{1, 0, 2} << true << false;
        QTest::newRow("services sorted") << tv << "UPItem" << 1 << QList<int>{1, 0, 2} << false << true;
    }

    void upAndDownMoveTheEntryAndItsService()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(int, selected);
        QFETCH(QList<int>, order);
        QFETCH(bool, reversed);
        QFETCH(bool, sorted);
        Session s;
        Table &services = s.db().ServiceTable;
        Table &favourites = s.db().FavTable;
        if (sorted)
            services.setSort("Name", false);
        const QList<int> entries = s.threeEntries(kind, EmptyGroup, reversed);
        QCOMPARE(entries.size(), 3);
        // Stale numbers show that the list is numbered afresh whatever moves.
        for (int row = 0; row < 3; ++row) {
            favourites.setCurrentRow(row);
            TableModel::postField(favourites, FavF::N, vantrel::Value(7 + row));
        }

        const QList<int> servicesBefore = storedCodes(services);
        QList<int> entriesExpected = storedCodes(favourites);
        QList<int> servicesExpected = servicesBefore;
        const bool up = item.contains(QStringLiteral("UP"));
        const int neighbour = selected + (up ? -1 : 1);
        if (neighbour >= 0 && neighbour < 3) {
            // The entry lands right before (up) or after (down) its
            // neighbour, and its service beside the neighbour's service.
            auto place = [up](QList<int> &codes, int moved, int beside) {
                codes.removeOne(moved);
                codes.insert(codes.indexOf(beside) + (up ? 0 : 1), moved);
            };
            place(entriesExpected, entries[selected], entries[neighbour]);
            if (!sorted) {
                auto serviceOf = [&](int entry) { return favourites.findByCode(entry).asInt(FavF::Service_Code); };
                place(servicesExpected, serviceOf(entries[selected]), serviceOf(entries[neighbour]));
            }
        }

        clickRow(s.list(kind), selected);
        clickItem(s.editor, item);
        QList<int> shown;
        for (int index : order)
            shown << entries[index];
        QCOMPARE(listCodes(favourites), shown);
        QCOMPARE(listNumbers(favourites), (QList<int>{1, 2, 3}));
        QCOMPARE(storedCodes(favourites), entriesExpected);
        QCOMPARE(storedCodes(services), servicesExpected);
        if (!sorted && shown != entries) {
            const int moved = servicePosition(s.db(), entries[selected]);
            QCOMPARE(moved, servicePosition(s.db(), entries[neighbour]) + (up ? -1 : 1));
        }
        // The moved entry stays current, so the next click moves it on.
        QCOMPARE(favourites.asInt(FavF::Code), entries[selected]);
        QCOMPARE(s.list(kind)->currentIndex().row(), static_cast<int>(shown.indexOf(entries[selected])));
        QCOMPARE(favIdxMismatch(s.db()), QString());
    }

    void downOntoTheLastRecordOfBothTables()
    {
        Session s;
        Table &services = s.db().ServiceTable;
        Table &favourites = s.db().FavTable;
        // The last service joins the radio group: its entry is the last of
        // FavTable and of the list.
        clickTab(s.editor.window->pageControl(), Navigation::RadioPage);
        const int lastRow = services.recordCount() - 1;
        QCOMPARE(services.positionOf(services.row(lastRow)), services.totalRecordCount());
        s.addToGroup(FavouritesPage::RadioKind, lastRow, 8);
        s.showList(8, FavouritesPage::RadioKind);
        const QList<int> before = listCodes(favourites);
        const int rows = static_cast<int>(before.size());
        const int moved = before[rows - 2];

        clickRow(s.list(FavouritesPage::RadioKind), rows - 2);
        clickItem(s.editor, QStringLiteral("RdDownItem"));
        QCOMPARE(listCodes(favourites).last(), moved);
        QCOMPARE(listCodes(favourites)[rows - 2], before.last());
        QCOMPARE(favourites.atPosition(favourites.totalRecordCount()).asInt(FavF::Code), moved);
        QCOMPARE(servicePosition(s.db(), moved), services.totalRecordCount());
        QCOMPARE(listNumbers(favourites), oneToN(rows));
    }

    void draggingMovesTheEntryAndItsService()
    {
        Session s;
        const QList<int> e = s.threeEntries(FavouritesPage::TvKind, EmptyGroup, false);
        const Table &favourites = s.db().FavTable;
        DataGrid *list = s.list(FavouritesPage::TvKind);

        dragRow(list, 0, 2);
        QCOMPARE(listCodes(favourites), (QList<int>{e[1], e[2], e[0]}));
        QCOMPARE(listNumbers(favourites), (QList<int>{1, 2, 3}));
        QCOMPARE(servicePosition(s.db(), e[0]), servicePosition(s.db(), e[2]) + 1);

        dragRow(list, 2, 0);
        QCOMPARE(listCodes(favourites), (QList<int>{e[0], e[1], e[2]}));
        QCOMPARE(servicePosition(s.db(), e[0]), servicePosition(s.db(), e[1]) - 1);

        // Released where it was pressed, nothing moves.
        const QList<int> services = storedCodes(s.db().ServiceTable);
        const QList<int> entries = storedCodes(favourites);
        dragRow(list, 1, 1);
        QCOMPARE(storedCodes(s.db().ServiceTable), services);
        QCOMPARE(storedCodes(favourites), entries);
        QCOMPARE(favIdxMismatch(s.db()), QString());
    }

    void theListFollowsTheGroupAndTheKind()
    {
        Session s;
        const Table &favourites = s.db().FavTable;
        // One radio service joins the TV group "Спорт".
        s.addToGroup(FavouritesPage::RadioKind, s.ungroupedRow(FavouritesPage::RadioKind, 0), 2);
        const int radioService = s.db().ServiceTable.asInt(SvcF::Code);

        s.showList(2, FavouritesPage::TvKind);
        QCOMPARE(favourites.filter(), std::string("GroupFav_Code=2 and TypCh=1"));
        QCOMPARE(s.list(FavouritesPage::TvKind)->model()->rowCount(), 149);
        for (int row = 0; row < favourites.recordCount(); ++row) {
            QCOMPARE(favourites.row(row).asInt(FavF::GroupFav_Code), 2);
            QCOMPARE(favourites.row(row).asInt(FavF::TypCh), 1);
        }

        clickTab(kindTabs(s.editor), FavouritesPage::RadioKind);
        QCOMPARE(favourites.filter(), std::string("GroupFav_Code=2 and TypCh=0"));
        QCOMPARE(s.list(FavouritesPage::RadioKind)->model()->rowCount(), 1);
        QCOMPARE(favourites.row(0).asInt(FavF::Service_Code), radioService);

        // A key that moves through the groups shows the next group's list.
        DataGrid *groups = grid(s.editor, "DBGridEh6");
        QTest::keyClick(groups, Qt::Key_Down);
        QCOMPARE(favourites.filter(), std::string("GroupFav_Code=3 and TypCh=0"));
        clickRow(groups, 8);
        QCOMPARE(favourites.filter(), std::string("GroupFav_Code=8 and TypCh=0"));
        QCOMPARE(s.list(FavouritesPage::RadioKind)->model()->rowCount(), 224);
        clickTab(kindTabs(s.editor), FavouritesPage::TvKind);
        QCOMPARE(favourites.recordCount(), 0);

        // Coming back to the tab shows the list again, whatever changed the
        // filter meanwhile.
        clickTab(s.editor.window->pageControl(), Navigation::TvPage);
        s.db().FavTable.setFilter("");
        clickTab(s.editor.window->pageControl(), Navigation::FavouritesPage);
        QCOMPARE(favourites.filter(), std::string("GroupFav_Code=8 and TypCh=1"));
    }

    void afterASaveAGroupNumbersFromOne()
    {
        Session s;
        QVERIFY(s.editor.window->document().FavCounts[5] > 0);
        QVERIFY(s.editor.window->fileCommands().save());
        const int row = s.ungroupedRow(FavouritesPage::TvKind, 0);
        s.addToGroup(FavouritesPage::TvKind, row, 5);
        const int code = s.db().ServiceTable.row(row).asInt(SvcF::Code);
        const QList<vantrel::RecordView> entries = entriesOf(s.db(), code, 5);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().asInt(FavF::N), 1);
        QCOMPARE(s.editor.window->document().FavCounts[5], 1);
    }
};

VANTREL_QTEST(FavouritesTest);

#include "favourites_test.moc"
