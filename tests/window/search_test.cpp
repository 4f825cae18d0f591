// The search over a page of services, and the services stored more than
// once: found, listed, removed in one step and brought back by undo.
#include <QAction>
#include <QHeaderView>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QToolBar>

#include "DataModule_7zi.h"
#include "datagrid.h"
#include "documentio.h"
#include "editorfixture.h"
#include "gridinput.h"
#include "maintoolbar.h"
#include "qtestregistry.h"
#include "reportpanel.h"
#include "servicepage.h"
#include "text1251.h"

namespace
{

namespace SvcF = vantrel::SvcF;

// Names are read through the grid's model from row 0 down, so the list follows the sort and the
// narrowing shown at the moment of the call. It is empty when the page shows no rows.
QStringList shownNames(DataGrid *grid)
{
    QStringList names;
    const int column = grid->tableModel()->columnOfField(u"Name");
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        names << grid->model()->index(row, column).data().toString();
    return names;
}

}  // namespace

// Each test makes its own temporary folder and its own editor, so no search text, sort or filter
// passes from one to another. The folder is declared before the editor and therefore outlives it.
class SearchTest final : public QObject
{
    Q_OBJECT

private slots:
    void typingNarrowsThePageAndEscShowsItAgain()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        // Ctrl+F and the check of the focus widget both need an active window, so the test waits
        // for activation before it sends any key.
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        editor.openSampleCopy();
        vantrel::Table &services = editor.db->ServiceTable;
        DataGrid *tv = editor.window->tvPage()->grid();
        // Counted before any text is typed: this is the total that the "%1 of %2" messages are
        // compared with.
        const int all = tv->model()->rowCount();
        const std::string filter = services.filter();
        QLineEdit *find = editor.window->tvPage()->findField();
        QCOMPARE(find->objectName(), QStringLiteral("SVC_TVGridEhFind"));

        // The click moves the focus into the grid, so the check after Ctrl+F shows that the
        // shortcut moved it to the field.
        clickRow(tv, 0);
        QTest::keyClick(editor.window.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), find);
        // Typed in lower case and compared below with the upper case word: the search must ignore
        // case for Cyrillic letters too.
        typeText(find, QStringLiteral("матч"));
        const QStringList hits = shownNames(tv);
        // Both bounds matter. With no hits the loop below would check nothing, and with as many
        // hits as rows the page would not have been narrowed.
        QVERIFY(!hits.isEmpty() && hits.size() < all);
        for (const QString &name : hits)
            QVERIFY2(name.contains(QStringLiteral("МАТЧ"), Qt::CaseInsensitive), qPrintable(name));
        // The search narrows the page apart from the table's filter, so the filter's text must be
        // the same as before typing.
        QCOMPARE(services.filter(), filter);
        QCOMPARE(editor.window->statusBar()->currentMessage(), QStringLiteral("%1 of %2").arg(hits.size()).arg(all));

        // The radio page has a search of its own, empty.
        clickTab(editor, TfrmMain::RadioPage);
        // Rows here and an empty status bar show that the text typed on the TV page does not carry
        // over to this one.
        const int radio = editor.window->radioPage()->grid()->model()->rowCount();
        QVERIFY(radio > 0);
        QVERIFY(editor.window->statusBar()->currentMessage().isEmpty());
        clickTab(editor, TfrmMain::TvPage);
        QCOMPARE(shownNames(tv), hits);

        // Esc shows every service again, with the one chosen among the hits current.
        clickRow(tv, hits.size() - 1);
        // The service is remembered by its Code and not by its row, because its row number changes
        // when the hidden services come back.
        const std::int32_t chosen = services.asInt(SvcF::Code);
        find->setFocus();
        QTest::keyClick(find, Qt::Key_Escape);
        QVERIFY(find->text().isEmpty());
        QCOMPARE(tv->model()->rowCount(), all);
        QCOMPARE(services.asInt(SvcF::Code), chosen);
        // The grid and the table each keep a current row; after the page is rebuilt both must
        // point at the same service.
        QCOMPARE(tv->currentIndex().row(), services.currentRow());
        QVERIFY(editor.window->statusBar()->currentMessage().isEmpty());

        // A number finds by SvcId or N; nothing found shows an empty page.
        typeText(find, QStringLiteral("1301"));
        QVERIFY(tv->model()->rowCount() >= 1);
        // Emptied first, so that the next text is searched for alone and not joined to the number.
        find->clear();
        typeText(find, QStringLiteral("нет такого канала"));
        // No hits is an ordinary result: no rows, a count of 0 in the status bar and, as the last
        // check shows, no error dialog.
        QCOMPARE(tv->model()->rowCount(), 0);
        QCOMPARE(editor.window->statusBar()->currentMessage(), QStringLiteral("0 of %1").arg(all));
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    // A search over a sorted page keeps the sort, and with "Фильтр" on it
    // searches what the satellite's filter shows; neither text changes.
    void aSearchKeepsTheSortAndTheFilter()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        const vantrel::Table &services = editor.db->ServiceTable;
        DataGrid *tv = editor.window->tvPage()->grid();
        QLineEdit *find = editor.window->tvPage()->findField();
        QHeaderView *header = tv->horizontalHeader();
        const int nameColumn = tv->tableModel()->columnOfField(u"Name");
        // A real click on the title: 5 pixels in from the section's left edge and halfway down.
        // The mouse event goes to the header's viewport, which is the widget that receives it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(nameColumn) + 5, header->height() / 2));
        QVERIFY(services.isSorted());
        QStringList expected = shownNames(tv);
        // The expected hits are worked out from the sorted page without the program's search.
        // Removing names keeps the order of the rest, so a sorted page of A-матч, B, C-матч must
        // leave A-матч, C-матч.
        expected.removeIf([](const QString &name) { return !name.contains(QStringLiteral("матч"), Qt::CaseInsensitive); });

        typeText(find, QStringLiteral("матч"));
        // With a single hit the comparison of the order would prove nothing.
        QVERIFY(expected.size() > 1);
        QCOMPARE(shownNames(tv), expected);  // in the sorted order
        QVERIFY(services.isSorted());
        QCOMPARE(services.filter(), std::string("TypCh=1"));

        // "Фильтр" on: the satellite's TV services that the search finds.
        QAction *filter = editor.window->toolbar().filterItem();
        // The click goes to the button the toolbar made for the action, so the button's own path
        // is tested, not only the action. The search text is still in the field at this point.
        QTest::mouseClick(editor.window->toolbar().toolBar()->widgetForAction(filter), Qt::LeftButton);
        const std::string satelliteFilter = services.filter();
        QVERIFY(satelliteFilter.find("SatIdx=") != std::string::npos);
        // Every record left must meet both conditions at once: it belongs to the current
        // satellite, whose number is read from field 0, and its name holds the search text. Names
        // are stored in code page 1251 and are converted before they are compared.
        for (int row = 0; row < services.recordCount(); ++row) {
            const vantrel::RecordView s = services.row(row);
            QCOMPARE(s.asInt(SvcF::SatIdx), editor.db->SatelliteTable.asInt(0));
            QVERIFY(QString::fromStdString(vantrel::cp1251ToUtf8(s.asText(SvcF::Name))).contains(QStringLiteral("матч"), Qt::CaseInsensitive));
        }
        // The count follows the filter once the window has handled the change.
        QTRY_COMPARE(editor.window->statusBar()->currentMessage(),
                     QStringLiteral("%1 of %2").arg(services.recordCount()).arg(services.recordCountWithoutNarrowing()));
        find->setFocus();
        QTest::keyClick(find, Qt::Key_Escape);
        // Esc takes away only the search. The filter's text stays, and equal counts with and
        // without narrowing show that nothing of the search is left.
        QCOMPARE(services.filter(), satelliteFilter);
        QCOMPARE(services.recordCount(), services.recordCountWithoutNarrowing());
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    // "go to" keeps the page whole: typing makes the first hit current, F3
    // and Shift+F3 go from hit to hit round the ends; unchecked, the same
    // text narrows the page.
    void goToModeMovesFromHitToHit()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        editor.openSampleCopy();
        const vantrel::Table &services = editor.db->ServiceTable;
        ServicePage *page = editor.window->tvPage();
        DataGrid *tv = page->grid();
        const int all = tv->model()->rowCount();
        // Reads the table's current record anew at each call, so it follows every move made below.
        const auto currentName = [&services] {
            return QString::fromStdString(vantrel::cp1251ToUtf8(services.asText(SvcF::Name)));
        };
        auto *goTo = page->findChild<QWidget *>(QStringLiteral("SVC_TVGridEhGoTo"));
        QVERIFY(goTo != nullptr);
        // A click on the widget itself; the item's checked state then confirms that the click
        // reached it.
        QTest::mouseClick(goTo, Qt::LeftButton);
        QVERIFY(page->goToItem()->isChecked());

        clickRow(tv, 0);
        page->findField()->setFocus();
        typeText(page->findField(), QStringLiteral("матч"));
        QCOMPARE(tv->model()->rowCount(), all);
        QVERIFY2(currentName().contains(QStringLiteral("МАТЧ"), Qt::CaseInsensitive), qPrintable(currentName()));
        const QString status = editor.window->statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("Hit 1 of ")), qPrintable(status));
        // Takes the total out of the message: "Hit 1 of 12" split at spaces has "12" as part 3,
        // counting from 0. Text that is no number gives 0, which the next check catches.
        const int hits = status.section(u' ', 3).toInt();
        // With one hit F3 would come back to the same row, and the steps below could not be told
        // apart.
        QVERIFY(hits > 1);
        const int first = services.currentRow();

        QTest::keyClick(page->findField(), Qt::Key_F3);
        QVERIFY(services.currentRow() > first);
        QCOMPARE(editor.window->statusBar()->currentMessage(), QStringLiteral("Hit 2 of %1").arg(hits));
        // Sent to the grid this time, where the key before went to the search field: the keys must
        // work from both.
        QTest::keyClick(tv, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(services.currentRow(), first);
        QTest::keyClick(tv, Qt::Key_F3, Qt::ShiftModifier);  // round to the last hit
        QCOMPARE(editor.window->statusBar()->currentMessage(), QStringLiteral("Hit %1 of %1").arg(hits));
        QVERIFY(currentName().contains(QStringLiteral("МАТЧ"), Qt::CaseInsensitive));
        QCOMPARE(tv->currentIndex().row(), services.currentRow());

        // The text is still in the field, so leaving the mode narrows the page at once. Its row
        // count must equal the number of hits counted while the page was whole.
        QTest::mouseClick(goTo, Qt::LeftButton);
        QCOMPARE(tv->model()->rowCount(), hits);
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    // The favourites page searches the entries of the list shown by their
    // services, with a field of its own.
    void theFavouritesListIsSearchedByItsServices()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        editor.openSampleCopy();
        const vantrel::Table &entries = editor.db->FavTable;
        clickTab(editor, TfrmMain::FavouritesPageIndex);
        auto *list = editor.window->findChild<DataGrid *>(QStringLiteral("DBGridEh9"));
        // The entries shown depend on the row chosen in this grid, so their count is read only
        // after the click.
        clickRow(editor.window->findChild<DataGrid *>(QStringLiteral("DBGridEh6")), 0);
        const int all = list->model()->rowCount();
        QVERIFY(all > 1);
        // The search text is the name of the last entry, so at least one hit is certain whatever
        // the sample holds. It is typed in lower case to test that case is ignored.
        const QString name
            = QString::fromStdString(vantrel::cp1251ToUtf8(entries.row(all - 1).asText(vantrel::FavF::SeviceName)));

        // The same shortcut as on the TV page, sent to the window; the page in front decides which
        // field receives the focus.
        QTest::keyClick(editor.window.get(), Qt::Key_F, Qt::ControlModifier);
        auto *find = editor.window->findChild<QLineEdit *>(QStringLiteral("FavFind"));
        QCOMPARE(QApplication::focusWidget(), find);
        typeText(find, name.toLower());
        const int hits = list->model()->rowCount();
        QVERIFY(hits >= 1 && hits < all);
        // Rows are read from the table and not from the grid, so this also shows that the table
        // itself is narrowed to the hits.
        for (int row = 0; row < hits; ++row) {
            const QString shown
                = QString::fromStdString(vantrel::cp1251ToUtf8(entries.row(row).asText(vantrel::FavF::SeviceName)));
            QVERIFY2(shown.contains(name, Qt::CaseInsensitive), qPrintable(shown));
        }
        QCOMPARE(editor.window->statusBar()->currentMessage(), QStringLiteral("%1 of %2").arg(hits).arg(all));

        // The TV page is not narrowed by it, and the list's search is back on return.
        clickTab(editor, TfrmMain::TvPage);
        QCOMPARE(editor.db->ServiceTable.recordCount(), editor.db->ServiceTable.recordCountWithoutNarrowing());
        // Leaving the page lifts the narrowing from the entries table, so other users of the table
        // see every entry. The text stays in its field, and coming back applies it again.
        QVERIFY(!entries.isNarrowed());
        clickTab(editor, TfrmMain::FavouritesPageIndex);
        QCOMPARE(list->model()->rowCount(), hits);
        find->setFocus();
        QTest::keyClick(find, Qt::Key_Escape);
        QCOMPARE(list->model()->rowCount(), all);
        QVERIFY(editor.dialogs.errors.isEmpty());
    }

    // A copy of the sample with two services stored twice: the second and
    // third TV services carry the first's transponder and service id.
    void duplicatesAreListedRemovedAndUndone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copies.fdu"));
        {
            // The file is prepared without a window. The block ends before the editor starts, so
            // the two never hold the file's data at the same time.
            vantrel::TDM_7zi db;
            vantrel::CFdu doc(db);
            QVERIFY(vantrel::OpenFduFile(db, doc, samplePath().toStdString()).loaded());
            vantrel::Table &services = db.ServiceTable;
            // Positions count from 1. The two numbers are copied out before other records are
            // changed.
            const vantrel::RecordView first = services.atPosition(1);
            const std::int32_t sid = first.asInt(SvcF::SvcId);
            const std::int32_t tp = first.asInt(SvcF::TpIdx);
            // Only these two fields are written, so the services at positions 2 and 3 keep their
            // other data and still count as copies of the first.
            for (const int position : {2, 3}) {
                services.modifyRecord(services.atPosition(position), [&](vantrel::Table::Editor &e) {
                    e.setInt(SvcF::SvcId, sid);
                    e.setInt(SvcF::TpIdx, tp);
                });
            }
            QVERIFY(vantrel::SaveFduFile(db, doc, path.toStdString()).saved());
        }
        Editor editor(dir.path());
        editor.show();
        QVERIFY(editor.window->fileCommands().OpenFile(path));
        // The total before the removal: two fewer are expected after it, and this number again
        // after undo.
        const int services = editor.db->ServiceTable.totalRecordCount();

        editor.window->toolbar().duplicatesItem()->trigger();
        ReportPanel &panel = editor.window->reportPanel();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.lineCount(), 3);  // the set, and its two copies
        QVERIFY(panel.list()->item(0)->text().startsWith(QStringLiteral("TV 1, 2, 3: ")));
        panel.list()->setCurrentRow(2);
        QTest::keyClick(panel.list(), Qt::Key_Return);
        QCOMPARE(editor.db->ServiceTable.positionOf(editor.db->ServiceTable.current()), 3);

        // Saved by the window before the removal, so that these bytes and those written after undo
        // come from the same way of saving.
        QVERIFY(editor.window->fileCommands().save());
        const QByteArray saved = readAll(path);
        editor.window->toolbar().dedupeItem()->trigger();
        QVERIFY(editor.dialogs.errors.isEmpty());
        // Of the set of three the removal keeps one, so the total falls by two.
        QCOMPARE(editor.db->ServiceTable.totalRecordCount(), services - 2);
        QVERIFY(editor.window->isModified());
        // The search for copies is run again; a panel that kept its old lines would still show
        // three.
        editor.window->toolbar().duplicatesItem()->trigger();
        QCOMPARE(panel.lineCount(), 0);

        // One step takes it all back: the file saved is the one before.
        editor.window->toolbar().undoItem()->trigger();
        QCOMPARE(editor.db->ServiceTable.totalRecordCount(), services);
        QVERIFY(editor.window->fileCommands().save());
        QVERIFY2(editor.dialogs.errors.isEmpty(), qPrintable(editor.dialogs.errors.join(u'\n')));
        // Comparing whole files covers the order and the content of the records, which the count
        // alone would not.
        QCOMPARE(readAll(path), saved);
    }
};

VANTREL_QTEST(SearchTest);

#include "search_test.moc"
