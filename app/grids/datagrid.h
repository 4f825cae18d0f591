#pragma once

#include <functional>

#include <QList>
#include <QTableView>

class QSettings;
class CommandRunner;
class GridHeader;
class QMenu;
class LookupDelegate;
class TableModel;

// A grid over one table model: centred titles that elide and show in full
// as a tool tip, column widths from the fields' widths in characters,
// columns stretched or narrowed together to fill the grid, the current row
// kept in step with the table's current record, typing searching the
// current column, and deleting a record (Ctrl+Del) only after the user
// confirmed it. Grids that allow it sort on the titles clicked (several
// columns, one direction) and let a row be dragged to another place.
class DataGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataGrid)

public:
    // name becomes the objectName and the accessible name.
    DataGrid(const QString &name, QWidget *parent = nullptr);

    // Binds the grid to model (not owned; outlives the grid or is replaced).
    // Columns get their default widths.
    void bindModel(TableModel *model);
    TableModel *tableModel() const { return m_model; }
    // Pick lists of the lookup columns; value lists of plain columns are added here.
    LookupDelegate *lookupDelegate() const { return m_delegate; }

    // Columns sized to what they show (title and values) instead of sharing
    // the grid's width, with a scroll bar when they do not fit: for short
    // lists with many columns, such as the timers.
    void setColumnsFitContents(bool fit);

    void setCommandRunner(CommandRunner *runner) { m_runner = runner; }
    void setDeleteAllowed(bool allowed) { m_deleteAllowed = allowed; }
    // Title clicks sort the table (TpDBGridTitleClick).
    void setTitleSortEnabled(bool enabled) { m_titleSort = enabled; }
    // A press and a release on data rows report the rows, with a drop
    // indicator drawn while the button is held.
    void setRowDragEnabled(bool enabled) { m_rowDrag = enabled; }
    // Several rows can be selected (Ctrl and Shift clicks).
    void setMultiSelect(bool enabled);
    // Several selected rows move as one block: a plain press on one of them
    // keeps them selected, so the release reports a drag of them all (a
    // release on the row pressed selects that row alone, as a click does),
    // and Ctrl+Up / Ctrl+Down ask for a move of one row (blockStepRequested).
    void setBlockDragEnabled(bool enabled) { m_blockDrag = enabled; }
    // The selected rows, ascending; the current row when none is selected.
    QList<int> selectedDataRows() const;
    // Selects these rows and no other; the current row stays.
    void selectDataRows(const QList<int> &rows);
    // The row a step of the selected rows passes: the one before the first
    // of them (step -1) or after the last (step 1); -1 past either end.
    int rowBesideSelection(int step) const;
    // The grid's context menu (not owned; a child of the window).
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }
    // What Ctrl+Del runs instead of the grid's own confirmed deletion (the
    // delete item of the grid's menu). Empty: the grid's own deletion.
    void setDeleteCommand(std::function<void()> command) { m_deleteCommand = std::move(command); }
    // Down on the last row asks for a new record (appendRequested).
    void setAppendOnDown(bool enabled) { m_appendOnDown = enabled; }
    // Insert asks for a new record (appendRequested), wherever the current row is.
    void setAppendOnInsert(bool enabled) { m_appendOnInsert = enabled; }

    // The sort marker of a column, and the columns marked, in the order they
    // were marked.
    GridHeader *gridHeader() const { return m_header; }
    QList<int> markedColumns() const { return m_marked; }
    // A click on column's title: advances its marker (none, ascending,
    // descending, none), gives every marked column the same direction and
    // sorts the table on the marked columns. Lookup columns sort on their key.
    void titleClick(int column);

    // Column layout in a settings section: one entry "<grid>.<field>" per
    // column, seven integers "position,width,marker,visible,sortIndex,0,0".
    // Reading applies position and width only; entries for fields the grid
    // does not show are ignored. The widths are the arranged ones (read,
    // default or set by the user), not the ones fitted to the grid's width,
    // so a layout read and written again is unchanged.
    void writeLayout(QSettings &settings, const QString &section) const;
    void readLayout(const QSettings &settings, const QString &section);

    // The record of the current row is deleted after the user said yes.
    void deleteCurrentRecord();

    // Commits the cell editor that is open, if any, through the model, and
    // leaves it open. True when nothing was open or the value was taken;
    // false when the model refused the value: the grid says why
    // (editRefused, a tool tip at the cell).
    bool commitOpenEditor();

signals:
    // A mouse button was pressed on row, after the row became current.
    void dataRowPressed(int row);
    // The button pressed on a data row of this grid was released over row.
    void dataRowReleased(int row);
    // A key was released while the grid had the focus.
    void keyReleased();
    // Down was pressed on the last row of a grid that appends, or Insert
    // in one that appends on Insert.
    void appendRequested();
    // A value typed into a cell was refused; reason says why.
    void editRefused(const QString &reason);
    // Ctrl+Up (step -1) or Ctrl+Down (step 1) in a grid that drags blocks.
    void blockStepRequested(int step);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

protected slots:
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void showRefusal(const QString &reason);
    // Shift+Ctrl+End (last) or Shift+Ctrl+Home: the rows from the current
    // one to the last or first selected, that row made current.
    void selectToEnd(bool last);

    void applyDefaultWidths();
    void showArrangedWidths();
    void fitColumnsToWidth();
    void resizeColumnQuietly(int column, int width);
    void fitContentsLater();
    void followTableCurrentRow(int row);

    int dataRowAt(const QPoint &position) const;

    TableModel *m_model = nullptr;
    GridHeader *m_header = nullptr;
    QList<int> m_marked;
    bool m_titleSort = false;
    bool m_rowDrag = false;
    bool m_blockDrag = false;
    bool m_pressedInBlock = false;  // the press picked up several selected rows
    bool m_appendOnDown = false;
    bool m_appendOnInsert = false;
    QMenu *m_contextMenu = nullptr;
    std::function<void()> m_deleteCommand;
    int m_pressedRow = -1;
    int m_dropRow = -1;
    LookupDelegate *m_delegate = nullptr;
    CommandRunner *m_runner = nullptr;
    bool m_deleteAllowed = false;
    bool m_followingTable = false;
    int m_choosingRow = -1;  // the row the view is making the table's current one
    int m_fittedWidth = -1;
    // Per column, the width as arranged; what is shown is these fitted to
    // the grid's width. A width set from outside the fitting (a drag on a
    // title's edge) arranges anew.
    QList<int> m_arrangedWidths;
    bool m_fitting = false;
    bool m_fitContents = false;
    bool m_fitPending = false;  // rows changed while the grid was hidden
    bool m_followPending = false;  // the current record moved while hidden
    bool m_keepEditor = false;  // the last commit was refused: the editor stays for a correction
};
