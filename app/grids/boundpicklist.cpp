/*
 * Fills a combo box with the records of one table and keeps its index in step with one field of
 * another table's current record. The entries are either plain items copied by reloadItems, with
 * the key as item data, or rows of a TableModel once setDropDownColumns has run; keyAt and
 * itemOfKey hide that difference. Table changes arrive in tableChanged and end in showCurrent,
 * which turns the record's value into an index with signals blocked. A user's pick takes the
 * opposite way through write, which posts the key and then calls showCurrent again, so the record
 * decides what is shown.
 */
#include "boundpicklist.h"

#include <exception>
#include <stdexcept>

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

#include "commandrunner.h"
#include "currentrecordchange.h"
#include "fieldtext.h"
#include "tablemodel.h"

namespace
{

// Called from the constructor's initializer list, so a missing table throws before the field
// lookup dereferences it and before any listener is registered.
vantrel::Table &editedTable(const vantrel::DataSource &source)
{
    if (source.table() == nullptr)
        throw std::invalid_argument("Data source '" + source.name() + "' has no table");
    return *source.table();
}

}  // namespace

BoundPickList::BoundPickList(vantrel::DataSource &edited, const QString &fieldName, vantrel::Table &pickFrom,
                             const QString &keyField, const QString &shownField, QWidget *parent)
    : QComboBox(parent)
    , m_edited(edited)
    , m_field(editedTable(edited).fieldByName(fieldName.toStdString()))
    , m_pickFrom(pickFrom)
    , m_keyField(pickFrom.fieldByName(keyField.toStdString()))
    , m_shownField(pickFrom.fieldByName(shownField.toStdString()))
{
    // Only a user's pick writes: the index also changes when the list is
    // refilled or follows another record, and those must not write back.
    connect(this, &QComboBox::activated, this, &BoundPickList::write);
    // Filled before listening starts; reloadItems itself ends in showCurrent, so no notification
    // is needed for the first display.
    reloadItems();
    m_edited.addListener(this);
}

BoundPickList::~BoundPickList()
{
    // Both sources may outlive this list, so it must take itself off them before it goes.
    m_edited.removeListener(this);
    if (m_pickSource != nullptr)
        m_pickSource->removeListener(this);
    // The drop-down model listens to m_ownPickSource, which members outlive
    // only until this body ends, before the widget's children are deleted.
    delete m_dropDownModel;
}

// The old source is dropped before the new one is added, so passing the same source twice does not
// leave two registrations from here.
void BoundPickList::setPickSource(vantrel::DataSource *pickSource)
{
    if (m_pickSource != nullptr)
        m_pickSource->removeListener(this);
    m_pickSource = pickSource;
    if (m_pickSource != nullptr)
        m_pickSource->addListener(this);
    reloadItems();
}

void BoundPickList::setCommandRunner(CommandRunner *runner)
{
    m_runner = runner;
}

void BoundPickList::setDropDownColumns(const QStringList &fieldNames, int width)
{
    QList<TableModel::Column> columns;
    QStringList names;
    // Going through fieldDef gives the table's own spelling of each name, which the contains test
    // below compares. An unknown field throws here, before the box is changed.
    for (const QString &name : fieldNames)
        names << QString::fromStdString(m_pickFrom.fieldDef(m_pickFrom.fieldByName(name.toStdString())).name);
    // The box shows shownField and writes keyField, so the model has them
    // even when the drop-down does not show them.
    const int shownColumns = static_cast<int>(names.size());
    // With fields A and B asked for, B shown and C the key, names becomes A, B, C and shownColumns
    // stays 2, so only column 2 is hidden.
    for (const int field : {m_shownField, m_keyField}) {
        const QString name = QString::fromStdString(m_pickFrom.fieldDef(field).name);
        if (!names.contains(name))
            names << name;
    }
    for (const QString &name : std::as_const(names))
        columns << TableModel::Column{name, true};

    if (!m_ownPickSource)
        m_ownPickSource = std::make_unique<vantrel::DataSource>(m_pickFrom.name() + "_PickList", &m_pickFrom);
    auto *model = new TableModel(*m_ownPickSource, columns, this);
    auto *table = new QTableView;
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumWidth(width);
    for (int column = shownColumns; column < model->columnCount(); ++column)
        table->setColumnHidden(column, true);

    const QSignalBlocker blocker(this);
    // Must come before setView, which gives the view the box's own model: with the former model
    // still set, the table would lose the new one and its hidden columns.
    setModel(model);  // deletes a model this list made before
    setView(table);  // takes ownership
    setModelColumn(model->columnOfField(QString::fromStdString(m_pickFrom.fieldDef(m_shownField).name)));
    m_dropDownModel = model;
    // The position in the model, not the field number in the table; keyAt reads this column even
    // while it is hidden.
    m_keyColumn = model->columnOfField(QString::fromStdString(m_pickFrom.fieldDef(m_keyField).name));

    // Connected after the box's own handlers, which move its index on these
    // changes; the current record's entry is chosen again after them.
    connect(model, &QAbstractItemModel::modelReset, this, &BoundPickList::showCurrent);
    connect(model, &QAbstractItemModel::rowsInserted, this, &BoundPickList::showCurrent);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &BoundPickList::showCurrent);
    connect(model, &QAbstractItemModel::rowsMoved, this, &BoundPickList::showCurrent);
    connect(model, &QAbstractItemModel::dataChanged, this, &BoundPickList::showCurrent);
    showCurrent();
}

QVariant BoundPickList::currentKey() const
{
    return keyAt(currentIndex());
}

void BoundPickList::reloadItems()
{
    if (usesTableModel()) {
        showCurrent();  // the drop-down model follows the table itself
        return;
    }
    // clear and the first addItem both move the index; showCurrent sets the final one.
    const QSignalBlocker blocker(this);
    clear();
    const vantrel::FieldType shownType = m_pickFrom.fieldDef(m_shownField).type;
    for (int row = 0; row < m_pickFrom.recordCount(); ++row) {
        const vantrel::RecordView entry = m_pickFrom.row(row);
        addItem(FieldText::displayText(entry.value(m_shownField), shownType),
                FieldText::toVariant(entry.value(m_keyField)));
    }
    showCurrent();
}

void BoundPickList::sourceDetached()
{
    m_blankLater.request(this, [this] { showCurrent(); });
}

bool BoundPickList::following() const
{
    // The null test must precede controlsDisabled, which is asked of the table.
    return m_edited.isBound() && m_edited.table() != nullptr && !m_edited.table()->controlsDisabled();
}

QVariant BoundPickList::keyAt(int item) const
{
    if (item < 0 || item >= count())
        return {};
    if (usesTableModel())
        return m_dropDownModel->index(item, m_keyColumn).data(TableModel::RawValueRole);
    return itemData(item);
}

// When several entries share a key the first wins: keys 5, 7, 7 give item 1 for key 7. An invalid
// key gives -1 without a search.
int BoundPickList::itemOfKey(const QVariant &key) const
{
    if (!key.isValid())
        return -1;
    if (!usesTableModel())
        return findData(key);
    for (int item = 0; item < count(); ++item) {
        if (keyAt(item) == key)
            return item;
    }
    return -1;
}

void BoundPickList::showCurrent()
{
    m_blankLater.drop();
    const QSignalBlocker blocker(this);
    vantrel::RecordView current = following() ? m_edited.table()->current() : vantrel::RecordView();
    // Told of a removal, the table still names the removed record current
    // until its cursor moves on.
    const vantrel::Table &table = *m_edited.table();
    // Limited to Browse: in another state the record stays shown whatever its position.
    if (!current.isNull() && table.state() == vantrel::Table::State::Browse && table.positionOf(current) == 0)
        current = vantrel::RecordView();
    // Depends on the record alone, so a key that matches no entry leaves the box blank but
    // enabled.
    setEnabled(!current.isNull());
    QVariant key;
    if (!current.isNull()) {
        try {
            key = FieldText::toVariant(current.value(m_field));
        } catch (const std::exception &) {
            // Unreadable: shown blank.
        }
    }
    setCurrentIndex(itemOfKey(key));
}

void BoundPickList::write(int item)
{
    const QVariant key = keyAt(item);
    vantrel::Table &table = *m_edited.table();
    const vantrel::RecordView current = following() ? table.current() : vantrel::RecordView();
    // Picking the entry whose key the record already holds runs no command, so it adds no undo
    // step.
    if (!key.isValid() || current.isNull() || FieldText::toVariant(current.value(m_field)) == key) {
        showCurrent();
        return;
    }
    const int field = m_field;
    const auto command = [&table, field, key] {
        // The key has the type of the pick table's field; it is converted to the type of the
        // edited field, which may differ.
        TableModel::postField(table, field, FieldText::toValue(key, table.fieldDef(field).type));
    };
    const QString name = QStringLiteral("Edit %1").arg(QString::fromStdString(table.fieldDef(field).name));
    if (m_runner != nullptr) {
        // The result is not needed: whether the command ran, failed or was held back by a refused
        // cell editor, showCurrent below reads the record again.
        m_runner->run(name, command);
    } else {
        try {
            command();
        } catch (const std::exception &e) {
            emit editFailed(QString::fromUtf8(e.what()));
        }
    }
    // After a failure the box goes back to the value the record kept.
    showCurrent();
}

// Both sources report here. A mere cursor move in the pick table leaves its records alone, so it
// causes no refill. The two tests are not exclusive: if both tables are the same one, a change can
// refill the list and also show the record again.
void BoundPickList::tableChanged(const vantrel::Table &table, const vantrel::TableChange &change)
{
    using Kind = vantrel::TableChange::Kind;
    if (&table == &m_pickFrom && m_pickSource != nullptr && change.kind != Kind::CurrentChanged
        && !usesTableModel())
        reloadItems();
    if (&table != m_edited.table())
        return;
    if (changesCurrentRecord(table, change))
        showCurrent();
}

// Either source may call this, so the table is ignored; the delayed showCurrent asks the edited
// source afresh whether it still follows.
void BoundPickList::tableDetached(const vantrel::Table &)
{
    sourceDetached();
}
