/*
 * Keeps a check box and a boolean field of a table's current record in step. Table notifications
 * lead to showCurrent, which reads the field, while a user's click leads to write, which posts the
 * value and then shows the record again. When the source detaches, blanking waits for the next
 * event-loop round and is dropped if a record is shown first.
 */
#include "boundcheckbox.h"

#include <exception>
#include <stdexcept>

#include <QSignalBlocker>

#include "commandrunner.h"
#include "currentrecordchange.h"
#include "tablemodel.h"

namespace
{

// Runs in the initializer list, so a wrong field or missing table throws before the box is
// registered as a listener.
int booleanField(const vantrel::DataSource &source, const QString &fieldName)
{
    if (source.table() == nullptr)
        throw std::invalid_argument("Data source '" + source.name() + "' has no table");
    const vantrel::Table &table = *source.table();
    const int field = table.fieldByName(fieldName.toStdString());
    if (table.fieldDef(field).type != vantrel::FieldType::Boolean)
        throw vantrel::TableError("Field '" + fieldName.toStdString() + "' of table '" + table.name()
                                  + "' is not a boolean field");
    return field;
}

}  // namespace

BoundCheckBox::BoundCheckBox(vantrel::DataSource &edited, const QString &fieldName, const QString &caption,
                             QWidget *parent)
    : QCheckBox(caption, parent)
    , m_edited(edited)
    , m_field(booleanField(edited, fieldName))
{
    // clicked comes from the user only; showing a record never writes back.
    connect(this, &QCheckBox::clicked, this, &BoundCheckBox::write);
    showCurrent();
    m_edited.addListener(this);
}

BoundCheckBox::~BoundCheckBox()
{
    m_edited.removeListener(this);
}

void BoundCheckBox::setCommandRunner(CommandRunner *runner)
{
    m_runner = runner;
}

void BoundCheckBox::sourceDetached()
{
    // showCurrent looks at the source afresh when the round comes, so it blanks the box only if
    // there is still nothing to show.
    m_blankLater.request(this, [this] { showCurrent(); });
}

bool BoundCheckBox::following() const
{
    return m_edited.isBound() && m_edited.table() != nullptr && !m_edited.table()->controlsDisabled();
}

void BoundCheckBox::showCurrent()
{
    m_blankLater.drop();
    // Keeps toggled from being emitted while a record is merely displayed.
    const QSignalBlocker blocker(this);
    vantrel::RecordView current = following() ? m_edited.table()->current() : vantrel::RecordView();
    // Told of a removal, the table still names the removed record current
    // until its cursor moves on.
    const vantrel::Table &table = *m_edited.table();
    // Position 0 means the record is not among the table's rows. The test is limited to Browse, so
    // in other states a current record without a position is still shown.
    if (!current.isNull() && table.state() == vantrel::Table::State::Browse && table.positionOf(current) == 0)
        current = vantrel::RecordView();
    setEnabled(!current.isNull());
    bool value = false;
    if (!current.isNull()) {
        try {
            value = current.asBool(m_field);
        } catch (const std::exception &) {
            // Unreadable: shown unchecked.
        }
    }
    setChecked(value);
}

void BoundCheckBox::write(bool checked)
{
    vantrel::Table &table = *m_edited.table();
    // Qt has already flipped the box by the time clicked arrives, so a refused click must be
    // undone on screen.
    if (!following() || table.current().isNull()) {
        showCurrent();
        return;
    }
    const int field = m_field;
    const auto command = [&table, field, checked] {
        TableModel::postField(table, field, vantrel::Value(std::in_place_type<bool>, checked));
    };
    const QString name = QStringLiteral("Edit %1").arg(QString::fromStdString(table.fieldDef(field).name));
    if (m_runner != nullptr) {
        m_runner->run(name, command);
    } else {
        try {
            command();
        } catch (const std::exception &e) {
            // Without a runner the exception ends here and reaches the owner as a signal, not
            // through Qt's event loop.
            emit editFailed(QString::fromUtf8(e.what()));
        }
    }
    // After a failure the box goes back to the value the record kept.
    showCurrent();
}

void BoundCheckBox::tableChanged(const vantrel::Table &table, const vantrel::TableChange &change)
{
    // Changes to other records are skipped, sparing a field read and repaint for each.
    if (changesCurrentRecord(table, change))
        showCurrent();
}

void BoundCheckBox::tableDetached(const vantrel::Table &)
{
    sourceDetached();
}
