/*
 * Paints a timer's type as a picture and lets the type and the service be picked from a drop-down
 * list in the grid cell. For an edit the view calls createEditor, setEditorData and setModelData
 * in turn: the list is built, the row matching the cell's raw value is selected, and the chosen
 * key is written back under RawValueRole. When no row matches, the index is -1 and nothing is
 * written, so the cell keeps its key.
 */
#include "timerdelegates.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QTableView>

#include "datasource.h"
#include "fieldtext.h"
#include "table.h"
#include "tablemodel.h"

namespace
{

// The combo's activated signal comes only from a user's choice, so the setCurrentIndex call in
// setEditorData does not commit anything.
void commitOnChoice(QComboBox *combo, QStyledItemDelegate *delegate)
{
    QObject::connect(combo, &QComboBox::activated, delegate, [combo, delegate] {
        // The commit must come first: closeEditor makes the view give up the editor whose choice
        // is still to be read.
        emit delegate->commitData(combo);
        emit delegate->closeEditor(combo);
    });
}

}  // namespace

TimerTypeDelegate::TimerTypeDelegate(const vantrel::Table &types, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_types(types)
{
}

void TimerTypeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // With the text gone, the style draws just the cell's background, selection and focus, and the
    // picture goes on top.
    plain.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    const QVariant key = index.data(TableModel::RawValueRole);
    if (!key.isValid())
        return;
    // Three pixels stay free above and below, up to a 12 pixel mark: a cell 16 high gives 10, one
    // 30 high gives 12.
    const int side = std::min(option.rect.height() - 6, 12);
    QRect mark(0, 0, side, side);
    mark.moveCenter(option.rect.center());
    // The view uses the same painter for other cells, so the pen, brush and render hint are put
    // back afterwards. A key other than 0 or 1 gets no mark.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (key.toInt() == 1) {
        painter->setBrush(QColor(0xd0, 0x20, 0x20));
        painter->drawEllipse(mark);
    } else if (key.toInt() == 0) {
        painter->setBrush(QColor(0x20, 0x80, 0x30));
        const QPolygon play{{mark.left(), mark.top()}, {mark.right(), mark.center().y()}, {mark.left(), mark.bottom()}};
        painter->drawPolygon(play);
    }
    painter->restore();
}

QWidget *TimerTypeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    for (int row = 0; row < m_types.recordCount(); ++row) {
        const vantrel::RecordView type = m_types.row(row);
        // Field 1 is the text shown, field 0 the number that setEditorData looks for and
        // setModelData writes.
        combo->addItem(FieldText::decode(type.asText(1)), type.asInt(0));
    }
    commitOnChoice(combo, const_cast<TimerTypeDelegate *>(this));
    return combo;
}

void TimerTypeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    combo->setCurrentIndex(combo->findData(index.data(TableModel::RawValueRole)));
}

void TimerTypeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *combo = static_cast<QComboBox *>(editor);
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), TableModel::RawValueRole);
}

namespace
{

// Keeps a drop-down's data source alive as long as the drop-down. Made after
// the drop-down's model, it is deleted after it too (children go in the
// order they came), so the model can leave the source on its way out.
class SourceKeeper final : public QObject
{
public:
    SourceKeeper(std::unique_ptr<vantrel::DataSource> source, QObject *parent)
        : QObject(parent)
        , m_source(std::move(source))
    {
    }

private:
    std::unique_ptr<vantrel::DataSource> m_source;
};

}  // namespace

ServicePickDelegate::ServicePickDelegate(vantrel::Table &services, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_services(services)
{
}

ServicePickDelegate::~ServicePickDelegate() = default;

QWidget *ServicePickDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    // A source of its own, so the list never depends on the grids' binding;
    // made with the drop-down, so no load between edits pays for telling it
    // of every record.
    auto source = std::make_unique<vantrel::DataSource>("ServiceTable_TimerPick", &m_services);
    auto *model = new TableModel(*source,
                                 {{QStringLiteral("N"), true},
                                  {QStringLiteral("Name"), true},
                                  {QStringLiteral("SatName"), true},
                                  {QStringLiteral("TpName"), true}},
                                 combo);
    // Moving the pointer leaves the DataSource where it is, so the reference the model holds stays
    // valid.
    new SourceKeeper(std::move(source), combo);
    auto *view = new QTableView;
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumWidth(500);
    combo->setModel(model);
    // The combo takes ownership of the view, which is why it was made without a parent.
    combo->setView(view);
    // The closed combo shows column 1, Name; the other columns appear only in the open list.
    combo->setModelColumn(1);
    commitOnChoice(combo, const_cast<ServicePickDelegate *>(this));
    return combo;
}

void ServicePickDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const QVariant code = index.data(TableModel::RawValueRole);
    // CodeRole belongs to the record, not to a column, so the search in the Name column finds the
    // same Code that setModelData reads from column 0.
    const int row = combo->findData(code, TableModel::CodeRole);
    combo->setCurrentIndex(row);
}

void ServicePickDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *combo = static_cast<QComboBox *>(editor);
    if (combo->currentIndex() < 0)
        return;
    const QVariant code = combo->model()->index(combo->currentIndex(), 0).data(TableModel::CodeRole);
    model->setData(index, code, TableModel::RawValueRole);
}
