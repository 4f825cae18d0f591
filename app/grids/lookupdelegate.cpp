/*
 * Gives grid cells a combo box where the column has a list to pick from, and leaves typed text to
 * the base delegate. listFor decides which it is; createEditor fills the combo with texts to show
 * and keys to store, setEditorData selects the entry for the cell's raw value, and setModelData
 * hands the chosen key to the model. Painting is separate: it tries the kept text lines first and
 * falls back to the style.
 */
#include "lookupdelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStyle>

#include "fieldtext.h"
#include "table.h"
#include "tablemodel.h"

LookupDelegate::LookupDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void LookupDelegate::setValueList(const QString &fieldName, const vantrel::Table &list, const QString &keyField,
                                  const QString &textField)
{
    // Stored in lower case, as listFor looks it up, so the case of the field name does not matter.
    // A second list for the same field replaces the first.
    m_valueLists.insert(fieldName.toLower(), ListSource{&list, keyField, textField});
}

LookupDelegate::ListSource LookupDelegate::listFor(const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TableModel *>(index.model());
    if (model == nullptr)
        return {};
    const int field = model->fieldAt(index.column());
    if (field < 0)
        return {};
    const vantrel::FieldDef &def = model->table().fieldDef(field);
    // The field's own lookup goes before a value list set under the same name; a lookup field
    // without a table falls through to the value lists.
    if (def.kind == vantrel::FieldKind::Lookup && def.lookupTable != nullptr)
        return ListSource{def.lookupTable, QString::fromStdString(def.lookupKeyField),
                          QString::fromStdString(def.lookupResultField)};
    // An unlisted name gives a default ListSource, whose null table tells createEditor to use the
    // base editor.
    return m_valueLists.value(QString::fromStdString(def.name).toLower());
}

void LookupDelegate::fill(QComboBox &combo, const ListSource &list)
{
    const vantrel::Table &table = *list.table;
    const int keyField = table.fieldIndex(list.keyField.toStdString());
    const int textField = table.fieldIndex(list.textField.toStdString());
    if (keyField < 0 || textField < 0)
        return;
    const vantrel::FieldType textType = table.fieldDef(textField).type;
    // Every entry, whatever the list's filter: a lookup matches any posted record.
    for (int position = 1; position <= table.totalRecordCount(); ++position) {
        const vantrel::RecordView entry = table.atPosition(position);
        combo.addItem(FieldText::displayText(entry.value(textField), textType),
                      FieldText::toVariant(entry.value(keyField)));
    }
}

QWidget *LookupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const ListSource list = listFor(index);
    if (list.table == nullptr)
        return QStyledItemDelegate::createEditor(parent, option, index);

    auto *combo = new QComboBox(parent);
    combo->setFrame(false);
    // Filled before the signal is connected: the first item added to an empty combo becomes
    // current, which would otherwise commit and close the editor before the user saw it.
    fill(*combo, list);
    // A pick is the whole edit: it is written at once and the editor closes,
    // as a grid's pick list does. setEditorData blocks this signal.
    auto *self = const_cast<LookupDelegate *>(this);
    connect(combo, &QComboBox::currentIndexChanged, self, [self, combo] {
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void LookupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (combo == nullptr) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QSignalBlocker blocker(combo);
    // A raw value that matches no entry gives index -1: the combo shows no choice, and
    // setModelData writes nothing until one is made.
    combo->setCurrentIndex(combo->findData(index.data(TableModel::RawValueRole)));
}

void LookupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (combo == nullptr) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), TableModel::RawValueRole);
}

void LookupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // A false result means nothing was drawn yet, so the style can paint the whole cell from the
    // option already filled.
    if (m_cells.paint(*painter, cell))
        return;
    // What the base class does, without asking the model for the cell again.
    const QWidget *widget = cell.widget;
    QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}
