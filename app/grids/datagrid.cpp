#include "datagrid.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSettings>
#include <QToolTip>

#include "commandrunner.h"
#include "dialogs.h"
#include "gridheader.h"
#include "lookupdelegate.h"
#include "table.h"
#include "tablemodel.h"

namespace
{

constexpr int DefaultColumnWidth = 64;
constexpr int ColumnPadding = 10;

// Settings values come back as a list when the file holds them unquoted and
// as one text when quoted; both are accepted.
QStringList layoutNumbers(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    return value.toString().split(QLatin1Char(','));
}

}  // namespace

DataGrid::DataGrid(const QString &name, QWidget *parent)
    : QTableView(parent)
{
    setObjectName(name);
    setAccessibleName(name);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // Typing searches the current column; F2, Enter or a double click edit.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_header = new GridHeader(this);
    setHorizontalHeader(m_header);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_titleSort)
            titleClick(column);
    });
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        if (m_fitting || m_model == nullptr)
            return;
        // The widths as they show now become the arrangement; hidden columns
        // show none and keep theirs.
        m_arrangedWidths.resize(m_header->count());
        for (int column = 0; column < m_header->count(); ++column) {
            if (!m_header->isSectionHidden(column))
                m_arrangedWidths[column] = m_header->sectionSize(column);
        }
    });
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_delegate = new LookupDelegate(this);
    setItemDelegate(m_delegate);
}

void DataGrid::bindModel(TableModel *model)
{
    if (m_model != nullptr)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    m_arrangedWidths.clear();
    if (model == nullptr)
        return;
    connect(model, &TableModel::currentRowChanged, this, &DataGrid::followTableCurrentRow);
    connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::fitContentsLater);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DataGrid::fitContentsLater);
    connect(model, &QAbstractItemModel::dataChanged, this, &DataGrid::fitContentsLater);
    applyDefaultWidths();
}

void DataGrid::applyDefaultWidths()
{
    const int charWidth = fontMetrics().averageCharWidth();
    m_arrangedWidths.clear();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const int chars = m_model->table().fieldDef(m_model->fieldAt(column)).width;
        m_arrangedWidths.append(chars > 0 ? chars * charWidth + ColumnPadding : DefaultColumnWidth);
    }
    showArrangedWidths();
}

void DataGrid::showArrangedWidths()
{
    for (int column = 0; column < m_arrangedWidths.size() && column < horizontalHeader()->count(); ++column)
        resizeColumnQuietly(column, m_arrangedWidths[column]);
    m_fittedWidth = -1;
    fitColumnsToWidth();
}

void DataGrid::resizeColumnQuietly(int column, int width)
{
    const QScopedValueRollback fitting(m_fitting, true);
    horizontalHeader()->resizeSection(column, width);
}

void DataGrid::setColumnsFitContents(bool fit)
{
    m_fitContents = fit;
    if (fit && m_model != nullptr)
        resizeColumnsToContents();
}

void DataGrid::fitContentsLater()
{
    if (!m_fitContents)
        return;
    // A grid on a page not shown waits until it is: measuring every cell of
    // a hidden grid would only slow down opening a file.
    if (!isVisible()) {
        m_fitPending = true;
        return;
    }
    // Once the view has taken the new rows in.
    QMetaObject::invokeMethod(this, &QTableView::resizeColumnsToContents, Qt::QueuedConnection);
}

void DataGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_followPending && m_model != nullptr)
        followTableCurrentRow(m_model->currentRow());
    if (std::exchange(m_fitPending, false))
        fitContentsLater();
}

void DataGrid::fitColumnsToWidth()
{
    if (m_model == nullptr || m_fitContents)
        return;
    const int available = viewport()->width();
    if (available <= 0 || available == m_fittedWidth)
        return;
    m_fittedWidth = available;
    QHeaderView *header = horizontalHeader();
    const auto arranged
        = [this, header](int column) { return m_arrangedWidths.value(column, header->sectionSize(column)); };
    qint64 total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            total += arranged(column);
    }
    if (total <= 0)
        return;
    // Every column takes its share of the width as the arranged widths
    // proportion them; the last visible one takes what rounding left. The
    // shares are worked out from the arrangement each time, never from the
    // widths of an earlier fitting, so rounding cannot pile up.
    int used = 0;
    int lastVisual = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            lastVisual = visual;
    }
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        int width = static_cast<int>(static_cast<qint64>(arranged(column)) * available / total);
        if (visual == lastVisual)
            width = std::max(available - used, header->minimumSectionSize());
        width = std::max(width, header->minimumSectionSize());
        resizeColumnQuietly(column, width);
        used += width;
    }
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumnsToWidth();
}

void DataGrid::writeLayout(QSettings &settings, const QString &section) const
{
    settings.remove(section);
    if (m_model == nullptr)
        return;
    const QHeaderView *header = horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString field = QString::fromStdString(m_model->table().fieldDef(m_model->fieldAt(column)).name);
        const int width = m_arrangedWidths.value(column, header->sectionSize(column));
        const QStringList numbers{QString::number(header->visualIndex(column)),
                                  QString::number(width),
                                  QStringLiteral("0"),
                                  QString::number(header->isSectionHidden(column) ? 0 : 1),
                                  QStringLiteral("-1"),
                                  QStringLiteral("0"),
                                  QStringLiteral("0")};
        settings.setValue(section + QLatin1Char('/') + objectName() + QLatin1Char('.') + field, numbers);
    }
}

void DataGrid::readLayout(const QSettings &settings, const QString &section)
{
    if (m_model == nullptr)
        return;
    // Columns are placed in the order of their stored positions, so moving
    // one never disturbs a column placed before it.
    std::map<int, int> columnAtPosition;
    const QString prefix = section + QLatin1Char('/') + objectName() + QLatin1Char('.');
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString field = QString::fromStdString(m_model->table().fieldDef(m_model->fieldAt(column)).name);
        const QVariant value = settings.value(prefix + field);
        if (!value.isValid())
            continue;
        const QStringList numbers = layoutNumbers(value);
        if (numbers.size() < 2)
            continue;
        bool positionOk = false;
        bool widthOk = false;
        const int position = numbers[0].trimmed().toInt(&positionOk);
        const int width = numbers[1].trimmed().toInt(&widthOk);
        if (widthOk && width > 0 && column < m_arrangedWidths.size())
            m_arrangedWidths[column] = width;
        if (positionOk && position >= 0)
            columnAtPosition.emplace(position, column);
    }
    QHeaderView *header = horizontalHeader();
    for (const auto &[position, column] : columnAtPosition) {
        const int target = std::min(position, header->count() - 1);
        header->moveSection(header->visualIndex(column), target);
    }
    showArrangedWidths();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_model == nullptr || m_followingTable || !current.isValid() || current.row() == previous.row())
        return;
    const int row = current.row();
    vantrel::Table &table = m_model->table();
    if (table.currentRow() == row)
        return;
    const auto select = [&table, row] { table.setCurrentRow(row); };
    // The view selected as the user asked (several rows with Shift or Ctrl,
    // also while the mouse drags over them): the table's answer for this
    // row must not reduce that to the one row.
    const QScopedValueRollback choosing(m_choosingRow, row);
    if (m_runner != nullptr)
        m_runner->run(QStringLiteral("Select record"), select);
    else
        select();
}

void DataGrid::followTableCurrentRow(int row)
{
    if (m_model == nullptr || (row >= 0 && row == m_choosingRow))
        return;
    // A grid on a page not shown takes the table's current record when it
    // is shown: selecting in a hidden grid of the largest lists would only
    // slow down opening a file.
    if (!isVisible()) {
        m_followPending = true;
        return;
    }
    m_followPending = false;
    m_followingTable = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
    } else {
        const int column = std::max(currentIndex().column(), 0);
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_followingTable = false;
}

void DataGrid::deleteCurrentRecord()
{
    if (m_model == nullptr || !m_deleteAllowed || m_runner == nullptr)
        return;
    const int row = currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (!m_runner->dialogs().confirm(QStringLiteral("Delete record?")))
        return;
    vantrel::Table &table = m_model->table();
    m_runner->run(QStringLiteral("Delete record"), [&table, row] {
        table.setCurrentRow(row);
        table.remove();
    });
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier && state() != EditingState) {
        if (m_deleteCommand)
            m_deleteCommand();
        else
            deleteCurrentRecord();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && m_appendOnDown
        && m_model != nullptr && state() != EditingState && m_model->rowCount() > 0
        && currentIndex().row() == m_model->rowCount() - 1) {
        emit appendRequested();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_End || event->key() == Qt::Key_Home)
        && event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier)
        && selectionMode() == QAbstractItemView::ExtendedSelection && m_model != nullptr && m_model->rowCount() > 0
        && state() != EditingState) {
        selectToEnd(event->key() == Qt::Key_End);
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && event->modifiers() == Qt::ControlModifier
        && m_blockDrag && m_model != nullptr && state() != EditingState) {
        emit blockStepRequested(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier && m_appendOnInsert
        && m_model != nullptr && state() != EditingState) {
        emit appendRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::setMultiSelect(bool enabled)
{
    setSelectionMode(enabled ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DataGrid::selectToEnd(bool last)
{
    // The view's own Ctrl moves leave the selection alone; here the rows
    // from the current one to the end are selected, as in a spreadsheet.
    const int from = std::max(currentIndex().row(), 0);
    const int to = last ? m_model->rowCount() - 1 : 0;
    const QModelIndex target = m_model->index(to, std::max(currentIndex().column(), 0));
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(m_model->index(std::min(from, to), 0),
                                            m_model->index(std::max(from, to), m_model->columnCount() - 1)),
                             QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

QList<int> DataGrid::selectedDataRows() const
{
    QList<int> rows;
    if (m_model == nullptr)
        return rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int current = currentIndex().row();
    if (rows.isEmpty() && current >= 0 && current < m_model->rowCount())
        rows.append(current);
    return rows;
}

int DataGrid::rowBesideSelection(int step) const
{
    const QList<int> rows = selectedDataRows();
    if (rows.isEmpty())
        return -1;
    const int row = step < 0 ? rows.constFirst() - 1 : rows.constLast() + 1;
    return row >= 0 && row < m_model->rowCount() ? row : -1;
}

void DataGrid::selectDataRows(const QList<int> &rows)
{
    if (m_model == nullptr)
        return;
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    // Runs of neighbouring rows become one range each: a block of thousands
    // is one range, not thousands.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        if (rows[i] >= 0 && rows[j] < m_model->rowCount())
            selection.select(m_model->index(rows[i], 0), m_model->index(rows[j], lastColumn));
        i = j + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DataGrid::titleClick(int column)
{
    if (m_model == nullptr || column < 0 || column >= m_model->columnCount())
        return;
    vantrel::Table &table = m_model->table();
    using Marker = GridHeader::Marker;
    Marker marker = m_header->marker(column);
    bool descending = table.sortDescending();
    switch (marker) {
    case Marker::None:
        marker = Marker::Ascending;
        descending = false;
        break;
    case Marker::Ascending:
        marker = Marker::Descending;
        descending = true;
        break;
    case Marker::Descending:
        marker = Marker::None;
        break;
    }
    m_marked.removeAll(column);
    m_header->setMarker(column, marker);
    if (marker != Marker::None) {
        m_marked.append(column);
        for (int other : std::as_const(m_marked))
            m_header->setMarker(other, marker);
    }
    QStringList fields;
    for (int marked : std::as_const(m_marked)) {
        const vantrel::FieldDef &def = table.fieldDef(m_model->fieldAt(marked));
        fields << QString::fromStdString(def.kind == vantrel::FieldKind::Lookup ? def.keyField : def.name);
    }
    const auto sort = [this, fields, descending] { m_model->sortOnFields(fields, descending); };
    if (m_runner != nullptr)
        m_runner->run(QStringLiteral("Sort"), sort);
    else
        sort();
}

int DataGrid::dataRowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() ? index.row() : -1;
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = -1;
    m_dropRow = -1;
    m_pressedInBlock = false;
    const int row = dataRowAt(event->position().toPoint());
    // With Shift or Ctrl the press selects rows, and its release elsewhere
    // extends that selection: only a plain press picks rows up.
    const bool picksUp = row >= 0 && event->button() == Qt::LeftButton && m_rowDrag
                         && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) == 0;
    if (picksUp && m_blockDrag && selectionModel()->isRowSelected(row) && selectedDataRows().size() > 1) {
        // The view would select the pressed row alone; the selection stays
        // until the release tells a drag from a click.
        m_pressedInBlock = true;
        m_pressedRow = row;
        selectionModel()->setCurrentIndex(m_model->index(row, std::max(currentIndex().column(), 0)),
                                          QItemSelectionModel::NoUpdate);
        emit dataRowPressed(row);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    if (row < 0)
        return;
    if (picksUp)
        m_pressedRow = row;
    emit dataRowPressed(row);
}

void DataGrid::mouseMoveEvent(QMouseEvent *event)
{
    // A held button drags the pressed row; with Shift or Ctrl it selects rows.
    if (m_pressedRow < 0 || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const int row = dataRowAt(event->position().toPoint());
    if (row != m_dropRow) {
        m_dropRow = row;
        viewport()->update();
    }
    // Near the edges the grid scrolls so every row can be reached.
    const int y = event->position().toPoint().y();
    const int edge = verticalHeader()->defaultSectionSize();
    if (y < edge)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y > viewport()->height() - edge)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void DataGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const bool block = std::exchange(m_pressedInBlock, false);
    if (!block)
        QTableView::mouseReleaseEvent(event);
    const int pressed = std::exchange(m_pressedRow, -1);
    if (std::exchange(m_dropRow, -1) >= 0)
        viewport()->update();
    if (block && dataRowAt(event->position().toPoint()) == pressed) {
        // A click on one of the selected rows: that row alone, as anywhere else.
        selectDataRows({pressed});
        return;
    }
    // Shift or Ctrl held at the end turned the drag into a selection.
    if (pressed < 0 || event->button() != Qt::LeftButton
        || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0)
        return;
    const int row = dataRowAt(event->position().toPoint());
    if (row >= 0)
        emit dataRowReleased(row);
}

void DataGrid::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    emit keyReleased();
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_pressedRow < 0 || m_dropRow < 0 || m_dropRow == m_pressedRow || m_model == nullptr
        || m_model->table().isSorted() || (m_pressedInBlock && selectionModel()->isRowSelected(m_dropRow)))
        return;
    // The row lands above its target when it moves up, below it when down.
    const int top = rowViewportPosition(m_dropRow);
    const int y = m_dropRow < m_pressedRow ? top : top + rowHeight(m_dropRow) - 1;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_contextMenu == nullptr) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // The menu acts on the record under the pointer, as a click there would;
    // on a row of several selected ones it acts on all of them, which stay
    // selected.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid() && selectionModel()->isRowSelected(index.row()) && selectedDataRows().size() > 1)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else if (index.isValid())
        setCurrentIndex(index);
    m_contextMenu->popup(event->globalPos());
    event->accept();
}

void DataGrid::commitData(QWidget *editor)
{
    if (m_model == nullptr) {
        QTableView::commitData(editor);
        return;
    }
    m_model->clearRefusal();
    QTableView::commitData(editor);
    m_keepEditor = !m_model->refusal().isEmpty();
    if (m_keepEditor)
        showRefusal(m_model->refusal());
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter or Tab on a refused value leaves the editor open with what was
    // typed, so it can be put right; leaving the cell otherwise drops it,
    // and the record keeps its value.
    if (std::exchange(m_keepEditor, false) && hint != QAbstractItemDelegate::NoHint) {
        editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

bool DataGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (editor == nullptr)
        return true;
    commitData(editor);
    if (std::exchange(m_keepEditor, false)) {
        editor->setFocus();
        return false;
    }
    // The editor stays open: the command may be the grid's own (a key
    // released in it chooses the record), and one that resets the rows
    // takes the editor away itself, its value already in the table.
    return true;
}

void DataGrid::showRefusal(const QString &reason)
{
    const QRect cell = visualRect(currentIndex());
    QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), reason, viewport(), cell, 10000);
    emit editRefused(reason);
}
