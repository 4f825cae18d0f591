#pragma once

#include <QHash>
#include <QString>
#include <QStyledItemDelegate>

#include "plaincellpainter.h"

class QComboBox;

namespace vantrel
{
class Table;
}

// Pick lists in the cells of a grid over a TableModel. A lookup column picks
// an entry of its lookup table and stores the entry's key; an integer column
// given a value list picks a value of the list the same way. Other columns
// get the default line editor, whose text the model parses.
//
// The choice is written when it is made, through the model: the delegate
// never writes a table itself.
class LookupDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LookupDelegate)

public:
    explicit LookupDelegate(QObject *parent = nullptr);

    // The column showing fieldName picks from list: item text from textField,
    // stored value from keyField. list is not owned and must outlive the
    // delegate; its fields are checked when an editor opens (an unknown one
    // gives an empty list).
    void setValueList(const QString &fieldName, const vantrel::Table &list,
                      const QString &keyField = QStringLiteral("Code"),
                      const QString &textField = QStringLiteral("Name"));

    // A pick list for lookup and value-list columns (a QComboBox, child of
    // parent), the default editor for the others.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Writes the chosen key with TableModel::RawValueRole.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Cells of one line of text take the short way (PlainCellPainter);
    // the rest are painted by the style.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct ListSource
    {
        const vantrel::Table *table = nullptr;
        QString keyField;
        QString textField;
    };

    // The list a cell picks from; no table when the cell takes typed text.
    ListSource listFor(const QModelIndex &index) const;
    static void fill(QComboBox &combo, const ListSource &list);

    QHash<QString, ListSource> m_valueLists;  // by field name, lower case
    // Painting keeps the lines it laid out; paint() is const to the view.
    mutable PlainCellPainter m_cells;
};
