// The controls beside the grids show the current record after whatever
// changed it while it stayed current: an undo, a redo, a move that moved it
// or one that moved nothing.
#include <QAction>
#include <QCheckBox>
#include <QToolBar>

#include "boundpicklist.h"
#include "datagrid.h"
#include "editorfixture.h"
#include "gridinput.h"
#include "maintoolbar.h"
#include "numberfield.h"
#include "qtestregistry.h"

namespace
{

// Looks the table up by its exact, case-sensitive name. A name that no table has ends the test run
// through qFatal, so callers get a usable reference and check nothing.
vantrel::Table &tableNamed(Editor &editor, const QString &name)
{
    for (vantrel::Table *table : editor.db->recordTables()) {
        if (QString::fromStdString(table->name()) == name)
            return *table;
    }
    qFatal("no table %s", qPrintable(name));
}

// What the control shows, as the text a user reads or the key it holds.
QString shown(QWidget *control)
{
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
    if (auto *pick = qobject_cast<BoundPickList *>(control))
        return pick->currentKey().toString();
    // Whatever is neither a check box nor a pick list has to be a NumberField here, since the
    // result of this cast is used without a check.
    return qobject_cast<NumberField *>(control)->text();
}

// What the current record holds for the control: field, or the record's
// position when field is empty; a weekday box reads its day's bit.
QString held(Editor &editor, QWidget *control, const QString &tableName, const QString &field)
{
    const vantrel::Table &table = tableNamed(editor, tableName);
    if (field.isEmpty())
        return QString::number(table.recNo());
    const std::int32_t value = table.asInt(table.fieldByName(field.toStdString()));
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        const QString name = box->objectName();
        // The bit comes from the last character of the object name: "DBCheckBoxEh_3" gives bit 3
        // and mask 8, "DBCheckBoxEh_7" gives bit 7 and mask 128. A box without that prefix, such
        // as "SVC_TVGridEhIsSkip", reads bit 0, mask 1.
        const int bit = name.startsWith(QStringLiteral("DBCheckBoxEh_")) ? name.right(1).toInt() : 0;
        return (value & (1 << bit)) != 0 ? QStringLiteral("ticked") : QStringLiteral("clear");
    }
    return QString::number(value);
}

void clickItem(Editor &editor, QAction *item)
{
    // The click goes to the button the toolbar made for the item, so the item has to be on the
    // toolbar; a disabled button would ignore it.
    QTest::mouseClick(editor.window->toolbar().toolBar()->widgetForAction(item), Qt::LeftButton);
}

}  // namespace

// Compares two readings of the same thing at each stage: shown() asks the control, held() asks the
// table's current record. Each data row starts its own editor, so no undo step carries over from
// one row to the next.
class CurrentRecordTest final : public QObject
{
    Q_OBJECT

private slots:
    void controlsShowTheCurrentRecord_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("input");  // "click", "down" (a key in a pick list) or a number typed
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");  // empty: the record's position
        QTest::addColumn<bool>("step");  // the input is a step to undo

        QTest::newRow("weekday box") << "DBCheckBoxEh_3" << "DBGridEh1" << 3 << "click" << "AlarmTable"
                                     << "alarmDays" << true;
        QTest::newRow("Sunday box") << "DBCheckBoxEh_7" << "DBGridEh1" << 3 << "click" << "AlarmTable"
                                    << "alarmDays" << true;
        QTest::newRow("flag box") << "SVC_TVGridEhIsSkip" << "SVC_TVGridEh" << 0 << "click" << "ServiceTable"
                                  << "IsSkip" << true;
        QTest::newRow("service pick list") << "SVC_TVGridEhSoundMode" << "SVC_TVGridEh" << 0 << "down"
                                           << "ServiceTable" << "SoundMode" << true;
        QTest::newRow("LNB pick list") << "SatLnbPickList" << "SatDBGrid" << 0 << "down" << "SatelliteTable"
                                       << "Lnb_Index" << true;
        QTest::newRow("LNB type pick list") << "LnbTypePickList" << "LNBDBGrid" << 0 << "down" << "LnbTable"
                                            << "Type" << true;
        QTest::newRow("satellite number") << "TBXSpinEditItem3" << "SatDBGrid" << 0 << "1" << "SatelliteTable"
                                          << "" << true;
        QTest::newRow("transponder number") << "TBXSpinEditItem4" << "TpDBGrid" << 0 << "1" << "TrTable" << ""
                                            << true;
        QTest::newRow("TV channel number") << "TBXSpinEditItem1" << "SVC_TVGridEh" << 0 << "1"
                                           << "ServiceTable" << "N" << true;
        QTest::newRow("radio channel number") << "TBXSpinEditItem2" << "SVC_Rd_Grid" << 1 << "1"
                                              << "ServiceTable" << "N" << true;
        // The rows from here on give input that must change nothing: the control has to fall back
        // to the old number and Undo has to stay disabled.
        QTest::newRow("satellite number past the end") << "TBXSpinEditItem3" << "SatDBGrid" << 0 << "11"
                                                       << "SatelliteTable" << "" << false;
        QTest::newRow("transponder number of no number") << "TBXSpinEditItem4" << "TpDBGrid" << 0 << "x1"
                                                         << "TrTable" << "" << false;
        QTest::newRow("TV channel number past the end") << "TBXSpinEditItem1" << "SVC_TVGridEh" << 0 << "9999"
                                                        << "ServiceTable" << "N" << false;
        QTest::newRow("radio channel number zero") << "TBXSpinEditItem2" << "SVC_Rd_Grid" << 1 << "0"
                                                   << "ServiceTable" << "N" << false;
    }

    // The input, then Undo and Redo by their buttons: after each the control
    // shows what the record holds, and the TV and radio channel numbers
    // stay alike.
    void controlsShowTheCurrentRecord()
    {
        QFETCH(QString, control);
        QFETCH(QString, grid);
        QFETCH(int, page);
        QFETCH(QString, input);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(bool, step);
        // Declared before the editor, so the directory is removed only after the editor that works
        // in it is gone.
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.show();
        editor.openSampleCopy();
        if (page != TfrmMain::TvPage)
            clickTab(editor, page);
        auto *view = editor.window->findChild<DataGrid *>(grid);
        auto *widget = editor.window->findChild<QWidget *>(control);
        QVERIFY(view != nullptr && widget != nullptr && widget->isVisible());
        // Rows count from 0, so this is the third record, and a typed 1 has somewhere to move it.
        clickRow(view, 2);
        QCoreApplication::processEvents();
        const QString before = held(editor, widget, table, field);
        // The control has to agree with the record before any input; otherwise a later mismatch
        // could not be put down to the input.
        QCOMPARE(shown(widget), before);

        if (input == QStringLiteral("click")) {
            QTest::mouseClick(widget, Qt::LeftButton);
        } else if (input == QStringLiteral("down")) {
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_Down);
        } else {
            typeNumber(qobject_cast<NumberField *>(widget), input);
        }
        const QString after = held(editor, widget, table, field);
        // A move leaves the service's N as it was.
        if (field != QStringLiteral("N"))
            QCOMPARE(after != before, step);
        // After refused input the record is unchanged, so this also demands that the typed text,
        // such as "11" or "x1", is gone from the field.
        QCOMPARE(shown(widget), after);
        // Only text that is no number is reported. The numbers past the end and zero are turned
        // down without a message.
        QCOMPARE(editor.dialogs.errors.size(), input == QStringLiteral("x1") ? 1 : 0);

        // Both fields are found by name whichever page is open, so the one on the hidden page is
        // compared as well.
        const auto sameChannelNumbers = [&] {
            return editor.window->findChild<NumberField *>(QStringLiteral("TBXSpinEditItem1"))->text()
                == editor.window->findChild<NumberField *>(QStringLiteral("TBXSpinEditItem2"))->text();
        };
        QVERIFY(sameChannelNumbers());
        QAction *undo = editor.window->toolbar().undoItem();
        // Opening the sample leaves nothing to undo, so an enabled button can only come from the
        // input above.
        QCOMPARE(undo->isEnabled(), step);
        if (!step)
            return;
        // The record stays current through Undo and Redo, so the control has to refresh without a
        // change of row. Both texts were taken earlier: Undo must bring back the first, Redo the
        // second.
        clickItem(editor, undo);
        QCOMPARE(held(editor, widget, table, field), before);
        QCOMPARE(shown(widget), before);
        QVERIFY(sameChannelNumbers());
        clickItem(editor, editor.window->toolbar().redoItem());
        QCOMPARE(held(editor, widget, table, field), after);
        QCOMPARE(shown(widget), after);
        QVERIFY(sameChannelNumbers());
    }
};

VANTREL_QTEST(CurrentRecordTest);

#include "currentrecord_test.moc"
