// Pick lists in grid cells, used as a user does: the cell's editor opens in
// a table view, a key press picks an entry, and the record gets its key.

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "lookupdelegate.h"
#include "modelfixture.h"
#include "qtestregistry.h"

using namespace vantrel;
using namespace Qt::StringLiterals;
using modeltest::attachTester;

namespace
{

// Puts a LookupDelegate on a shown table view, opens the editor of a cell in row 0 and checks what
// the editor offers, then what the record holds after a choice. init gives each test a database
// with one transponder and a view. The test builds a model on its stack and passes it to
// openEditor, which binds it to the view and returns the editor widget. The tests cast that widget
// to the type they expect, a combo box or a line edit.
QStringList itemTexts(const QComboBox &combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

}  // namespace

class LookupDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lookupCellPicksItsKey();
    void valueListPicksForAnIntegerColumn();
    void lookupOfRecordsListsEveryRecord();
    void plainCellsGetALineEditor();

private:
    // Opens the editor of column in row 0 of a view over model.
    QWidget *openEditor(TableModel &model, const QString &column);

    std::unique_ptr<TDM_7zi> m_db;
    std::unique_ptr<QTableView> m_view;
    // Owned by the view as its child, so it is valid from init until cleanup destroys the view.
    LookupDelegate *m_delegate = nullptr;
};

void LookupDelegateTest::init()
{
    m_db = std::make_unique<TDM_7zi>();
    const std::int32_t satellite = modeltest::addSatellite(*m_db, "Astra");
    modeltest::addTransponder(*m_db, satellite, 11778, 0);
    m_view = std::make_unique<QTableView>();
    m_view->resize(900, 300);
    m_delegate = new LookupDelegate(m_view.get());
    m_view->setItemDelegate(m_delegate);
}

// Runs after each test function, also after a failed one. The view goes before the database, the
// reverse of the order in init.
void LookupDelegateTest::cleanup()
{
    m_view.reset();
    m_db.reset();
}

QWidget *LookupDelegateTest::openEditor(TableModel &model, const QString &column)
{
    m_view->setModel(&model);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    const QModelIndex cell = model.index(0, model.columnOfField(column));
    m_view->setCurrentIndex(cell);
    m_view->edit(cell);
    // The view hands out a cell's open editor as its index widget. If edit opened none this is
    // null, and the caller's cast and check then fail.
    return m_view->indexWidget(cell);
}

void LookupDelegateTest::lookupCellPicksItsKey()
{
    TableModel model(m_db->TrTable_DataSource);
    attachTester(&model);
    auto *combo = qobject_cast<QComboBox *>(openEditor(model, u"Polar_Lookup"_s));
    QVERIFY(combo != nullptr);
    QCOMPARE(itemTexts(*combo), (QStringList{u"V"_s, u"H"_s}));
    QCOMPARE(combo->currentText(), u"V"_s);

    // One step down from V selects H. The list order matches the stored key: V is 0 and H is 1.
    QTest::keyClick(combo, Qt::Key_Down);

    QCOMPARE(m_db->TrTable.row(0).asInt(TrF::Polar), 1);
    QCOMPARE(m_db->TrTable.state(), Table::State::Browse);
    QCOMPARE(model.index(0, model.columnOfField(u"Polar_Lookup")).data().toString(), u"H"_s);
    // The pick closed the editor.
    QCOMPARE(m_view->indexWidget(model.index(0, model.columnOfField(u"Polar_Lookup"))), nullptr);
}

void LookupDelegateTest::valueListPicksForAnIntegerColumn()
{
    m_db->AlarmTable.append();
    m_db->AlarmTable.post();
    TableModel timers(m_db->AlarmTableSource, {{u"SDate"_s}, {u"STime"_s}, {u"alarmType"_s}});
    attachTester(&timers);
    // Must come before openEditor: the column holds a plain integer, and its editor is built when
    // it opens.
    m_delegate->setValueList(u"alarmType"_s, m_db->AlarmType);
    auto *combo = qobject_cast<QComboBox *>(openEditor(timers, u"alarmType"_s));
    QVERIFY(combo != nullptr);
    QCOMPARE(itemTexts(*combo), (QStringList{u"Play"_s, u"Recording"_s}));
    QCOMPARE(combo->currentText(), u"Recording"_s);  // a new timer records

    // From Recording, entry 1, up to Play, entry 0, which is the number the record then holds.
    QTest::keyClick(combo, Qt::Key_Up);

    QCOMPARE(m_db->AlarmTable.row(0).asInt(AlarmF::alarmType), 0);
}

void LookupDelegateTest::lookupOfRecordsListsEveryRecord()
{
    for (const char *name : {"Первый", "Второй", "Третий"})
        modeltest::addService(*m_db, name);
    // The timer picks its channel from all services, not the ones the
    // service grid's filter shows.
    m_db->ServiceTable.setFilter("TypCh = 1");
    m_db->AlarmTable.append();
    m_db->AlarmTable.post();
    TableModel timers(m_db->AlarmTableSource, {{u"SvcName"_s}, {u"STime"_s}});
    attachTester(&timers);
    auto *combo = qobject_cast<QComboBox *>(openEditor(timers, u"SvcName"_s));
    QVERIFY(combo != nullptr);
    QCOMPARE(itemTexts(*combo), (QStringList{u"Первый"_s, u"Второй"_s, u"Третий"_s}));
    // The entry carries the service's code, counted from 0 here, and that is what SvcIdx receives.
    QCOMPARE(combo->itemData(2), QVariant(2));

    // Changing the index from code stores the key at once: no key press or focus change comes
    // before the record is read.
    combo->setCurrentIndex(2);

    QCOMPARE(m_db->AlarmTable.row(0).asInt(AlarmF::SvcIdx), 2);
    QCOMPARE(timers.index(0, 0).data().toString(), u"Третий"_s);
}

void LookupDelegateTest::plainCellsGetALineEditor()
{
    TableModel model(m_db->TrTable_DataSource);
    attachTester(&model);
    auto *editor = qobject_cast<QLineEdit *>(openEditor(model, u"Freq"_s));
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), u"11778"_s);

    // With the old text selected the typed digits replace it; otherwise they would be added to
    // 11778.
    editor->selectAll();
    QTest::keyClicks(editor, u"12015"_s);
    QCOMPARE(editor->text(), u"12015"_s);
    QSignalSpy failed(&model, &TableModel::editFailed);
    QTest::keyClick(editor, Qt::Key_Return);

    // The delegate commits once the editor has seen the key.
    QTRY_COMPARE(m_db->TrTable.row(0).asInt(TrF::Freq), 12015);
    QVERIFY(failed.isEmpty());
}

VANTREL_QTEST(LookupDelegateTest);

#include "lookupdelegate_test.moc"
