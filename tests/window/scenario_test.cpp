// One editing session through the window: every tab edited as a user edits
// it, with the mouse and the keys, then saved with Ctrl+S. The saved file,
// read back by the core alone, holds each edit, and every record nobody
// touched is as the sample has it.
#include <cstdint>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "datagrid.h"
#include "dockpanels.h"
#include "documentio.h"
#include "editcommands.h"
#include "editorfixture.h"
#include "gridinput.h"
#include "favouritespage.h"
#include "fieldtext.h"
#include "navigation.h"
#include "numberfield.h"
#include "qtestregistry.h"
#include "servicepage.h"
#include "tablemodel.h"

namespace
{

namespace AlarmF = vantrel::AlarmF;
namespace FavF = vantrel::FavF;
namespace GroupF = vantrel::GroupF;
namespace SatF = vantrel::SatF;
namespace SvcF = vantrel::SvcF;
namespace TrF = vantrel::TrF;
using vantrel::RecordView;
using vantrel::Table;
using vantrel::TDM_7zi;

// 2026-12-15 20:30:00: a new timer starts then. Whole minutes, as the file
// keeps them.
class FixedClock final : public vantrel::Clock
{
public:
    vantrel::LocalDateTime now() const override { return {20802, 20 * 3600 + 30 * 60}; }
};

// --- the widgets, as a user works them ---

DataGrid *grid(const Editor &editor, const char *name)
{
    return editor.window->findChild<DataGrid *>(QString::fromLatin1(name));
}

int columnOf(const QTableView *view, const char *field)
{
    return qobject_cast<const TableModel *>(view->model())->columnOfField(QString::fromLatin1(field));
}

// The cell is scrolled into view first, as a user would.
QPoint cellCentre(QTableView *view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

void clickCell(QTableView *view, int row, int column = 1)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(view, row, column));
}

// A click on the button of item on bar; false when the bar does not show it.
[[nodiscard]] bool clickButton(QToolBar *bar, QAction *item)
{
    QWidget *button = bar != nullptr && item != nullptr ? bar->widgetForAction(item) : nullptr;
    if (button == nullptr || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// The cell editor that has the focus: its text selected, replaced by what is
// typed, and confirmed with Return. The delegate commits from the event
// loop. False when no editor of view has the focus.
[[nodiscard]] bool replaceEditorText(QTableView *view, const QString &text)
{
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (editor == nullptr || !view->isAncestorOf(editor))
        return false;
    QTest::keySequence(editor, QKeySequence::SelectAll);
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

// A click on the cell, F2, the new text.
[[nodiscard]] bool typeIntoCell(QTableView *view, int row, int column, const QString &text)
{
    clickCell(view, row, column);
    QTest::keyClick(view, Qt::Key_F2);
    return replaceEditorText(view, text);
}

// A double click on the cell (press, release, then the second press arrives
// as the double click), the new text.
[[nodiscard]] bool doubleClickAndType(QTableView *view, int row, int column, const QString &text)
{
    const QPoint at = cellCentre(view, row, column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return replaceEditorText(view, text);
}

// A right click on row and the context menu request the platform makes of
// it: the menu that opened, null when none did.
QMenu *openMenu(QTableView *view, int row)
{
    QWidget *viewport = view->viewport();
    const QPoint at = cellCentre(view, row, 1);
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QAction *itemNamed(const QMenu *menu, const QString &name)
{
    for (QAction *item : menu->actions()) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

// A click on the enabled item of the open menu; false when the menu lacks it
// or stays open afterwards.
[[nodiscard]] bool clickMenuItem(QMenu *menu, const QString &name)
{
    QAction *item = menu != nullptr ? itemNamed(menu, name) : nullptr;
    if (item == nullptr || !item->isEnabled())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    return !menu->isVisible();
}

// The offscreen platform activates a popup menu when it shows and leaves it
// active once it has closed: the window is made active again, as a window
// manager does when a menu is gone, so that keys reach its focus widget.
[[nodiscard]] bool activateAgain(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// --- the tables, as the file keeps them ---

QString satelliteRef(const TDM_7zi &db, std::int32_t code)
{
    return QStringLiteral("satellite %1").arg(db.SatelliteTable.positionOf(db.SatelliteTable.findByCode(code)));
}

QString transponderRef(const TDM_7zi &db, std::int32_t code)
{
    return QStringLiteral("transponder %1").arg(db.TrTable.positionOf(db.TrTable.findByCode(code)));
}

// A service by what tells it apart on the receiver: its kind, service id and
// transponder, none of which the session edits.
QString serviceRef(const TDM_7zi &db, std::int32_t code)
{
    const RecordView service = db.ServiceTable.findByCode(code);
    if (service.isNull())
        return QStringLiteral("no service");
    return QStringLiteral("%1 service %2 on %3")
        .arg(service.asInt(SvcF::TypCh) == 1 ? QStringLiteral("TV") : QStringLiteral("radio"))
        .arg(service.asInt(SvcF::SvcId))
        .arg(transponderRef(db, service.asInt(SvcF::TpIdx)));
}

// A record as its stored fields, by name: Code and the numbers the file
// gives by place (N, NameIndex) left out, and so are the fields shown from
// other tables. A field naming a record of another table holds what it
// names, so that records compare whatever Codes a load gave them.
using Record = QMap<QString, QString>;
using References = QHash<int, std::function<QString(std::int32_t)>>;

Record recordOf(const Table &table, const RecordView &record, const References &references)
{
    Record fields;
    for (int field = 1; field < table.fieldCount(); ++field) {
        const vantrel::FieldDef &def = table.fieldDef(field);
        if (def.kind != vantrel::FieldKind::Data || def.name == "N" || def.name == "NameIndex")
            continue;
        const auto reference = references.constFind(field);
        fields.insert(QString::fromStdString(def.name),
                      reference != references.cend() ? (*reference)(record.asInt(field))
                                                     : FieldText::toVariant(record.value(field)).toString());
    }
    return fields;
}

QString textOf(const Record &record)
{
    QStringList fields;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        fields << it.key() + QLatin1Char('=') + it.value();
    return fields.join(QStringLiteral(", "));
}

References transponderReferences(const TDM_7zi &db)
{
    return {{TrF::SatIdx, [&db](std::int32_t code) { return satelliteRef(db, code); }}};
}

References serviceReferences(const TDM_7zi &db)
{
    return {{SvcF::TpIdx, [&db](std::int32_t code) { return transponderRef(db, code); }},
            {SvcF::SatIdx, [&db](std::int32_t code) { return satelliteRef(db, code); }}};
}

References timerReferences(const TDM_7zi &db)
{
    return {{AlarmF::SvcIdx, [&db](std::int32_t code) { return serviceRef(db, code); }}};
}

QList<Record> recordsOf(const Table &table, const References &references = {})
{
    QList<Record> records;
    for (int position = 1; position <= table.totalRecordCount(); ++position)
        records << recordOf(table, table.atPosition(position), references);
    return records;
}

QStringList textsOf(const QList<Record> &records)
{
    QStringList texts;
    for (const Record &record : records)
        texts << textOf(record);
    return texts;
}

QString entryText(const QString &kind, const QString &service)
{
    return kind + QStringLiteral(" entry of ") + service;
}

// Each group's entries in stored order, which is the order of its lists, as
// the services they name.
QMap<int, QStringList> favouriteLists(const TDM_7zi &db)
{
    QMap<int, QStringList> lists;
    for (int position = 1; position <= db.FavTable.totalRecordCount(); ++position) {
        const RecordView entry = db.FavTable.atPosition(position);
        lists[entry.asInt(FavF::GroupFav_Code)]
            << entryText(entry.asInt(FavF::TypCh) == 1 ? QStringLiteral("TV") : QStringLiteral("radio"),
                         serviceRef(db, entry.asInt(FavF::Service_Code)));
    }
    return lists;
}

// The services of group's entries of kind (1 TV, 0 radio), in stored order.
QList<std::int32_t> groupServices(const TDM_7zi &db, int group, int kind)
{
    QList<std::int32_t> services;
    for (int position = 1; position <= db.FavTable.totalRecordCount(); ++position) {
        const RecordView entry = db.FavTable.atPosition(position);
        if (entry.asInt(FavF::GroupFav_Code) == group && entry.asInt(FavF::TypCh) == kind)
            services << entry.asInt(FavF::Service_Code);
    }
    return services;
}

// The services of the list the favourites tab shows, first row first.
QList<std::int32_t> shownListServices(const TDM_7zi &db)
{
    QList<std::int32_t> services;
    for (int row = 0; row < db.FavTable.recordCount(); ++row)
        services << db.FavTable.row(row).asInt(FavF::Service_Code);
    return services;
}

// The items of one text ("field=value, ..." or a single item) the other lacks.
QString itemsMissingFrom(const QString &text, const QString &other)
{
    const QStringList otherItems = other.split(QStringLiteral(", "));
    QStringList missing;
    for (const QString &item : text.split(QStringLiteral(", "))) {
        if (!otherItems.contains(item))
            missing << item;
    }
    return missing.join(QStringLiteral(", "));
}

// Where the saved records first differ from the expected ones, with the
// fields that differ there; empty when they are the same.
QString difference(const QString &what, const QStringList &saved, const QStringList &expected)
{
    if (saved == expected)
        return {};
    qsizetype at = 0;
    while (at < saved.size() && at < expected.size() && saved[at] == expected[at])
        ++at;
    const QString none = QStringLiteral("(none)");
    const QString savedText = saved.value(at, none);
    const QString expectedText = expected.value(at, none);
    return QStringLiteral("%1: %2 saved, %3 expected; record %4 differs:\n    saved:    %5\n    expected: %6")
        .arg(what)
        .arg(saved.size())
        .arg(expected.size())
        .arg(at + 1)
        .arg(itemsMissingFrom(savedText, expectedText), itemsMissingFrom(expectedText, savedText));
}

}  // namespace

class ScenarioTest final : public QObject
{
    Q_OBJECT

private slots:
    void editsInEveryTabAreSavedAndNothingElseChanges()
    {
        // The sample as the core loads it: what the window opens, and what
        // the saved file is compared with.
        TDM_7zi sample;
        vantrel::CFdu sampleDocument(sample);
        QVERIFY(vantrel::OpenFduFile(sample, sampleDocument, samplePath().toStdString()).loaded());

        FixedClock clock;  // outlives the editor's database
        QTemporaryDir dir;
        Editor editor(dir.path());
        editor.db->setClock(&clock);
        editor.show();
        const QString path = editor.openSampleCopy();
        TDM_7zi &db = *editor.db;
        QVERIFY(editor.dialogs.errors.isEmpty() && editor.dialogs.messages.isEmpty());
        // The window's load gives the Codes of the core's: records are named by them below.
        QCOMPARE(storedCodes(db.ServiceTable), storedCodes(sample.ServiceTable));
        QCOMPARE(storedCodes(db.FavTable), storedCodes(sample.FavTable));

        // Below a service is named by its kind, service id and transponder;
        // in the sample these tell every service apart.
        QSet<QString> serviceRefs;
        for (std::int32_t code : storedCodes(sample.ServiceTable))
            serviceRefs.insert(serviceRef(sample, code));
        QCOMPARE(serviceRefs.size(), sample.ServiceTable.totalRecordCount());

        // The services edited, chosen from the sample. No timer names them,
        // so the timers show that the services around them were saved in
        // their new places.
        QSet<std::int32_t> timerServices;
        for (int position = 1; position <= sample.AlarmTable.totalRecordCount(); ++position)
            timerServices.insert(sample.AlarmTable.atPosition(position).asInt(AlarmF::SvcIdx));
        const auto servicesOnTransponder = [&sample](std::int32_t transponder) {
            int count = 0;
            for (int position = 1; position <= sample.ServiceTable.totalRecordCount(); ++position)
                count += sample.ServiceTable.atPosition(position).asInt(SvcF::TpIdx) == transponder ? 1 : 0;
            return count;
        };
        const auto firstService = [&](int after, const std::function<bool(const RecordView &)> &wanted) {
            for (int position = after + 1; position <= sample.ServiceTable.totalRecordCount(); ++position) {
                const RecordView service = sample.ServiceTable.atPosition(position);
                if (!timerServices.contains(service.asInt(SvcF::Code)) && wanted(service))
                    return service.asInt(SvcF::Code);
            }
            return -1;
        };
        const auto tvInNoGroup = [](const RecordView &s) {
            return s.asInt(SvcF::TypCh) == 1 && s.asInt(SvcF::FavIdx) == 0;
        };
        const auto positionIn = [](const Table &table, std::int32_t code) {
            return table.positionOf(table.findByCode(code));
        };
        // Renamed, given another sound mode and moved to number 3.
        const std::int32_t renamed = firstService(300, tvInNoGroup);
        // Joins "Спорт" and moves up its list.
        const std::int32_t joining = firstService(positionIn(sample.ServiceTable, renamed), tvInNoGroup);
        // Deleted with its favourite entries; its transponder keeps other services.
        const std::int32_t deleted = firstService(0, [&](const RecordView &s) {
            return s.asInt(SvcF::TypCh) == 0 && s.asInt(SvcF::FavIdx) != 0
                && servicesOnTransponder(s.asInt(SvcF::TpIdx)) > 1;
        });
        QVERIFY(renamed >= 0 && joining >= 0 && deleted >= 0);
        // The move to number 3 shifts services that timers name.
        int timersShifted = 0;
        for (std::int32_t code : std::as_const(timerServices)) {
            const int position = positionIn(sample.ServiceTable, code);
            timersShifted += position >= 3 && position < positionIn(sample.ServiceTable, renamed) ? 1 : 0;
        }
        QVERIFY(timersShifted > 0);
        constexpr int Sport = 2;
        constexpr int RenamedGroup = 10;
        QCOMPARE(FieldText::decode(sample.GroupFavTable.findByCode(Sport).asText(GroupF::Name)),
                 QStringLiteral("Спорт"));
        const QList<std::int32_t> sportTv = groupServices(sample, Sport, 1);
        QVERIFY(sportTv.size() >= 2);
        const std::int32_t lastOfSport = sportTv.last();  // the entry the new one moves above
        const QString satelliteName = QStringLiteral("Astra 19.2E Ost");
        const QString serviceName = QStringLiteral("Кино Плюс HD");
        const QString groupName = QStringLiteral("Сериалы");
        constexpr int Frequency = 12345;
        constexpr int Wednesday = 3;

        QTabWidget *pages = editor.window->pageControl();
        DockPanels &panels = editor.window->panels();
        DataGrid *satellites = grid(editor, "SatDBGrid");
        DataGrid *transponders = grid(editor, "TpDBGrid");
        DataGrid *tv = editor.window->tvPage()->grid();
        DataGrid *radio = editor.window->radioPage()->grid();
        const auto rowOf = [](const Table &table, std::int32_t code) { return table.rowOf(table.findByCode(code)); };

        // A large window, as one works through every tab, and the satellite
        // panel widened until its toolbar shows "Clear LNB".
        editor.window->resize(1600, 800);
        editor.window->resizeDocks({panels.dock(DockPanels::Satellite)}, {560}, Qt::Horizontal);
        QCoreApplication::processEvents();

        // Satellites: the third is renamed in its grid.
        QVERIFY2(typeIntoCell(satellites, 2, columnOf(satellites, "Name"), satelliteName),
                 "no editor for the satellite's name");
        QCOMPARE(FieldText::decode(db.SatelliteTable.row(2).asText(SatF::Name)), satelliteName);

        // The fourth loses its LNB.
        QVERIFY(sample.SatelliteTable.atPosition(4).asInt(SatF::Lnb_Index) != 255);
        clickCell(satellites, 3);
        QVERIFY2(clickButton(panels.toolBar(DockPanels::Satellite), editor.window->editCommands().clearLnbItem()),
                 "\"Clear LNB\" is not on the satellite panel");
        QCOMPARE(db.SatelliteTable.row(3).asInt(SatF::Lnb_Index), 255);

        // Transponders: one added from the sixth satellite's menu, its frequency typed.
        QVERIFY2(clickMenuItem(openMenu(satellites, 5), QStringLiteral("TBXItem7")),
                 "\"Добавить транспондер\" of the satellite menu");
        QVERIFY(activateAgain(editor.window.get()));
        QCOMPARE(db.TrTable.totalRecordCount(), sample.TrTable.totalRecordCount() + 1);
        const std::int32_t addedTransponder = db.TrTable.asInt(TrF::Code);
        QCOMPARE(db.TrTable.asInt(TrF::SatIdx), db.SatelliteTable.row(5).asInt(SatF::Code));
        QCOMPARE(transponders->currentIndex().data(TableModel::CodeRole).toInt(), addedTransponder);
        QVERIFY2(typeIntoCell(transponders, transponders->currentIndex().row(), columnOf(transponders, "Freq"),
                              QString::number(Frequency)),
                 "no editor for the transponder's frequency");
        QCOMPARE(db.TrTable.findByCode(addedTransponder).asInt(TrF::Freq), Frequency);

        // TV: a service renamed in its grid, another sound mode picked, and
        // moved to number 3 with the number field.
        QCOMPARE(pages->currentIndex(), int{Navigation::TvPage});
        QVERIFY2(typeIntoCell(tv, rowOf(db.ServiceTable, renamed), columnOf(tv, "Name"), serviceName),
                 "no editor for the service's name");
        QCOMPARE(FieldText::decode(db.ServiceTable.findByCode(renamed).asText(SvcF::Name)), serviceName);
        QCOMPARE(db.ServiceTable.asInt(SvcF::Code), renamed);
        auto *sound = editor.window->findChild<QComboBox *>(QStringLiteral("SVC_TVGridEhSoundMode"));
        QVERIFY(sound != nullptr && sound->isVisible());
        QCOMPARE(sound->currentData().toInt(), sample.ServiceTable.findByCode(renamed).asInt(SvcF::SoundMode));
        QVERIFY(sound->currentIndex() + 1 < sound->count());
        const int soundMode = sound->itemData(sound->currentIndex() + 1).toInt();
        QTest::keyClick(sound, Qt::Key_Down);
        QCOMPARE(db.ServiceTable.findByCode(renamed).asInt(SvcF::SoundMode), soundMode);
        typeNumber(editor.window->tvPage()->numberField(), QStringLiteral("3"));
        QCOMPARE(positionIn(db.ServiceTable, renamed), 3);
        QCOMPARE(db.ServiceTable.asInt(SvcF::Code), renamed);

        // Another joins "Спорт" through its context menu's group submenu.
        QMenu *serviceMenu = openMenu(tv, rowOf(db.ServiceTable, joining));
        QVERIFY2(serviceMenu != nullptr && serviceMenu->objectName() == QStringLiteral("SVCPopupMenu"),
                 "the services' context menu did not open");
        QCOMPARE(db.ServiceTable.asInt(SvcF::Code), joining);
        QAction *groupsItem = itemNamed(serviceMenu, QStringLiteral("TBXSubmenuItem2"));
        QVERIFY(groupsItem != nullptr && groupsItem->menu() != nullptr);
        QCOMPARE(groupsItem->text(), QStringLiteral("Добавить в группу фаворитов"));
        QTest::mouseClick(serviceMenu, Qt::LeftButton, Qt::NoModifier,
                          serviceMenu->actionGeometry(groupsItem).center());
        QMenu *groupsMenu = groupsItem->menu();
        QTRY_VERIFY2(groupsMenu->isVisible(), "the group submenu did not open");
        QVERIFY2(clickMenuItem(groupsMenu, QStringLiteral("GrFavItem%1").arg(Sport)), "no item for \"Спорт\"");
        QVERIFY(!serviceMenu->isVisible());
        QVERIFY(activateAgain(editor.window.get()));
        QCOMPARE(db.ServiceTable.findByCode(joining).asInt(SvcF::FavIdx), 1 << Sport);

        // Radio: a service in a group deleted with Ctrl+Del.
        clickTab(pages, Navigation::RadioPage);
        clickCell(radio, rowOf(db.ServiceTable, deleted));
        QCOMPARE(db.ServiceTable.asInt(SvcF::Code), deleted);
        QTest::keyClick(radio, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY2(db.ServiceTable.findByCode(deleted).isNull(), "Ctrl+Del left the radio service");
        QCOMPARE(db.ServiceTable.totalRecordCount(), sample.ServiceTable.totalRecordCount() - 1);
        for (int group = 0; group < 16; ++group) {
            QVERIFY(!groupServices(db, group, 0).contains(deleted));
            QVERIFY(!groupServices(db, group, 1).contains(deleted));
        }

        // Favourites: the new entry of "Спорт" moved up above the last one,
        // its service with it; then a group renamed in the group grid.
        clickTab(pages, Navigation::FavouritesPage);
        DataGrid *groups = grid(editor, "DBGridEh6");
        clickCell(groups, rowOf(db.GroupFavTable, Sport));
        clickTab(editor.window->findChild<QTabWidget *>(QStringLiteral("glPageControl2")), FavouritesPage::TvKind);
        DataGrid *sportList = grid(editor, "DBGridEh9");
        QCOMPARE(shownListServices(db), sportTv + QList<std::int32_t>{joining});
        clickCell(sportList, static_cast<int>(sportTv.size()));
        QCOMPARE(db.FavTable.asInt(FavF::Service_Code), joining);
        auto *up = editor.window->findChild<QAction *>(QStringLiteral("UPItem"));
        QVERIFY2(up != nullptr && clickButton(qobject_cast<QToolBar *>(up->parent()), up), "no \"Up\" button");
        QList<std::int32_t> sportAfter = sportTv;
        sportAfter.insert(sportAfter.size() - 1, joining);
        QCOMPARE(shownListServices(db), sportAfter);
        QCOMPARE(positionIn(db.ServiceTable, joining), positionIn(db.ServiceTable, lastOfSport) - 1);

        QVERIFY2(doubleClickAndType(groups, rowOf(db.GroupFavTable, RenamedGroup), columnOf(groups, "Name"),
                                    groupName),
                 "no editor for the group's name");
        QCOMPARE(FieldText::decode(db.GroupFavTable.findByCode(RenamedGroup).asText(GroupF::Name)), groupName);

        // Timers: one added from the grid's menu, Wednesday ticked.
        clickTab(pages, Navigation::TimersPage);
        DataGrid *timers = grid(editor, "DBGridEh1");
        QVERIFY2(clickMenuItem(openMenu(timers, 0), QStringLiteral("TBXItem20")),
                 "\"Добавить таймер\" of the timer menu");
        QVERIFY(activateAgain(editor.window.get()));
        QCOMPARE(db.AlarmTable.totalRecordCount(), sample.AlarmTable.totalRecordCount() + 1);
        const std::int32_t addedTimer = db.AlarmTable.asInt(AlarmF::Code);
        QCOMPARE(timers->currentIndex().data(TableModel::CodeRole).toInt(), addedTimer);
        auto *wednesday = editor.window->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxEh_%1").arg(Wednesday));
        QVERIFY(wednesday != nullptr && wednesday->isVisible() && !wednesday->isChecked());
        QTest::mouseClick(wednesday, Qt::LeftButton);
        QCOMPARE(db.AlarmTable.findByCode(addedTimer).asInt(AlarmF::alarmDays), 1 << Wednesday);

        // The stored order of the services the session left: number 3 for
        // the renamed one, the deleted one gone, the joining one right above
        // the service of the entry it moved above.
        QList<std::int32_t> serviceOrder = storedCodes(sample.ServiceTable);
        serviceOrder.move(serviceOrder.indexOf(renamed), 2);
        serviceOrder.removeOne(deleted);
        serviceOrder.removeOne(joining);
        serviceOrder.insert(serviceOrder.indexOf(lastOfSport), joining);
        QCOMPARE(storedCodes(db.ServiceTable), serviceOrder);
        QVERIFY(editor.dialogs.errors.isEmpty());

        // Ctrl+S.
        QVERIFY(editor.window->isModified());
        const QByteArray before = readAll(path);
        QTest::keyClick(editor.window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!editor.window->isModified(), "Ctrl+S left the changes unsaved");
        QVERIFY(editor.dialogs.errors.isEmpty());
        QVERIFY(readAll(path) != before);

        // The saved file, read by the core alone.
        TDM_7zi saved;
        vantrel::CFdu savedDocument(saved);
        const vantrel::FduLoadOutcome outcome = vantrel::OpenFduFile(saved, savedDocument, path.toStdString());
        QVERIFY2(outcome.loaded(), outcome.message.c_str());

        QList<Record> satellitesExpected = recordsOf(sample.SatelliteTable);
        satellitesExpected[2][QStringLiteral("Name")] = satelliteName;
        satellitesExpected[3][QStringLiteral("Lnb_Index")] = QStringLiteral("255");

        QStringList transpondersExpected = textsOf(recordsOf(sample.TrTable, transponderReferences(sample)));
        // A new transponder's defaults, its frequency typed; no service uses it.
        const std::int32_t sixthSatellite = sample.SatelliteTable.atPosition(6).asInt(SatF::Code);
        transpondersExpected << textOf({{QStringLiteral("NetName"), QString()},
                                        {QStringLiteral("Freq"), QString::number(Frequency)},
                                        {QStringLiteral("Sr"), QStringLiteral("0")},
                                        {QStringLiteral("OrgNetId"), QStringLiteral("0")},
                                        {QStringLiteral("TsId"), QStringLiteral("0")},
                                        {QStringLiteral("SatIdx"), satelliteRef(sample, sixthSatellite)},
                                        {QStringLiteral("Polar"), QStringLiteral("0")},
                                        {QStringLiteral("EchoEit"), QStringLiteral("0")},
                                        {QStringLiteral("BellEit"), QStringLiteral("0")},
                                        {QStringLiteral("ResBit"), QStringLiteral("0")},
                                        {QStringLiteral("Used"), QStringLiteral("false")}});

        QStringList servicesExpected;
        for (std::int32_t code : std::as_const(serviceOrder)) {
            Record service = recordOf(sample.ServiceTable, sample.ServiceTable.findByCode(code),
                                      serviceReferences(sample));
            if (code == renamed) {
                service[QStringLiteral("Name")] = serviceName;
                service[QStringLiteral("SoundMode")] = QString::number(soundMode);
            }
            if (code == joining)
                service[QStringLiteral("FavIdx")] = QString::number(1 << Sport);
            servicesExpected << textOf(service);
        }

        QList<Record> groupsExpected = recordsOf(sample.GroupFavTable);
        groupsExpected[RenamedGroup][QStringLiteral("Name")] = groupName;

        QStringList timersExpected = textsOf(recordsOf(sample.AlarmTable, timerReferences(sample)));
        // A new timer's defaults at the clock's time, Wednesday ticked; it
        // names the service of Code 0, a TV service, and the file keeps that kind.
        QCOMPARE(sample.ServiceTable.findByCode(0).asInt(SvcF::TypCh), 1);
        timersExpected << textOf({{QStringLiteral("STime"), QString::number(20 * 3600 + 30 * 60)},
                                  {QStringLiteral("ETime"), QString::number(21 * 3600 + 30 * 60)},
                                  {QStringLiteral("LongTime"), QString::number(3600)},
                                  {QStringLiteral("SDate"), QString::number(20802)},
                                  {QStringLiteral("alarmDays"), QString::number(1 << Wednesday)},
                                  {QStringLiteral("alarmType"), QStringLiteral("1")},
                                  {QStringLiteral("alarmSvcType"), QStringLiteral("1")},
                                  {QStringLiteral("alarmMode"), QStringLiteral("1")},
                                  {QStringLiteral("SvcIdx"), serviceRef(sample, 0)}});

        QStringList differences{
            difference(QStringLiteral("satellites"), textsOf(recordsOf(saved.SatelliteTable)),
                       textsOf(satellitesExpected)),
            difference(QStringLiteral("LNBs"), textsOf(recordsOf(saved.LnbTable)),
                       textsOf(recordsOf(sample.LnbTable))),
            difference(QStringLiteral("transponders"),
                       textsOf(recordsOf(saved.TrTable, transponderReferences(saved))), transpondersExpected),
            difference(QStringLiteral("services"), textsOf(recordsOf(saved.ServiceTable, serviceReferences(saved))),
                       servicesExpected),
            difference(QStringLiteral("favourite groups"), textsOf(recordsOf(saved.GroupFavTable)),
                       textsOf(groupsExpected)),
            difference(QStringLiteral("timers"), textsOf(recordsOf(saved.AlarmTable, timerReferences(saved))),
                       timersExpected)};

        // Each group's list: the deleted service's entries gone, and in
        // "Спорт" the joining service right above the last of the sample's.
        const QMap<int, QStringList> savedLists = favouriteLists(saved);
        for (int group = 0; group < 16; ++group) {
            QList<std::int32_t> services = groupServices(sample, group, 1) + groupServices(sample, group, 0);
            services.removeOne(deleted);
            if (group == Sport)
                services.insert(services.indexOf(lastOfSport), joining);
            QStringList expected;
            for (std::int32_t code : std::as_const(services)) {
                const bool isTv = sample.ServiceTable.findByCode(code).asInt(SvcF::TypCh) == 1;
                expected << entryText(isTv ? QStringLiteral("TV") : QStringLiteral("radio"), serviceRef(sample, code));
            }
            differences << difference(QStringLiteral("favourite group %1").arg(group), savedLists.value(group),
                                      expected);
        }
        differences.removeAll(QString());
        // Each on its own line: a failure message has room for a few only.
        for (const QString &found : std::as_const(differences))
            qWarning("%s", qPrintable(found));
        QVERIFY2(differences.isEmpty(), "the saved file is not what the session made of the sample");
    }
};

VANTREL_QTEST(ScenarioTest);

#include "scenario_test.moc"
