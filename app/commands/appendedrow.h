#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class CommandRunner;
class DataGrid;
class QTabWidget;
class QWidget;
class UndoHistory;

namespace vantrel
{
class Table;
}

// The record a grid appends when the user moves down past its last row, or
// presses Insert where that adds one. The grids show posted records only,
// so it is posted at once; it is kept only once the user changed it. Left
// unchanged (another row current, another page, the focus in another
// panel, or a file command coming) it goes again together with its undo
// step, as though it had never been added, and Down on it adds no further
// record: holding Down at the end adds one at most.
class AppendedRow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppendedRow)

public:
    // Nothing is owned; all outlive this object.
    AppendedRow(UndoHistory &history, CommandRunner &runner, QObject *parent = nullptr);

    // grid's appendRequested runs add as one command called name (add
    // leaves the new record current). The focus going to a widget of the
    // window outside panel (the grid's dock panel or page) leaves the row.
    void watch(DataGrid *grid, QWidget *panel, const QString &name, std::function<void()> add);
    // Another page of pages leaves the row.
    void watchPages(QTabWidget *pages);

    // For the window's commit point before a file command (save, open,
    // close): drops the appended record, current or not, when the user has
    // not changed it, with its undo step. Call it before the command has
    // changed anything. True when a record was dropped. A record the user
    // changed stays and is not looked at again; one that cannot go right now
    // (a command under way changed something) stays and is looked at next
    // time.
    bool dropUnchangedAppendedRow();

private:
    struct Source
    {
        DataGrid *grid;
        QWidget *panel;
        QString name;
        std::function<void()> add;
    };

    void append(const Source &source);
    void checkLater();
    void dropIfLeft();
    bool isCurrent() const;
    bool isUnchanged() const;
    void forget();

    UndoHistory &m_history;
    CommandRunner &m_runner;

    // The record on probation; m_table is null when there is none.
    vantrel::Table *m_table = nullptr;
    DataGrid *m_grid = nullptr;
    QWidget *m_panel = nullptr;
    std::int32_t m_code = -1;
    std::uint64_t m_step = 0;  // the undo step that appended it
    std::vector<std::byte> m_image;  // the record as appended
    bool m_left = false;  // by page or focus, whatever row is current
    bool m_checkQueued = false;
};
