// Toolbar controls bound to the current record: they follow the cursor and
// the record's changes, and a user's choice is written through the rules.

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "boundcheckbox.h"
#include "boundpicklist.h"
#include "commandrunner.h"
#include "documentio.h"
#include "fakedialogs.h"
#include "modelfixture.h"
#include "qtestregistry.h"

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace
{

// Exercises combo boxes and check boxes bound to one field of a table's current record. Changes
// come from two sides: from the tables, by cursor moves, posted edits, removals, detaching or a
// file load, and from the user, by simulated keys and clicks. The first kind must show in the
// control without being written back; the second must reach the record as a posted edit or, when
// beforePost throws, leave both record and control at the old value. With a CommandRunner set,
// refusals land in FakeDialogs::errors, where the tests read them. Edits made directly on a table
// follow the order edit, set, post.
void setLnbType(Table &lnbs, std::int32_t type)
{
    lnbs.edit();
    lnbs.setInt(LnbF::Type, type);
    lnbs.post();
}

// One service, with Ac3 on.
void addAc3Service(TDM_7zi &db)
{
    // The new service is the current record, so the edit that follows applies to it.
    modeltest::addService(db, "One");
    db.ServiceTable.edit();
    db.ServiceTable.setBool(SvcF::IsAc3, true);
    db.ServiceTable.post();
}

}  // namespace

// Qt Test calls the private slots one by one, and a slot with a _data partner once per row of its
// data. Each test builds its own TDM_7zi, so none depends on the rows another left.
class BoundControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void pickListFollowsTheCurrentRecord();
    void pickListWritesTheUsersChoice();
    void pickListFailureKeepsTheRecord_data();
    void pickListFailureKeepsTheRecord();
    void pickListRereadsTheTableItPicksFrom();
    void dropDownShowsColumnsOfTheLnbs();
    void lnbListIsRefilledByALoad();
    void checkBoxFollowsAndWrites();
    void checkBoxIsOffWithoutARecord();
    void aDetachUndoneInOneCommandLeavesTheControlsAlone();
};

void BoundControlsTest::pickListFollowsTheCurrentRecord()
{
    TDM_7zi db;
    modeltest::addLnb(db, 1, 9750);
    modeltest::addLnb(db, 3, 10600);
    // The first two arguments name the source and field being edited; the last three name the
    // table to pick from, its key field and the field whose text is shown.
    BoundPickList type(db.LnbTable_DataSource, u"Type"_s, db.TypLNBMode, u"Code"_s, u"Name"_s);
    QCOMPARE(type.count(), 7);
    QCOMPARE(type.currentText(), u"Legacy Twin 1"_s);  // the last LNB added is current

    db.LnbTable.setCurrentRow(0);
    QCOMPARE(type.currentText(), u"Universal"_s);
    QCOMPARE(type.currentKey(), QVariant(1));

    setLnbType(db.LnbTable, 2);  // an edit from elsewhere
    QCOMPARE(type.currentText(), u"OCS-DP"_s);

    // A value without an entry blanks the list but leaves it enabled, so the user can still pick a
    // valid type. Having no record at all, as at the end of this test, disables it.
    setLnbType(db.LnbTable, 99);  // no such type
    QCOMPARE(type.currentIndex(), -1);
    QVERIFY(type.isEnabled());

    db.LnbTable.first();
    // Two removals empty the two-row table: after the first, the remaining LNB is the current
    // record.
    db.LnbTable.remove();
    db.LnbTable.remove();
    QCOMPARE(type.currentIndex(), -1);
    QVERIFY(!type.isEnabled());
}

void BoundControlsTest::pickListWritesTheUsersChoice()
{
    TDM_7zi db;
    modeltest::addService(db, "One");
    FakeDialogs dialogs;
    CommandRunner runner(dialogs);
    BoundPickList sound(db.ServiceTable_DataSource, u"SoundMode"_s, db.SoundMode, u"Code"_s, u"Name"_s);
    sound.setCommandRunner(&runner);
    QCOMPARE(sound.currentText(), u"Stereo"_s);

    // A key press counts as the user's choice and makes QComboBox emit activated; setCurrentIndex
    // would change the index without that signal.
    QTest::keyClick(&sound, Qt::Key_Down);

    QCOMPARE(db.ServiceTable.row(0).asInt(SvcF::SoundMode), 1);
    // Browse shows that the control posted its edit and did not leave the record open.
    QCOMPARE(db.ServiceTable.state(), Table::State::Browse);
    QCOMPARE(sound.currentText(), u"Mono"_s);
    QVERIFY(dialogs.errors.isEmpty());
}

void BoundControlsTest::pickListFailureKeepsTheRecord_data()
{
    // The same refusal is tested along both ways of reporting it: through a runner's dialogs, or
    // through editFailed when no runner is set.
    QTest::addColumn<bool>("withRunner");
    QTest::newRow("shown by the runner") << true;
    QTest::newRow("sent as a signal") << false;
}

void BoundControlsTest::pickListFailureKeepsTheRecord()
{
    QFETCH(bool, withRunner);
    TDM_7zi db;
    modeltest::addService(db, "One");
    // The rule looks at the value about to be posted, and 0 is "Radio". It is installed after
    // addService because the new service starts with that very type.
    db.ServiceTable.beforePost = [](Table &t) {
        if (t.asInt(SvcF::TypCh) == 0)
            throw TableError("A radio channel keeps its type");
    };
    FakeDialogs dialogs;
    CommandRunner runner(dialogs);
    BoundPickList typCh(db.ServiceTable_DataSource, u"TypCh"_s, db.ChMode, u"Code"_s, u"Name"_s);
    if (withRunner)
        typCh.setCommandRunner(&runner);
    QSignalSpy failed(&typCh, &BoundPickList::editFailed);
    QCOMPARE(typCh.currentText(), u"Radio"_s);

    QTest::keyClick(&typCh, Qt::Key_Down);  // "TV" leaves TypCh 1: the rule's check passes
    QCOMPARE(db.ServiceTable.row(0).asInt(SvcF::TypCh), 1);
    QTest::keyClick(&typCh, Qt::Key_Up);  // back to "Radio": refused

    // value(0).value(0) is the first argument of the first signal. If no signal came, value
    // returns an empty default, so the comparison below fails cleanly and nothing is indexed out
    // of range.
    const QStringList reported = withRunner ? dialogs.errors : QStringList{failed.value(0).value(0).toString()};
    QCOMPARE(reported, QStringList{u"A radio channel keeps its type"_s});
    QCOMPARE(db.ServiceTable.row(0).asInt(SvcF::TypCh), 1);
    // The refused edit must be cancelled as well: an open edit would hold "Radio" while the stored
    // row still says 1.
    QCOMPARE(db.ServiceTable.state(), Table::State::Browse);
    QCOMPARE(typCh.currentText(), u"TV"_s);
}

void BoundControlsTest::pickListRereadsTheTableItPicksFrom()
{
    TDM_7zi db;
    modeltest::addSatellite(db, "Astra");
    const std::int32_t first = modeltest::addLnb(db, 1, 9750);
    BoundPickList lnb(db.SatelliteTable_DataSource, u"Lnb_Index"_s, db.LnbTable, u"Code"_s, u"N"_s);
    // The satellite source tells the list which LNB is chosen; this second source tells it when
    // LNBs are added or removed. Without a pick source or drop-down columns the list has no such
    // link set up here.
    lnb.setPickSource(&db.LnbTable_DataSource);
    QCOMPARE(lnb.count(), 1);
    QCOMPARE(lnb.currentIndex(), -1);  // a new satellite has no LNB (255)

    const std::int32_t second = modeltest::addLnb(db, 1, 10600);
    QCOMPARE(lnb.count(), 2);
    // N is the code plus one, so an LNB with code 1 is listed as "2" while the satellite stores 1.
    QCOMPARE(lnb.itemText(1), QString::number(second + 1));

    db.SatelliteTable.edit();
    db.SatelliteTable.setInt(SatF::Lnb_Index, first);
    db.SatelliteTable.post();
    QCOMPARE(lnb.currentKey(), QVariant(first));

    // The chosen LNB's entry goes when the LNB does.
    db.LnbTable.setCurrentRow(0);
    db.LnbTable.remove();
    QCOMPARE(lnb.count(), 1);
    // The choice must go blank and not slide to the LNB that is left, which would show a link the
    // satellite does not have.
    QCOMPARE(lnb.currentIndex(), -1);
}

void BoundControlsTest::dropDownShowsColumnsOfTheLnbs()
{
    TDM_7zi db;
    modeltest::addSatellite(db, "Astra");
    FakeDialogs dialogs;
    CommandRunner runner(dialogs);
    BoundPickList lnb(db.SatelliteTable_DataSource, u"Lnb_Index"_s, db.LnbTable, u"Code"_s, u"N"_s);
    lnb.setCommandRunner(&runner);
    const QStringList columns{u"N"_s,    u"Diseqc10Name"_s, u"Diseqc11Name"_s,
                              u"Freq"_s, u"LowFreq"_s,      u"HighFreq"_s};
    lnb.setDropDownColumns(columns, 400);
    // The tester watches the model's signals and fails the test on inconsistent row or column
    // changes. The combo box is its parent and deletes it.
    new QAbstractItemModelTester(lnb.model(), QAbstractItemModelTester::FailureReportingMode::QtTest, &lnb);

    // With drop-down columns set, the popup is a table and not the plain list QComboBox normally
    // shows.
    auto *view = qobject_cast<QTableView *>(lnb.view());
    QVERIFY(view != nullptr);
    QCOMPARE(view->minimumWidth(), 400);
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QStringList shown;
    // The model may have more columns than the popup shows, so hidden ones are skipped.
    // FieldNameRole gives the field's name, which can be compared with the requested list.
    for (int column = 0; column < lnb.model()->columnCount(); ++column) {
        if (!view->isColumnHidden(column))
            shown << lnb.model()->headerData(column, Qt::Horizontal, TableModel::FieldNameRole).toString();
    }
    QCOMPARE(shown, columns);

    // Filling the list picks nothing for the satellite.
    modeltest::addLnb(db, 1, 9750);
    const std::int32_t chosen = modeltest::addLnb(db, 1, 10600);
    modeltest::addLnb(db, 0, 11300);
    QCOMPARE(lnb.count(), 3);
    // A plain QComboBox selects the first row put into an empty model. Here that would show, and
    // might store, an LNB nobody chose; the satellite must keep 255, its mark for no LNB.
    QCOMPARE(lnb.currentIndex(), -1);
    QCOMPARE(db.SatelliteTable.row(0).asInt(SatF::Lnb_Index), 255);

    db.SatelliteTable.edit();
    db.SatelliteTable.setInt(SatF::Lnb_Index, chosen);
    db.SatelliteTable.post();
    QCOMPARE(lnb.currentText(), QString::number(chosen + 1));

    // The codes follow one another, so one step down from the second LNB lands on the third, whose
    // code is chosen + 1.
    QTest::keyClick(&lnb, Qt::Key_Down);
    QCOMPARE(db.SatelliteTable.row(0).asInt(SatF::Lnb_Index), chosen + 1);
    QCOMPARE(lnb.currentKey(), QVariant(chosen + 1));

    // A new LNB joins the drop-down; the satellite's entry stays chosen.
    modeltest::addLnb(db, 1, 9750);
    QCOMPARE(lnb.count(), 4);
    QCOMPARE(lnb.currentKey(), QVariant(chosen + 1));
    QVERIFY(dialogs.errors.isEmpty());
}

void BoundControlsTest::lnbListIsRefilledByALoad()
{
    TDM_7zi db;
    CFdu doc(db);
    // Two lists on the same field cover both ways of following the LNBs: this one through
    // setPickSource, the other through the model behind its drop-down columns.
    BoundPickList lnb(db.SatelliteTable_DataSource, u"Lnb_Index"_s, db.LnbTable, u"Code"_s, u"N"_s);
    lnb.setPickSource(&db.LnbTable_DataSource);
    BoundPickList lnbTable(db.SatelliteTable_DataSource, u"Lnb_Index"_s, db.LnbTable, u"Code"_s, u"N"_s);
    lnbTable.setDropDownColumns({u"N"_s, u"Freq"_s}, 400);
    new QAbstractItemModelTester(lnbTable.model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 &lnbTable);
    QCOMPARE(lnb.count(), 0);
    // There is no satellite yet, hence no current record to edit, and the list is disabled.
    QVERIFY(!lnb.isEnabled());

    const FduLoadOutcome outcome = OpenFduFile(db, doc, VANTREL_SAMPLES_DIR "/demo.fdu");
    QVERIFY2(outcome.loaded(), outcome.message.c_str());

    for (const BoundPickList *list : {&lnb, &lnbTable}) {
        QCOMPARE(list->count(), db.LnbTable.recordCount());
        QVERIFY(list->isEnabled());
        const std::int32_t index = db.SatelliteTable.asInt(SatF::Lnb_Index);
        // The expected key depends on the satellite that is current after the load: its LNB code
        // if the table has that LNB, else an invalid QVariant, as for 255.
        QCOMPARE(list->currentKey(), db.LnbTable.findByCode(index).isNull() ? QVariant() : QVariant(index));
    }
}

void BoundControlsTest::checkBoxFollowsAndWrites()
{
    TDM_7zi db;
    modeltest::addService(db, "One");
    modeltest::addService(db, "Two");
    // The edit applies to "Two", the service added last; "One" stays unlocked, so moving the
    // cursor has a difference to show.
    db.ServiceTable.edit();
    db.ServiceTable.setBool(SvcF::IsLock, true);
    db.ServiceTable.post();
    FakeDialogs dialogs;
    CommandRunner runner(dialogs);
    BoundCheckBox lock(db.ServiceTable_DataSource, u"IsLock"_s, u"Lock"_s);
    lock.setCommandRunner(&runner);
    QCOMPARE(lock.text(), u"Lock"_s);
    QVERIFY(lock.isChecked());

    db.ServiceTable.setCurrentRow(0);
    QVERIFY(!lock.isChecked());

    // click acts as the user would, toggling the box and emitting clicked.
    lock.click();
    QVERIFY(db.ServiceTable.row(0).asBool(SvcF::IsLock));
    QCOMPARE(db.ServiceTable.state(), Table::State::Browse);
    QVERIFY(lock.isChecked());

    // A rule that refuses the post: the box shows what the record kept.
    db.ServiceTable.beforePost = [](Table &) { throw TableError("Locked by the receiver"); };
    // This click tries to clear the lock. The box toggles first, so it has to be set back when the
    // post is refused.
    lock.click();
    QCOMPARE(dialogs.errors, QStringList{u"Locked by the receiver"_s});
    QVERIFY(db.ServiceTable.row(0).asBool(SvcF::IsLock));
    QVERIFY(lock.isChecked());

    // A check box can only be bound to a boolean field; for the text field Name the constructor
    // itself throws.
    QVERIFY_THROWS_EXCEPTION(TableError, BoundCheckBox(db.ServiceTable_DataSource, u"Name"_s, u"Name"_s));
}

void BoundControlsTest::checkBoxIsOffWithoutARecord()
{
    TDM_7zi db;
    addAc3Service(db);
    BoundCheckBox ac3(db.ServiceTable_DataSource, u"IsAc3"_s, u"Ac3"_s);
    BoundPickList sound(db.ServiceTable_DataSource, u"SoundMode"_s, db.SoundMode, u"Code"_s, u"Name"_s);
    QVERIFY(ac3.isEnabled() && ac3.isChecked());

    db.DetachControls();
    ac3.sourceDetached();
    sound.sourceDetached();
    // Blank once the event loop runs, as a user would see it.
    QCoreApplication::processEvents();
    QVERIFY(!ac3.isEnabled());
    QVERIFY(!ac3.isChecked());
    QVERIFY(!sound.isEnabled());
    QCOMPARE(sound.currentIndex(), -1);

    // Attaching shows the record's values again at once: no event loop runs before these checks,
    // nor before those after the removal below.
    db.AttachControls();
    QVERIFY(ac3.isEnabled() && ac3.isChecked());
    QCOMPARE(sound.currentText(), u"Stereo"_s);

    db.ServiceTable.remove();
    QVERIFY(!ac3.isEnabled());
    QVERIFY(!ac3.isChecked());
}

// Opening a file detaches the tables, fills them and follows them again in
// one command: the controls show the result without going blank between.
void BoundControlsTest::aDetachUndoneInOneCommandLeavesTheControlsAlone()
{
    TDM_7zi db;
    addAc3Service(db);
    BoundCheckBox ac3(db.ServiceTable_DataSource, u"IsAc3"_s, u"Ac3"_s);
    BoundPickList sound(db.ServiceTable_DataSource, u"SoundMode"_s, db.SoundMode, u"Code"_s, u"Name"_s);
    // Counts the changes a user could have seen: enabled state and value.
    struct Seen : QObject
    {
        int changes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Only enabled changes are counted here; changes of the chosen entry are recorded by
            // the picked spy.
            changes += event->type() == QEvent::EnabledChange ? 1 : 0;
            // Returning false passes the event on, so the filter watches the controls without
            // altering them.
            return false;
        }
    } seen;
    ac3.installEventFilter(&seen);
    sound.installEventFilter(&seen);
    QSignalSpy picked(&sound, &QComboBox::currentIndexChanged);

    // No events are processed from here until AttachControls, as within a single command. A
    // control that went blank right at the detach would be caught by the counters.
    db.DetachControls();
    db.ServiceTable.edit();
    db.ServiceTable.setBool(SvcF::IsAc3, false);
    db.ServiceTable.post();
    db.AttachControls();
    // Runs any blanking put off by the detach; it must find the table attached again and leave the
    // controls alone.
    QCoreApplication::processEvents();

    QCOMPARE(seen.changes, 0);
    QVERIFY(ac3.isEnabled());
    QVERIFY(!ac3.isChecked());  // the record's new value, shown once
    QCOMPARE(sound.currentText(), u"Stereo"_s);
    // Zero signals prove that the index did not go to -1 and back, which the final text alone
    // could not show.
    QCOMPARE(picked.count(), 0);
}

VANTREL_QTEST(BoundControlsTest);

#include "boundcontrols_test.moc"
