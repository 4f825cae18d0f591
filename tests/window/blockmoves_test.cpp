// Several services selected in a service grid and handled as one: dragged,
// moved by Ctrl+Up / Ctrl+Down and "Переместить в…", deleted, added to a
// favourite group; each of these one undo step.
#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

#include "DataModule_7zi.h"
#include "datagrid.h"
#include "editcommands.h"
#include "editorfixture.h"
#include "favourites.h"
#include "gridinput.h"
#include "maintoolbar.h"
#include "qtestregistry.h"
#include "servicepage.h"

namespace
{

namespace FavF = vantrel::FavF;
namespace SvcF = vantrel::SvcF;

// Clicks row, then Ctrl+clicks each of more: what a user does to select
// rows here and there.
void selectRows(QTableView *view, int row, const QList<int> &more = {})
{
    clickRow(view, row);
    for (const int other : more)
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(view, other));
}

// Field 0 holds the Code. recordCount() and row() follow the rows the table shows at the moment,
// in their shown order, whereas totalRecordCount() and atPosition() go through all stored records.
QList<int> viewCodes(const vantrel::Table &table)
{
    QList<int> codes;
    for (int row = 0; row < table.recordCount(); ++row)
        codes << table.row(row).asInt(0);
    return codes;
}

// The stored order after the block's records are taken out and put back
// together just above (or below) the target record, in their stored order.
QList<int> placedBeside(QList<int> stored, const QList<int> &block, int target, bool below)
{
    // With stored 10, 11, 12, 13, 14, block 11 and 12, target 13 and below true, the rest is 10,
    // 13, 14, the insertion index is 1 + 1 = 2, and the result is 10, 13, 11, 12, 14. The target
    // must lie outside the block, or it would no longer be found after the removal.
    QList<int> moved;
    for (const int code : stored) {
        if (block.contains(code))
            moved << code;
    }
    stored.removeIf([&block](int code) { return block.contains(code); });
    // Looked up only after the removal, since taking out records ahead of the target shifts its
    // index.
    const qsizetype at = stored.indexOf(target) + (below ? 1 : 0);
    // The index grows with k; inserting each record at the same place would reverse the block.
    for (qsizetype k = 0; k < moved.size(); ++k)
        stored.insert(at + k, moved[k]);
    return stored;
}

// Sorts its own copy, for comparing two lists by content where their order may differ, such as
// rows in click order against rows from top to bottom.
QList<int> sorted(QList<int> codes)
{
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The Codes of the rows selected in grid, by row.
QList<int> selectedCodesOf(const DataGrid *grid)
{
    // Codes instead of row numbers, because a move changes the rows while the Codes still name the
    // same records.
    QList<int> codes;
    for (const int row : grid->selectedDataRows())
        codes << grid->tableModel()->table().row(row).asInt(0);
    return codes;
}

// Goes through the entries of all groups, not only the group shown, so a service in two groups
// counts twice.
int favouriteEntriesOf(const vantrel::TDM_7zi &db, const QList<int> &services)
{
    int count = 0;
    for (int position = 1; position <= db.FavTable.totalRecordCount(); ++position)
        count += services.contains(db.FavTable.atPosition(position).asInt(FavF::Service_Code)) ? 1 : 0;
    return count;
}

// The sample opened in a shown editor, as each case starts.
struct SampleEditor
{
    SampleEditor()
        : editor(dir.path())
    {
        editor.show();
        path = editor.openSampleCopy();
    }

    // Declared before editor, which takes its path when constructed. Members are destroyed in
    // reverse order, so the folder also outlives the editor.
    QTemporaryDir dir;
    Editor editor;
    QString path;  // of the copy opened
};

}  // namespace

// Expected results are built from Codes noted before the action, then compared with the table and
// the selection after it. The stored order is checked as well as the shown one, since a move has
// to leave all other records in their order.
class BlockMovesTest final : public QObject
{
    Q_OBJECT

private slots:
    void aSelectedBlockIsDraggedAsOne_data()
    {
        // The numbers are rows of the TV grid before the drag: first and more make up the
        // selection, pressed is the row the mouse takes hold of, dropped the one it lets go on. A
        // dropped of -1 means the last row.
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("more");  // Ctrl+clicked after first
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("dropped");
        // Rows 2, 3 and 4 end up just below the record of row 10. As they leave from above it,
        // that record moves up to row 7 and the block takes rows 8 to 10.
        QTest::addRow("a run, down") << 2 << QList<int>{3, 4} << 3 << 10;
        QTest::addRow("rows apart, up") << 5 << QList<int>{8, 9} << 8 << 1;
        // Dragged down from row 2, the block goes below row 4, so the rows read 0, 1, 3, 4, 2, 6,
        // 5. Row 6 moves up although the mouse went down.
        QTest::addRow("rows apart, onto a row between them") << 2 << QList<int>{6} << 2 << 4;
        QTest::addRow("to the last row") << 0 << QList<int>{1} << 0 << -1;
        QTest::addRow("onto a row of the block") << 2 << QList<int>{3, 4} << 2 << 4;
    }

    void aSelectedBlockIsDraggedAsOne()
    {
        QFETCH(int, first);
        QFETCH(QList<int>, more);
        QFETCH(int, pressed);
        QFETCH(int, dropped);
        SampleEditor sample;
        Editor &editor = sample.editor;
        DataGrid *tv = editor.window->tvPage()->grid();
        const vantrel::Table &services = editor.db->ServiceTable;
        // The last row is known only once the sample is open, so the -1 of the data is replaced
        // here.
        if (dropped < 0)
            dropped = tv->model()->rowCount() - 1;
        const QList<int> before = storedCodes(services);
        const QList<int> shown = viewCodes(services);
        QList<int> block{shown[first]};
        for (const int row : more)
            block << shown[row];
        // A drop on the block itself moves nothing: the expected order is the old one, the
        // document stays unmodified, and placedBeside, which needs a target outside the block, is
        // not called.
        const bool onBlock = block.contains(shown[dropped]);

        selectRows(tv, first, more);
        QCOMPARE(tv->selectedDataRows().size(), block.size());
        dragRow(tv, pressed, dropped);
        QVERIFY(editor.dialogs.errors.isEmpty());
        // The direction of the drag decides the side: below the target when dropped under the
        // pressed row, above it otherwise.
        const QList<int> expected
            = onBlock ? before : placedBeside(before, block, shown[dropped], dropped > pressed);
        QCOMPARE(storedCodes(services), expected);
        // The block stays selected, ready for the next move.
        QCOMPARE(sorted(selectedCodesOf(tv)), sorted(block));
        QCOMPARE(editor.window->isModified(), !onBlock);

        // One undo puts every record back.
        editor.window->toolbar().undoItem()->trigger();
        // After a drop on the block there is no move to take back, and triggering undo must leave
        // the order alone too.
        QCOMPARE(storedCodes(services), before);
    }

    void aClickInTheBlockSelectsThatRowAndASortRefusesTheDrag()
    {
        SampleEditor sample;
        Editor &editor = sample.editor;
        DataGrid *tv = editor.window->tvPage()->grid();
        const vantrel::Table &services = editor.db->ServiceTable;
        const QList<int> before = storedCodes(services);

        selectRows(tv, 2, {3, 4});
        clickRow(tv, 3);
        // A press on a selected row could start a drag of the whole block. Released without one,
        // it selects just that row.
        QCOMPARE(tv->selectedDataRows(), QList<int>{3});
        QCOMPARE(services.currentRow(), 3);
        QCOMPARE(storedCodes(services), before);

        // Shift+Ctrl+End selects from the current row to the last, and
        // Shift+Ctrl+Home from there to the first.
        QTest::keyClick(tv, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
        // Row 3 is current after the click, so rows 3 to the last are selected, which is all but
        // the three above.
        QCOMPARE(tv->selectedDataRows().size(), tv->model()->rowCount() - 3);
        QCOMPARE(tv->currentIndex().row(), tv->model()->rowCount() - 1);
        QCOMPARE(services.currentRow(), tv->model()->rowCount() - 1);
        QTest::keyClick(tv, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
        // The second key starts from the last row, now current, not from row 3 where the first
        // selection began; that is why all rows are selected instead of four.
        QCOMPARE(tv->selectedDataRows().size(), tv->model()->rowCount());
        QCOMPARE(services.currentRow(), 0);

        // A click inside the header of column 1, five pixels from its edge, sorts the view.
        QTest::mouseClick(tv->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(tv->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        QVERIFY(services.isSorted());
        // The same row numbers now pick rows of the sorted view. Neither the drag nor Ctrl+Down
        // may change the stored order from there, and both are refused without an error message.
        selectRows(tv, 2, {3, 4});
        dragRow(tv, 3, 8);
        QTest::keyClick(tv, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(storedCodes(services), before);
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    void ctrlArrowsMoveTheBlockOneRowAtATime()
    {
        SampleEditor sample;
        Editor &editor = sample.editor;
        clickTab(editor, TfrmMain::RadioPage);
        DataGrid *radio = editor.window->radioPage()->grid();
        const vantrel::Table &services = editor.db->ServiceTable;
        const QList<int> shown = viewCodes(services);
        QVERIFY(shown.size() > 8);
        const QList<int> block{shown[3], shown[5]};

        selectRows(radio, 3, {5});
        // Row 6 is the one after the block's last row, 5. Rows 3 to 6 change from 3, 4, 5, 6 to 4,
        // 6, 3, 5, so the block now fills rows 5 and 6 without a gap.
        QTest::keyClick(radio, Qt::Key_Down, Qt::ControlModifier);
        // Past the row after the last of them, gathered in their order.
        QCOMPARE(viewCodes(services).mid(3, 4), (QList<int>{shown[4], shown[6], shown[3], shown[5]}));
        // Kept to show that each key press is an undo step of its own: after two presses, one undo
        // leads back to this order and not to the start.
        const QList<int> once = storedCodes(services);
        QTest::keyClick(radio, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(viewCodes(services).mid(6, 2), block);
        QCOMPARE(radio->selectedDataRows(), (QList<int>{6, 7}));

        editor.window->toolbar().undoItem()->trigger();
        QCOMPARE(storedCodes(services), once);

        // Up to the top, where more presses change nothing.
        selectRows(radio, 6, {7});
        // The undo put the block back on rows 5 and 6, so rows 6 and 7 hold another pair, whose
        // Codes are read anew.
        const QList<int> pair = selectedCodesOf(radio);
        // Six presses bring the pair from rows 6 and 7 to rows 0 and 1; the other three find it at
        // the top.
        for (int press = 0; press < 9; ++press)
            QTest::keyClick(radio, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(viewCodes(services).mid(0, 2), pair);
        QCOMPARE(radio->selectedDataRows(), (QList<int>{0, 1}));
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    void moveToPutsTheBlockAtTheTypedPlace()
    {
        SampleEditor sample;
        Editor &editor = sample.editor;
        DataGrid *tv = editor.window->tvPage()->grid();
        const vantrel::Table &services = editor.db->ServiceTable;
        const QList<int> before = storedCodes(services);
        QAction *moveTo = editor.window->editCommands().moveServicesItem();
        QCOMPARE(moveTo->text(), QStringLiteral("Переместить в…"));
        QVERIFY(editor.window->editCommands().serviceMenu()->actions().contains(moveTo));

        selectRows(tv, 1, {2, 3});
        const QList<int> block = selectedCodesOf(tv);
        // The position dialog takes its answers from this list. An empty list afterwards shows
        // that the question was asked, so the unchanged order comes from the cancel and not from a
        // dead shortcut.
        editor.dialogs.positions = {0};  // cancelled
        QTest::keyClick(tv, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(editor.dialogs.positions.empty());
        QCOMPARE(storedCodes(services), before);

        editor.dialogs.positions = {40};
        QTest::keyClick(tv, Qt::Key_M, Qt::ControlModifier);
        // Typed places count from 1 and the list from 0, so place 40 is index 39. The first record
        // of the block gets that place and the others follow.
        QCOMPARE(storedCodes(services).mid(39, 3), block);
        QCOMPARE(sorted(selectedCodesOf(tv)), sorted(block));
        editor.window->toolbar().undoItem()->trigger();
        QCOMPARE(storedCodes(services), before);
    }

    void deletingSeveralTakesTheirFavouritesAndOneUndoBringsTheFileBack()
    {
        SampleEditor sample;
        Editor &editor = sample.editor;
        DataGrid *tv = editor.window->tvPage()->grid();
        const vantrel::TDM_7zi &db = *editor.db;
        const int count = db.ServiceTable.totalRecordCount();
        // Saved before any change, so the comparison at the end is between two files written by
        // the same save.
        QVERIFY(editor.window->fileCommands().save());
        const QByteArray saved = readAll(sample.path);

        // The sample's first TV services are in favourite groups.
        selectRows(tv, 0, {1, 4});
        const QList<int> block = selectedCodesOf(tv);
        // Without entries at the start, finding none after the deletion would prove nothing.
        QVERIFY(favouriteEntriesOf(db, block) > 0);
        // A right click on one of them opens the menu for all of them.
        QWidget *viewport = tv->viewport();
        const QPoint at = rowCentre(tv, 1);
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
        // The request for the menu is an event of its own, sent after the click with the position
        // both in the viewport and on the screen. The popup can be looked up next only if the menu
        // opens without waiting for a choice.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        // The right click must not reduce the selection to the row under the mouse, or Delete
        // would take one service instead of three.
        QCOMPARE(tv->selectedDataRows(), (QList<int>{0, 1, 4}));
        QAction *deleteItem = editor.window->findChild<QAction *>(QStringLiteral("TBXItem2"));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(deleteItem).center());
        QVERIFY(editor.dialogs.errors.isEmpty());
        QCOMPARE(db.ServiceTable.totalRecordCount(), count - 3);
        for (const int code : block)
            QVERIFY(db.ServiceTable.findByCode(code).isNull());
        QCOMPARE(favouriteEntriesOf(db, block), 0);

        editor.window->toolbar().undoItem()->trigger();
        QCOMPARE(db.ServiceTable.totalRecordCount(), count);
        QVERIFY(editor.window->fileCommands().save());
        // Equal bytes cover what the count cannot: the services are back in their old places with
        // their fields, and their favourite entries with them.
        QCOMPARE(readAll(sample.path), saved);
    }

    void theGroupMenuAddsEverySelectedService()
    {
        SampleEditor sample;
        Editor &editor = sample.editor;
        DataGrid *tv = editor.window->tvPage()->grid();
        const vantrel::TDM_7zi &db = *editor.db;
        // The same number serves as the index of the menu item, the group's Code in its entries
        // and the bit in FavIdx, here 1 << 10, or 1024.
        constexpr int Group = 10;  // "Группа 11": no entries in the sample
        QMenu groupMenu;
        editor.window->favourites().attachGroupMenu(&groupMenu);
        // Pops the menu up each time, as a user would, so that the item's enabled state reflects
        // the present selection. value() gives null when the menu has no such item.
        const auto groupItem = [&groupMenu] {
            groupMenu.popup(QPoint(20, 20));
            QAction *item = groupMenu.actions().value(Group);
            groupMenu.hide();
            return item;
        };

        selectRows(tv, 2, {5, 7});
        const QList<int> block = selectedCodesOf(tv);
        const int current = db.ServiceTable.asInt(SvcF::Code);
        QAction *item = groupItem();
        QVERIFY(item != nullptr && item->isEnabled());
        item->trigger();
        QVERIFY(editor.dialogs.errors.isEmpty());
        for (const int code : block)
            QVERIFY((db.ServiceTable.findByCode(code).asInt(SvcF::FavIdx) & (1 << Group)) != 0);
        // Membership is kept in two places, the group's bit in the service and an entry in
        // FavTable. Both are checked, as one could be written without the other.
        QList<int> entries;  // the services the group's entries name
        for (int position = 1; position <= db.FavTable.totalRecordCount(); ++position) {
            const vantrel::RecordView entry = db.FavTable.atPosition(position);
            if (entry.asInt(FavF::GroupFav_Code) == Group)
                entries << entry.asInt(FavF::Service_Code);
        }
        QCOMPARE(sorted(entries), sorted(block));
        QCOMPARE(sorted(selectedCodesOf(tv)), sorted(block));
        // Adding several services goes through all of them, yet must leave the user on the record
        // that was current before.
        QCOMPARE(db.ServiceTable.asInt(SvcF::Code), current);
        // All of them in the group: it is offered no more.
        QVERIFY(!groupItem()->isEnabled());

        editor.window->toolbar().undoItem()->trigger();
        for (const int code : block)
            QVERIFY((db.ServiceTable.findByCode(code).asInt(SvcF::FavIdx) & (1 << Group)) == 0);
    }

    // Four TV services join an empty group; on the favourites tab two of its
    // entries are selected, dragged, moved up and deleted as one.
    void aFavouriteListMovesAndDeletesItsSelectedEntries()
    {
        SampleEditor sample;
        Editor &editor = sample.editor;
        const vantrel::TDM_7zi &db = *editor.db;
        constexpr int Group = 10;
        QMenu groupMenu;
        editor.window->favourites().attachGroupMenu(&groupMenu);
        DataGrid *tv = editor.window->tvPage()->grid();
        selectRows(tv, 20, {22, 24, 26});
        groupMenu.popup(QPoint(20, 20));
        groupMenu.actions().value(Group)->trigger();
        groupMenu.hide();

        clickTab(editor, TfrmMain::FavouritesPageIndex);
        auto *groups = editor.window->findChild<DataGrid *>(QStringLiteral("DBGridEh6"));
        // The row is looked up from the group's Code, so the click does not depend on the order
        // the groups are shown in. It makes the entry list show that group.
        clickRow(groups, db.GroupFavTable.rowOf(db.GroupFavTable.findByCode(Group)));
        auto *list = editor.window->findChild<DataGrid *>(QStringLiteral("DBGridEh9"));
        const vantrel::Table &entries = db.FavTable;
        QCOMPARE(entries.recordCount(), 4);
        // The entries' Codes in their first order; the checks below name entries by their index in
        // this list, wherever they have moved.
        const QList<int> e = viewCodes(entries);
        // Gives the stored position of the service an entry names, to compare places among the
        // services with places in the favourite list.
        const auto serviceOf = [&db](int entry) {
            const int code = db.FavTable.findByCode(entry).asInt(FavF::Service_Code);
            return db.ServiceTable.positionOf(db.ServiceTable.findByCode(code));
        };
        const QList<int> servicesBefore = storedCodes(db.ServiceTable);

        selectRows(list, 0, {2});
        dragRow(list, 0, 3);
        // Entries 0 and 2 are taken out and put below entry 3, which leaves 1, 3, 0, 2.
        QCOMPARE(viewCodes(entries), (QList<int>{e[1], e[3], e[0], e[2]}));
        // N numbers the entries from 1 in list order, without gaps, and has to be rewritten after
        // a move.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(entries.row(row).asInt(FavF::N), row + 1);
        // Their services follow: just below the target's, in their order.
        QCOMPARE(serviceOf(e[0]), serviceOf(e[3]) + 1);
        QCOMPARE(serviceOf(e[2]), serviceOf(e[3]) + 2);
        QCOMPARE(sorted(selectedCodesOf(list)), sorted({e[0], e[2]}));

        // The block stands on rows 2 and 3, so it passes the entry on row 1, e[3], and the list
        // becomes 1, 0, 2, 3.
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(viewCodes(entries), (QList<int>{e[1], e[0], e[2], e[3]}));
        // Two undos, one for the key and one for the drag. Each must take back the move of the
        // services along with that of the entries.
        editor.window->toolbar().undoItem()->trigger();
        editor.window->toolbar().undoItem()->trigger();
        QCOMPARE(viewCodes(entries), e);
        QCOMPARE(storedCodes(db.ServiceTable), servicesBefore);

        selectRows(list, 1, {3});
        // Read before the deletion, because the services can no longer be reached through entries
        // that are gone.
        const QList<int> gone{db.FavTable.row(1).asInt(FavF::Service_Code), db.FavTable.row(3).asInt(FavF::Service_Code)};
        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(viewCodes(entries), (QList<int>{e[0], e[2]}));
        // Deleting an entry must also clear the group's bit in its service, the counterpart of
        // what adding sets.
        for (const int service : gone)
            QCOMPARE(db.ServiceTable.findByCode(service).asInt(SvcF::FavIdx) & (1 << Group), 0);
        QVERIFY(editor.dialogs.errors.isEmpty());
        editor.window->toolbar().undoItem()->trigger();
        QCOMPARE(viewCodes(entries), e);
    }
};

VANTREL_QTEST(BlockMovesTest);

#include "blockmoves_test.moc"
