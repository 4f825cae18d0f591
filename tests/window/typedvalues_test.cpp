// What the user types is kept: an open cell editor is committed before any
// command runs, and a cell takes only what the file can hold, so that no
// save refuses a value a cell accepted.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "datagrid.h"
#include "documentio.h"
#include "editorfixture.h"
#include "fieldlimits.h"
#include "fieldtext.h"
#include "gridinput.h"
#include "qtestregistry.h"
#include "schema.h"
#include "tablemodel.h"
#include "text1251.h"

namespace
{

// The name has no "ё", a letter that the Name cell refuses in the test further down, so this text
// can be committed.
const QString Typed = QStringLiteral("Набранное имя");

DataGrid *gridNamed(const Editor &editor, const char *name)
{
    return editor.window->findChild<DataGrid *>(QString::fromLatin1(name));
}

// Opens the Name cell of the first TV service with F2 and types a new name
// without confirming it. Returns the service's Code.
int typeNameWithoutEnter(Editor &editor)
{
    DataGrid *tv = gridNamed(editor, "SVC_TVGridEh");
    const int column = tv->tableModel()->columnOfField(u"Name");
    tv->setFocus();
    tv->setCurrentIndex(tv->model()->index(0, column));
    QTest::keyClick(tv, Qt::Key_F2);
    // The cell editor takes the focus when F2 opens it. If the focus is nowhere or still on the
    // grid, no editor was opened, and -1 tells the caller so.
    QWidget *cell = QApplication::focusWidget();
    if (cell == nullptr || cell == tv)
        return -1;
    // Selecting everything first makes the typed text replace the old name instead of adding to
    // it.
    QTest::keySequence(cell, QKeySequence::SelectAll);
    typeText(cell, Typed);
    // The Code names the record itself, so the caller can find it again even when the command that
    // follows changes which rows are shown.
    return tv->model()->index(0, column).data(TableModel::CodeRole).toInt();
}

// Whether the file at path holds a service named as typed.
bool fileHoldsTypedName(const QString &path)
{
    // A separate database is filled from the disk, so a name that only reached the editor's own
    // tables does not count.
    vantrel::TDM_7zi db;
    vantrel::CFdu doc(db);
    if (!vantrel::OpenFduFile(db, doc, path.toStdString()).loaded())
        return false;
    // The table keeps names as CP1251 bytes, so the typed UTF-8 text is converted once and then
    // compared byte for byte.
    const std::string name = vantrel::utf8ToCp1251(Typed.toStdString());
    // Positions start at 1 and run up to and including the record count.
    for (int p = 1; p <= db.ServiceTable.totalRecordCount(); ++p) {
        if (db.ServiceTable.atPosition(p).asText(vantrel::SvcF::Name) == name)
            return true;
    }
    return false;
}

void clickToolButton(Editor &editor, QAction *action)
{
    for (QToolBar *bar : editor.window->findChildren<QToolBar *>()) {
        // A toolbar that lacks the action gives a null widget, and qobject_cast passes null on, so
        // the loop simply goes to the next toolbar.
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)); button != nullptr) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no button for the action");
}

}  // namespace

class TypedValuesTest final : public QObject
{
    Q_OBJECT

private slots:
    void typedTextIsKeptWhateverCommandFollows_data()
    {
        // The test below runs once for each row, with a new editor each time; the command's text
        // is both the data and the name of the row.
        QTest::addColumn<QString>("command");
        for (const char *command :
             {"Save button", "Ctrl+S", "Save As", "drive", "Open", "Фильтр", "tab change", "close"})
            QTest::newRow(command) << QString::fromUtf8(command);
    }

    void typedTextIsKeptWhateverCommandFollows()
    {
        QFETCH(QString, command);
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        const int code = typeNameWithoutEnter(editor);
        QVERIFY(code >= 0);
        MainToolbar &toolbar = editor.window->toolbar();
        // The file in which the typed name is looked for at the end. The branches that save
        // nothing clear it, and then the table and the modified mark are checked instead.
        QString written = path;

        if (command == u"Save button") {
            // By default a tool button does not take the focus on a mouse click, so the open cell
            // editor is not closed just by losing it; the command has to commit the text.
            clickToolButton(editor, toolbar.saveItem());
        } else if (command == u"Ctrl+S") {
            // The key goes to the widget with the focus, which is the open cell editor and not the
            // window.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        } else if (command == u"Save As") {
            written = QDir(dir.path()).filePath(QStringLiteral("other.fdu"));
            // The dialog is answered from this list while trigger() runs, so the name has to be
            // there beforehand.
            editor.dialogs.saveNames.push_back(written);
            toolbar.saveAsItem()->trigger();
        } else if (command == u"drive") {
            const QString root = QDir(dir.path()).filePath(QStringLiteral("stick"));
            QDir().mkpath(root);
            // A folder in the temporary directory plays the drive. The menu must be rebuilt after
            // the list is set, so that its first action is this folder.
            editor.drives.list = {root + QLatin1Char('/')};
            editor.window->fileCommands().rebuildDriveMenu(toolbar.flashMenu());
            toolbar.flashMenu()->actions().first()->trigger();
            // The name carries today's date as day, month and year with two digits each: on 15
            // December 2026 it would be FDU_151226.fdu.
            written = QDir(root).filePath(QStringLiteral("FDU_") + QDate::currentDate().toString(u"ddMMyy")
                                          + QStringLiteral(".fdu"));
        } else if (command == u"Open") {
            editor.dialogs.saveChoices.push_back(Dialogs::SaveChoice::Save);
            editor.dialogs.openNames.push_back(path);
            toolbar.openItem()->trigger();
            // The question shows that the text still open in the cell already counted as a change.
            // Save then writes it to the same path that is opened again, so the name must be in
            // that file.
            QCOMPARE(editor.dialogs.questions, QStringList{QStringLiteral("Save changes?")});
        } else if (command == u"Фильтр") {
            toolbar.filterItem()->trigger();
            // The filter writes no file, so the name must be found in the table and the document
            // must count as modified.
            written.clear();
        } else if (command == u"tab change") {
            clickTab(editor, TfrmMain::RadioPage);
            written.clear();
        } else {
            editor.dialogs.saveChoices.push_back(Dialogs::SaveChoice::Save);
            // close() returns true only if the window accepted it, so a save that held the window
            // open would fail here.
            QVERIFY(editor.window->close());
            QCOMPARE(editor.dialogs.questions, QStringList{QStringLiteral("Save changes?")});
        }
        // Events still queued by the command are handled before its results are looked at.
        QCoreApplication::processEvents();

        QVERIFY2(editor.dialogs.errors.isEmpty(), qPrintable(editor.dialogs.errors.join(u'\n')));
        if (written.isEmpty()) {
            // The record is found by Code, because after a filter or a change of tab the first row
            // may be another service.
            QCOMPARE(editor.db->ServiceTable.findByCode(code).asText(vantrel::SvcF::Name),
                     vantrel::utf8ToCp1251(Typed.toStdString()));
            QVERIFY(editor.window->isModified());
        } else {
            QVERIFY2(fileHoldsTypedName(written), qPrintable(written));
        }
    }

    void aRefusedValueKeepsTheEditorOpenAndTheCommandWaits()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        // The bytes on disk are kept to show later that the refused save did not touch the file.
        const QByteArray before = readAll(path);
        DataGrid *tv = gridNamed(editor, "SVC_TVGridEh");
        const int column = tv->tableModel()->columnOfField(u"Name");
        tv->setFocus();
        tv->setCurrentIndex(tv->model()->index(0, column));
        const QString old = tv->model()->index(0, column).data().toString();
        // The spy is set up before the first attempt to commit, so its count starts from zero.
        QSignalSpy refused(tv, &DataGrid::editRefused);
        QTest::keyClick(tv, Qt::Key_F2);
        QWidget *cell = QApplication::focusWidget();
        QTest::keySequence(cell, QKeySequence::SelectAll);
        typeText(cell, QStringLiteral("Твоё ТВ №1"));

        // Enter: refused, the typed text stays in the open editor.
        QTest::keyClick(cell, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(refused.count(), 1);
        // The message must name the letter that cannot be stored, so that the user knows what to
        // change.
        QVERIFY(refused.first().first().toString().contains(QStringLiteral("\"ё\"")));
        // For a cell being edited, indexWidget gives the open editor; it would be null if Enter
        // had closed it.
        auto *stillOpen = qobject_cast<QLineEdit *>(tv->indexWidget(tv->currentIndex()));
        QVERIFY(stillOpen != nullptr);
        QCOMPARE(stillOpen->text(), QStringLiteral("Твоё ТВ №1"));
        QCOMPARE(tv->model()->index(0, column).data().toString(), old);

        // Ctrl+S waits for a value the file can hold; no box, no file written.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // The second refusal comes from Ctrl+S, which tries to commit the same text before saving.
        // It is told through the signal alone, without an error box.
        QCOMPARE(refused.count(), 2);
        QVERIFY(editor.dialogs.errors.isEmpty());
        QCOMPARE(readAll(path), before);

        // Put right, the same Ctrl+S saves it.
        QWidget *open = tv->indexWidget(tv->currentIndex());
        QTest::keySequence(open, QKeySequence::SelectAll);
        typeText(open, Typed);
        // The shortcut is sent to the cell editor without Enter first, so this one key press both
        // commits the new text and saves it.
        QTest::keyClick(open, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY2(editor.dialogs.errors.isEmpty(), qPrintable(editor.dialogs.errors.join(u'\n')));
        QVERIFY(fileHoldsTypedName(path));
    }

    // Every editable column of every grid: a value past what the file holds
    // is refused at entry; a value within is kept through a save and a load.
    void everyEditableColumnTakesWhatTheFileHoldsAndNothingElse()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        const QString path = editor.openSampleCopy();
        struct Kept
        {
            // Notes what each column accepted. The grid is kept by name and the record by Code,
            // because both are looked up again in a second editor, where pointers and indexes from
            // this one mean nothing.
            QString grid;
            int column;
            int code;
            QString text;
        };
        QList<Kept> kept;
        int refusedColumns = 0;
        // findChildren also returns the grids on pages that are not shown, so no tab has to be
        // clicked. Grids without a model or without rows are passed over, as the test writes to
        // row 0.
        for (DataGrid *grid : editor.window->findChildren<DataGrid *>()) {
            TableModel *model = grid->tableModel();
            if (model == nullptr || model->rowCount() == 0)
                continue;
            const vantrel::Table &table = model->table();
            const std::optional<vantrel::LimitedTable> limited = vantrel::LimitedTableNamed(table.name());
            for (int column = 0; column < model->columnCount(); ++column) {
                const int field = model->fieldAt(column);
                const QModelIndex index = model->index(0, column);
                const vantrel::FieldDef &def = table.fieldDef(field);
                // A field that the save computes anew must not be editable, since the typed value
                // would be lost at the next save.
                if (limited && vantrel::SaveRewrites(*limited, field)) {
                    QVERIFY2(!(model->flags(index) & Qt::ItemIsEditable), def.name.c_str());
                    continue;
                }
                // Pick lists offer only what their lists hold.
                if (!(model->flags(index) & Qt::ItemIsEditable) || !limited || def.kind != vantrel::FieldKind::Data)
                    continue;
                const vantrel::FieldLimit *limit = vantrel::FieldLimitOf(*limited, field);
                // An editable data column without a limit fails the test here, so a column added
                // later needs its entry among the limits.
                QVERIFY2(limit != nullptr, def.name.c_str());
                QString bad;
                QString good;
                switch (limit->kind) {
                case vantrel::LimitKind::Number:
                    // One past the maximum in both cases: a date is counted in days from
                    // 1970-01-01 and written as a date, other numbers are written as they are.
                    // With a maximum of 255 the refused text would be "256".
                    bad = def.type == vantrel::FieldType::Date
                              ? QDate(1970, 1, 1).addDays(limit->max + 1).toString(u"dd/MM/yyyy")
                              : QString::number(limit->max + 1);
                    // The largest value still allowed, written the way the grid shows it, so that
                    // the same text can be compared after loading.
                    good = FieldText::displayText(vantrel::Value(std::int32_t(limit->max)), def.type);
                    break;
                case vantrel::LimitKind::Tenths:
                    // Two decimals cannot be held as a whole number of tenths; 13.1 can, as 131.
                    bad = QStringLiteral("13.15");
                    good = QStringLiteral("13.1");
                    break;
                case vantrel::LimitKind::TimeOfDay:
                    bad = FieldText::displayText(vantrel::Value(std::int32_t(limit->max + 60)), def.type);
                    // Rounds down to a full minute. With a maximum of 86399 the accepted value
                    // would be 86399 / 60 * 60 = 86340, which is 23:59, and the refused one above
                    // would lie 60 seconds past the maximum.
                    good = FieldText::displayText(vantrel::Value(std::int32_t(limit->max / 60 * 60)), def.type);
                    break;
                case vantrel::LimitKind::Name:
                    bad = QStringLiteral("Имя ё");
                    good = QStringLiteral("Имя\tпятое");  // the tab becomes a space
                    break;
                }
                const QString before = index.data(Qt::EditRole).toString();
                // setData is called directly, without a cell editor, so the refusal has to come
                // from the model: it returns false, gives a reason and leaves the old value.
                QVERIFY2(!model->setData(index, bad, Qt::EditRole), qPrintable(grid->objectName() + bad));
                QVERIFY(!model->refusal().isEmpty());
                QCOMPARE(index.data(Qt::EditRole).toString(), before);
                ++refusedColumns;
                QVERIFY2(model->setData(index, good, Qt::EditRole), qPrintable(grid->objectName() + good));
                // The text is noted as the record should hold it, with the tab already turned into
                // a space.
                kept.push_back({grid->objectName(), column, index.data(TableModel::CodeRole).toInt(),
                                QString(good).replace(QLatin1Char('\t'), QLatin1Char(' '))});
            }
        }
        // A floor under the number of columns tried, so that the test cannot pass by skipping
        // nearly all of them.
        QVERIFY(refusedColumns >= 20);
        QVERIFY(editor.dialogs.errors.isEmpty());

        editor.window->toolbar().saveItem()->trigger();
        QVERIFY2(editor.dialogs.errors.isEmpty(), qPrintable(editor.dialogs.errors.join(u'\n')));
        // A new editor reads the saved file, so the values compared below have been through the
        // file and are not left over in memory.
        Editor reopened(dir.path());
        reopened.show();
        reopened.window->fileCommands().OpenFile(path);
        for (const Kept &k : kept) {
            DataGrid *grid = reopened.window->findChild<DataGrid *>(k.grid);
            const vantrel::Table &table = grid->tableModel()->table();
            // Codes of records from the file are their places in it, kept by the save.
            const vantrel::RecordView record = table.findByCode(k.code);
            QVERIFY2(!record.isNull(), qPrintable(k.grid));
            const int field = grid->tableModel()->fieldAt(k.column);
            // The value goes through the same formatting as the accepted text did, so equal texts
            // mean that the save and the load kept it.
            QCOMPARE(FieldText::displayText(record.value(field), table.fieldDef(field).type), k.text);
        }
    }

    void fieldsTheSaveRewritesCannotBeEdited()
    {
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        for (const char *name : {"SVC_TVGridEh", "SVC_Rd_Grid", "SatDBGrid", "TpDBGrid"}) {
            TableModel *model = gridNamed(editor, name)->tableModel();
            for (const char16_t *field : {u"N", u"CaSystem"}) {
                const int column = model->columnOfField(field);
                // Not each of these grids needs to have both fields; a negative column means that
                // this one lacks the field.
                if (column >= 0)
                    QVERIFY2(!(model->flags(model->index(0, column)) & Qt::ItemIsEditable), name);
            }
        }
    }
};

VANTREL_QTEST(TypedValuesTest);
#include "typedvalues_test.moc"
