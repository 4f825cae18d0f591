/*
 * Shows the records of a data source's table as rows of a Qt model, writes cell edits back, and
 * keeps the views in step with the table. The columns are worked out at construction; reads go
 * through data and cellData. An edit goes from setData through conversion and the limits check to
 * runEdit and postField. The table's notices come in pairs: tableAboutToChange begins the matching
 * Qt row change and notes it in m_pending, and tableChanged ends it. Qt needs every begin closed
 * by its own end, so m_pending must always tell what is open.
 */
#include "tablemodel.h"

#include <QFont>

#include <exception>
#include <stdexcept>
#include <utility>

#include "commandrunner.h"
#include "fieldtext.h"

using vantrel::FieldDef;
using vantrel::FieldKind;
using vantrel::FieldType;
using vantrel::Table;
using vantrel::TableChange;

// Takes the fields marked as shown, in field order. checkedTable throws for a source without a
// table before the listener is added, so a failed construction leaves nothing registered.
TableModel::TableModel(vantrel::DataSource &source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
    , m_columns(shownColumns(checkedTable(source)))
    , m_limited(vantrel::LimitedTableNamed(table().name()))
{
    m_boldFont.setBold(true);
    m_source.addListener(this);
}

// Takes the caller's columns in the caller's order, whether or not the fields are marked as shown.
TableModel::TableModel(vantrel::DataSource &source, const QList<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
    , m_columns(listedColumns(checkedTable(source), columns))
    , m_limited(vantrel::LimitedTableNamed(table().name()))
{
    m_boldFont.setBold(true);
    m_source.addListener(this);
}

TableModel::~TableModel()
{
    // The source would otherwise go on calling a destroyed model. This also means that the source
    // must outlive the model.
    m_source.removeListener(this);
}

Table &TableModel::checkedTable(const vantrel::DataSource &source)
{
    if (source.table() == nullptr)
        throw std::invalid_argument("Data source '" + source.name() + "' has no table");
    return *source.table();
}

std::vector<TableModel::ColumnInfo> TableModel::shownColumns(const Table &table)
{
    std::vector<ColumnInfo> columns;
    for (int field = 0; field < table.fieldCount(); ++field) {
        if (table.fieldDef(field).shown)
            columns.push_back(describe(table, field, false));
    }
    return columns;
}

std::vector<TableModel::ColumnInfo> TableModel::listedColumns(const Table &table, const QList<Column> &columns)
{
    std::vector<ColumnInfo> infos;
    infos.reserve(static_cast<std::size_t>(columns.size()));
    for (const Column &column : columns)
        infos.push_back(describe(table, table.fieldByName(column.field.toStdString()), column.readOnly));
    return infos;
}

// Gives a column up to three fields: field is displayed, rawField answers RawValueRole, and
// editedField takes the writes. For a writable plain field 4 all three are 4; a lookup field 6
// with the writable key field 2 displays 6 but reads its raw value from 2 and writes to 2.
TableModel::ColumnInfo TableModel::describe(const Table &table, int field, bool readOnly)
{
    // Only plain stored fields are written. A lookup column writes its key
    // field, so it is as editable as that field is. A field the save
    // rewrites would lose the edit at the next save.
    const std::optional<vantrel::LimitedTable> limited = vantrel::LimitedTableNamed(table.name());
    const auto writable = [&table, limited](int f) {
        const FieldDef &def = table.fieldDef(f);
        return def.kind == FieldKind::Data && def.type != FieldType::AutoInc && !def.readOnly
               && !(limited && vantrel::SaveRewrites(*limited, f));
    };
    const FieldDef &def = table.fieldDef(field);
    ColumnInfo info;
    info.field = field;
    info.rawField = field;
    if (def.kind == FieldKind::Lookup) {
        // An unknown key field or a missing lookup table leaves -1 in rawField, which cellData
        // answers with an empty variant.
        const int key = def.lookupTable != nullptr ? table.fieldIndex(def.keyField) : -1;
        info.rawField = key;
        if (key >= 0 && key != field && writable(key))
            info.editedField = key;
    } else if (writable(field)) {
        info.editedField = field;
    }
    // Comes after the choice above, so the caller can lock a column whose field could be written,
    // but cannot unlock one whose field could not.
    if (readOnly)
        info.editedField = -1;
    // A Boolean is changed by its check box and other types by an editor, so the two flags are
    // never set together.
    info.checkable = info.editedField == field && def.type == FieldType::Boolean;
    info.editable = info.editedField >= 0 && def.type != FieldType::Boolean;
    return info;
}

int TableModel::fieldAt(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return -1;
    return m_columns[static_cast<std::size_t>(column)].field;
}

int TableModel::columnOfField(QStringView name) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const QString fieldName = QString::fromStdString(table().fieldDef(m_columns[i].field).name);
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TableModel::setCommandRunner(CommandRunner *runner)
{
    m_runner = runner;
}

bool TableModel::following() const
{
    // The gate for reading and editing: while the source is unbound, has no table or has its
    // controls disabled, rowCount gives 0, data gives nothing and setData refuses.
    return m_source.isBound() && m_source.table() != nullptr && !m_source.table()->controlsDisabled();
}

int TableModel::currentRow() const
{
    return following() ? table().currentRow() : -1;
}

const TableModel::ColumnInfo *TableModel::columnInfo(const QModelIndex &index) const
{
    // An index from another model, such as a proxy set over this one, may carry row and column
    // numbers that mean a different cell here.
    if (!index.isValid() || index.model() != this || index.column() >= static_cast<int>(m_columns.size()))
        return nullptr;
    return &m_columns[static_cast<std::size_t>(index.column())];
}

// --- reading ---

int TableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !following())
        return 0;
    return table().recordCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    const ColumnInfo *column = columnInfo(index);
    if (column == nullptr || !following())
        return {};
    try {
        return cellData(index.row(), *column, role);
    } catch (const std::exception &) {
        // The row went away between the view's question and the read (a
        // change it has not yet been told of): it will ask again.
        return {};
    }
}

QVariant TableModel::cellData(int row, const ColumnInfo &column, int role) const
{
    const FieldDef &def = table().fieldDef(column.field);
    // The first switch settles what needs no record and turns unknown roles away, so the row is
    // read only for the roles that depend on it. Views ask for many roles per cell, which makes
    // this order matter.
    switch (role) {
    case FieldNameRole:
        return QString::fromStdString(def.name);
    case Qt::TextAlignmentRole:
        return static_cast<int>(def.alignment == vantrel::Alignment::Centre ? Qt::AlignCenter
                                                                           : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (!m_boldRule)
            return {};
        break;
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::CheckStateRole:
    case RawValueRole:
    case CodeRole:
        break;
    default:
        return {};
    }

    const vantrel::RecordView record = table().row(row);
    if (record.isNull())
        return {};
    switch (role) {
    case Qt::FontRole: {
        if (!m_boldRule(record))
            return {};
        return m_boldFont;
    }
    case Qt::CheckStateRole:
        if (def.type != FieldType::Boolean)
            return {};
        return static_cast<int>(record.asBool(column.field) ? Qt::Checked : Qt::Unchecked);
    case RawValueRole:
        // For a lookup column this is the stored key and not the text on show; LookupDelegate
        // searches its combo for this value.
        return column.rawField >= 0 ? FieldText::toVariant(record.value(column.rawField)) : QVariant();
    case CodeRole:
        return static_cast<int>(record.asInt(0));
    default:
        // A Boolean shows as a check box alone. A text beside it would also keep PlainCellPainter
        // from painting the cell.
        if (def.type == FieldType::Boolean)
            return {};
        return FieldText::displayText(record.value(column.field), def.type);
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= static_cast<int>(m_columns.size()))
        return {};
    const FieldDef &def = table().fieldDef(m_columns[static_cast<std::size_t>(section)].field);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Grids elide a title wider than its column; the tool tip keeps it whole.
        return QString::fromStdString(def.label.empty() ? def.name : def.label);
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignCenter);
    case FieldNameRole:
        return QString::fromStdString(def.name);
    default:
        return {};
    }
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    const ColumnInfo *column = columnInfo(index);
    if (column == nullptr)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (column->editable)
        flags |= Qt::ItemIsEditable;
    if (column->checkable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// --- editing ---

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An edit is checked for column and role, converted, held against the table's limits and then
    // run. What fails before the run is told by editRefused and starts no command; what fails
    // during it is reported by runEdit or the runner.
    const ColumnInfo *column = columnInfo(index);
    if (column == nullptr || column->editedField < 0 || !following())
        return false;
    // A check state needs a checkable column. Otherwise typed text (EditRole) and a ready key
    // (RawValueRole) are the two roles accepted.
    if (role == Qt::CheckStateRole ? !column->checkable : role != Qt::EditRole && role != RawValueRole)
        return false;

    const int row = index.row();
    const ColumnInfo info = *column;
    m_refusal.clear();
    // A value the file cannot hold is refused before any command runs: the
    // record keeps its value and the cell says why, with no box to dismiss.
    vantrel::Value newValue;
    try {
        // enteredValue tidies or rejects typed text first, then valueFor converts the result to
        // the type of the field written. An exception from either becomes the refusal text.
        newValue = valueFor(info, enteredValue(info, value, role), role);
    } catch (const std::exception &e) {
        m_refusal = QString::fromUtf8(e.what());
    }
    if (m_refusal.isEmpty())
        m_refusal = whyNotKept(info, newValue, row);
    if (!m_refusal.isEmpty()) {
        emit editRefused(m_refusal);
        return false;
    }
    const QString name = QStringLiteral("Edit %1").arg(QString::fromStdString(table().fieldDef(info.field).name));
    // newValue is captured by reference, so a runner has to call the edit before its runEdit
    // returns; keeping the function for later would leave the reference dangling.
    return runEdit(name, [this, row, info, &newValue] {
        Table &t = table();
        // The comparison and the posting below both work on the table's current record, so the
        // edited row has to become current first.
        t.setCurrentRow(row);
        // Committing an editor that changed nothing is no edit: no rules, no
        // change notification.
        if (t.state() == Table::State::Browse && t.current().value(info.editedField) == newValue)
            return;
        postField(t, info.editedField, newValue);
    });
}

QVariant TableModel::enteredValue(const ColumnInfo &column, const QVariant &value, int role) const
{
    // Only text typed for the column's own field is handled here. Raw values and check states pass
    // unchanged, and so does a lookup column's text, which lookupKeyOf compares as a whole.
    if (role != Qt::EditRole || value.typeId() != QMetaType::QString || column.editedField != column.field)
        return value;
    QString text = value.toString();
    switch (table().fieldDef(column.field).type) {
    case FieldType::Text:
        // Tabs and line ends pasted from a spreadsheet are no part of a name.
        for (QChar &c : text) {
            // Replaced one for one, so a tab between A and B leaves "A B" and the words do not run
            // together.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = QLatin1Char(' ');
        }
        if (const QString letter = FieldText::firstOutsideCodePage(text); !letter.isEmpty())
            throw std::invalid_argument("the letter \"" + letter.toStdString()
                                        + "\" is not in the receiver's character set");
        return text;
    case FieldType::Integer:
    case FieldType::Float:
        // An emptied number would be taken as 0, which nobody typed.
        if (text.trimmed().isEmpty())
            throw std::invalid_argument("the field needs a number");
        // Text that is not empty goes on as typed; FieldText::toValue makes the number from it.
        break;
    case FieldType::AutoInc:
    case FieldType::Boolean:
    case FieldType::Time:
    case FieldType::Date:
        break;
    }
    return value;
}

QString TableModel::whyNotKept(const ColumnInfo &column, const vantrel::Value &value, int row) const
{
    // A table without limits has nothing to refuse. A row outside the view has no record to check
    // against, so it passes here as well.
    if (!m_limited || row < 0 || row >= table().recordCount())
        return {};
    return QString::fromStdString(vantrel::WhyNotKept(*m_limited, column.editedField, value, table().row(row)));
}

vantrel::Value TableModel::valueFor(const ColumnInfo &column, const QVariant &value, int role) const
{
    // Only Qt::Checked gives true; a partly checked state counts as false.
    if (role == Qt::CheckStateRole)
        return vantrel::Value(std::in_place_type<bool>, value.toInt() == Qt::Checked);
    // Text for a lookup column must first be turned into a key. A pick list sends the key itself
    // with RawValueRole, which goes on to the plain conversion by the key field's type.
    if (column.editedField != column.field && role == Qt::EditRole && value.typeId() == QMetaType::QString)
        return lookupKeyOf(column, value.toString());
    return FieldText::toValue(value, table().fieldDef(column.editedField).type);
}

vantrel::Value TableModel::lookupKeyOf(const ColumnInfo &column, const QString &text) const
{
    // A lookup cell takes one of the texts its list shows, as a pick list
    // would give it, and stores that entry's key.
    const FieldDef &def = table().fieldDef(column.field);
    // Not null here: setData demands an editedField, and describe gives a lookup column one only
    // when it has a lookup table.
    const Table &list = *def.lookupTable;
    const int keyField = list.fieldByName(def.lookupKeyField);
    const int resultField = list.fieldByName(def.lookupResultField);
    const FieldType resultType = list.fieldDef(resultField).type;
    // Goes through the stored positions from 1, whatever filter the list has, as LookupDelegate
    // fills its combo. When two entries show the same text, the first one stored gives the key.
    for (int position = 1; position <= list.totalRecordCount(); ++position) {
        const vantrel::RecordView entry = list.atPosition(position);
        if (FieldText::displayText(entry.value(resultField), resultType) == text)
            return entry.value(keyField);
    }
    throw std::invalid_argument("'" + text.toStdString() + "' is not a valid value for field '" + def.name + "'");
}

void TableModel::postField(Table &table, int field, const vantrel::Value &value)
{
    // Remembers whether the edit began here. One that was already pending is not cancelled on
    // failure, since that would also drop changes made before this call.
    const bool opened = table.state() == Table::State::Browse;
    table.edit();
    try {
        table.setValue(field, value);
        table.post();
    } catch (...) {
        // A failed post (key violation, a rule's error) leaves the edit
        // pending; dropping it keeps the record as it was and the table usable.
        if (opened && table.state() != Table::State::Browse)
            table.cancel();
        // Thrown on after the clean-up, so that runEdit or the runner learns of the failure and
        // the edit does not count as done.
        throw;
    }
}

bool TableModel::runEdit(const QString &name, const std::function<void()> &edit)
{
    // With a runner set, its result is the answer and editFailed is not emitted from here; the
    // handlers below serve only the direct call.
    if (m_runner != nullptr)
        return m_runner->runEdit(name, edit);
    // No exception may cross Qt's event handling, which called setData.
    try {
        edit();
        return true;
    } catch (const std::exception &e) {
        emit editFailed(QString::fromUtf8(e.what()));
    } catch (...) {
        emit editFailed(QStringLiteral("Unknown error"));
    }
    return false;
}

// --- following the table ---

void TableModel::setBoldRule(std::function<bool(const vantrel::RecordView &)> rule)
{
    m_boldRule = std::move(rule);
    // A new rule changes no record, so no table notice would make the views ask for the fonts
    // again. An empty rule turns bold off.
    refreshAll();
}

void TableModel::sortOnFields(const QStringList &fields, bool descending)
{
    // The field names go to the table as one text, so Name and Code become "Name;Code", in order
    // of precedence.
    table().setSort(fields.join(QLatin1Char(';')).toStdString(), descending);
}

void TableModel::refreshAll()
{
    const int rows = rowCount();
    // Without rows or columns there is no valid corner index to report.
    if (rows > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}

void TableModel::sourceDetached()
{
    if (m_pending == Pending::Reset)
        return;  // the reset under way ends with the rows as they are now
    // The exchange clears m_pending before Qt's end signal goes out, so a slot that calls back
    // into the model finds nothing pending and the step cannot be ended twice.
    endPending(std::exchange(m_pending, Pending::None));
    // An empty reset makes the views drop their rows and ask for the row count afresh.
    beginResetModel();
    endResetModel();
    emit currentRowChanged(-1);
}

// Names the Qt change that leads from one row to the other, where a negative row means not shown:
// 3 to 5 is a move, 3 to -1 a removal, -1 to 3 an insertion, and 3 to 3 or -1 to -1 no change of
// rows. Both notices rely on it, so they judge a change alike.
TableModel::Pending TableModel::rowChangeOf(int oldRow, int newRow)
{
    if (oldRow >= 0 && newRow >= 0)
        return oldRow == newRow ? Pending::None : Pending::Move;
    if (oldRow >= 0)
        return Pending::Remove;
    return newRow >= 0 ? Pending::Insert : Pending::None;
}

TableModel::Pending TableModel::beginRowChange(int oldRow, int newRow)
{
    switch (rowChangeOf(oldRow, newRow)) {
    // Row 2 going to 5 is begun with destination 6, and row 5 going to 2 with destination 2. If Qt
    // refuses the move, nothing has begun and None is returned; tableChanged then sees the
    // mismatch and resets the model.
    case Pending::Move:
        // Qt counts the destination before the move: a row going down lands
        // in front of the row after its new place.
        if (!beginMoveRows(QModelIndex(), oldRow, oldRow, QModelIndex(), newRow > oldRow ? newRow + 1 : newRow))
            return Pending::None;
        return Pending::Move;
    case Pending::Remove:
        beginRemoveRows(QModelIndex(), oldRow, oldRow);
        return Pending::Remove;
    case Pending::Insert:
        beginInsertRows(QModelIndex(), newRow, newRow);
        return Pending::Insert;
    case Pending::None:
    case Pending::Reset:
        break;
    }
    return Pending::None;
}

void TableModel::endPending(Pending pending)
{
    // Must get exactly what was begun, as each Qt end call belongs to its own begin. None does
    // nothing, so callers need not test for it.
    switch (pending) {
    case Pending::Insert:
        endInsertRows();
        break;
    case Pending::Remove:
        endRemoveRows();
        break;
    case Pending::Move:
        endMoveRows();
        break;
    case Pending::Reset:
        endResetModel();
        break;
    case Pending::None:
        break;
    }
}

void TableModel::emitRowChanged(int row)
{
    // rowCount is 0 while the model is not following, so no index is made for a row the views do
    // not have.
    if (row < rowCount() && !m_columns.empty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::tableAboutToChange(const Table &, const TableChange &change)
{
    // A new current record moves no rows. An open step stays open, and tableChanged passes on the
    // new current row.
    if (change.kind == TableChange::Kind::CurrentChanged)
        return;
    // Reordered has already begun the reset that this Reset completes, and a second begin would
    // have no end of its own.
    if (change.kind == TableChange::Kind::Reset && m_pending == Pending::Reset)
        return;
    // A step whose end never came is closed first, so Qt never sees two
    // changes begun at once.
    endPending(std::exchange(m_pending, Pending::None));
    switch (change.kind) {
    case TableChange::Kind::Reset:
    case TableChange::Kind::Reordered:  // the Reset that follows ends it
        beginResetModel();
        m_pending = Pending::Reset;
        break;
    case TableChange::Kind::Inserted:
        m_pending = beginRowChange(-1, change.newRow);
        break;
    case TableChange::Kind::Removed:
        m_pending = beginRowChange(change.oldRow, -1);
        break;
    case TableChange::Kind::Updated:
    case TableChange::Kind::Moved:
        // The row numbers decide, not the kind: an update that takes the record at row 4 out of
        // the view arrives as 4 and -1 and is begun as a removal.
        m_pending = beginRowChange(change.oldRow, change.newRow);
        break;
    case TableChange::Kind::CurrentChanged:
        break;
    }
}

void TableModel::tableChanged(const Table &, const TableChange &change)
{
    switch (change.kind) {
    case TableChange::Kind::CurrentChanged:
        emit currentRowChanged(following() ? change.newRow : -1);
        return;
    case TableChange::Kind::Reset:
        // Also when the model showed no rows (detached): the views learn the
        // rows again only from a complete reset.
        if (m_pending != Pending::Reset) {
            endPending(std::exchange(m_pending, Pending::None));
            beginResetModel();
        }
        // Cleared before the reset ends, because slots answering Qt's signal may change the table
        // and so begin a new step.
        m_pending = Pending::None;
        endResetModel();
        // No CurrentChanged follows a reset that kept the current record.
        emit currentRowChanged(currentRow());
        return;
    case TableChange::Kind::Inserted:
    case TableChange::Kind::Removed:
    case TableChange::Kind::Updated:
    case TableChange::Kind::Moved:
        break;
    case TableChange::Kind::Reordered:
        return;  // the Reset that follows ends the model's reset
    }

    // Puts -1 where tableAboutToChange did, so rowChangeOf gives the same answer for both notices
    // of one change.
    const int oldRow = change.kind == TableChange::Kind::Inserted ? -1 : change.oldRow;
    const int newRow = change.kind == TableChange::Kind::Removed ? -1 : change.newRow;
    const Pending done = std::exchange(m_pending, Pending::None);
    // done is what was really begun. It differs when the first notice did not come, told of other
    // rows, or led to a move that Qt refused.
    if (done != rowChangeOf(oldRow, newRow)) {
        // The announcement of this change was missed: only a reset is safe.
        endPending(done);
        beginResetModel();
        endResetModel();
        return;
    }
    endPending(done);
    // Qt's move signals say nothing about changed values, so the row is reported at its new place.
    // An inserted row is read by the views anyway, and a removed one has no new row.
    if (done != Pending::Insert && newRow >= 0)
        emitRowChanged(newRow);
    // Also emitted when the updated record is not shown before or after (-1 to -1), as its data
    // changed all the same.
    if (change.kind == TableChange::Kind::Updated)
        emit recordEdited();
}

void TableModel::tableDetached(const vantrel::Table &)
{
    sourceDetached();
}
