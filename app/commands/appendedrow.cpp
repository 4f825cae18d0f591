#include "appendedrow.h"

#include <cstring>
#include <utility>

#include <QApplication>
#include <QDockWidget>
#include <QTabWidget>

#include "commandrunner.h"
#include "datagrid.h"
#include "table.h"
#include "tablemodel.h"
#include "undohistory.h"

namespace
{

// The window a widget belongs to, a floating dock panel included.
QWidget *mainWindowOf(QWidget *widget)
{
    while (widget->parentWidget() != nullptr)
        widget = widget->parentWidget();
    return widget;
}

}  // namespace

AppendedRow::AppendedRow(UndoHistory &history, CommandRunner &runner, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_runner(runner)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (m_table == nullptr || now == nullptr || m_panel == nullptr || now == m_panel
            || m_panel->isAncestorOf(now))
            return;
        // A dialog, a pick list or a menu opened over the row does not
        // leave it; another panel of the window, docked or floating, does.
        QWidget *window = now->window();
        if (mainWindowOf(now) != mainWindowOf(m_panel)
            || (window != mainWindowOf(now) && qobject_cast<QDockWidget *>(window) == nullptr))
            return;
        m_left = true;
        checkLater();
    });
}

void AppendedRow::watch(DataGrid *grid, QWidget *panel, const QString &name, std::function<void()> add)
{
    connect(grid, &DataGrid::appendRequested, this,
            [this, source = Source{grid, panel, name, std::move(add)}] { append(source); });
    connect(grid->tableModel(), &TableModel::currentRowChanged, this, &AppendedRow::checkLater);
}

void AppendedRow::watchPages(QTabWidget *pages)
{
    connect(pages, &QTabWidget::currentChanged, this, [this] {
        if (m_table == nullptr)
            return;
        m_left = true;
        checkLater();
    });
}

void AppendedRow::append(const Source &source)
{
    vantrel::Table &table = source.grid->tableModel()->table();
    // Down or Insert on the new row, still as it came, adds no second one.
    if (m_table == &table && isCurrent() && isUnchanged())
        return;
    dropUnchangedAppendedRow();
    const std::uint64_t before = m_history.currentStepId();
    if (!m_runner.run(source.name, source.add))
        return;
    // Only a record that came with a step of its own can go again with it.
    const std::uint64_t step = m_history.currentStepId();
    const vantrel::RecordView record = table.current();
    if (step == before || step == 0 || record.isNull() || table.currentRow() < 0)
        return;
    m_table = &table;
    m_grid = source.grid;
    m_panel = source.panel;
    m_code = record.asInt(0);
    m_step = step;
    m_image.assign(record.data(), record.data() + table.recordSize());
    m_left = false;
}

bool AppendedRow::dropUnchangedAppendedRow()
{
    if (m_table == nullptr)
        return false;
    if (!isUnchanged()) {
        forget();
        return false;
    }
    if (!m_history.dropStep(m_step))
        return false;
    forget();
    return true;
}

// Cursor moves, page changes and focus changes are heard in the middle of
// other work (a grid handling a key, a table telling its views); the record
// goes once that is over.
void AppendedRow::checkLater()
{
    if (m_table == nullptr || m_checkQueued)
        return;
    m_checkQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkQueued = false;
            dropIfLeft();
        },
        Qt::QueuedConnection);
}

void AppendedRow::dropIfLeft()
{
    // A cell editor still open on the row holds what the user is typing
    // (or a value refused, kept for correcting): the row is not done with.
    if (m_table == nullptr)
        return;
    const bool current = isCurrent();
    if (current && m_grid->indexWidget(m_grid->currentIndex()) != nullptr)
        return;
    if (m_left || !current)
        dropUnchangedAppendedRow();
}

bool AppendedRow::isCurrent() const
{
    return m_table->currentRow() >= 0 && m_table->current().asInt(0) == m_code;
}

// Unchanged: nothing was done since the step that appended it (undone steps
// aside), and the record holds what it held then.
bool AppendedRow::isUnchanged() const
{
    if (m_history.currentStepId() != m_step)
        return false;
    const vantrel::RecordView record = m_table->findByCode(m_code);
    return !record.isNull() && std::memcmp(record.data(), m_image.data(), m_image.size()) == 0;
}

void AppendedRow::forget()
{
    m_table = nullptr;
    m_grid = nullptr;
    m_panel = nullptr;
    m_code = -1;
    m_step = 0;
    m_image.clear();
    m_left = false;
}
