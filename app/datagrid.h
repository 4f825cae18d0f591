#pragma once

#include <QTableView>

class QSettings;
class CommandRunner;
class LookupDelegate;
class TableModel;

// A grid over one table model: centred titles that elide and show in full
// as a tool tip, column widths from the fields' widths in characters,
// columns stretched or narrowed together to fill the grid, the current row
// kept in step with the table's current record, and deleting a record
// (Ctrl+Del) only after the user confirmed it.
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

    void setCommandRunner(CommandRunner *runner) { m_runner = runner; }
    void setDeleteAllowed(bool allowed) { m_deleteAllowed = allowed; }

    // Column layout in a settings section: one entry "<grid>.<field>" per
    // column, seven integers "position,width,marker,visible,sortIndex,0,0".
    // Reading applies position and width only; entries for fields the grid
    // does not show are ignored.
    void writeLayout(QSettings &settings, const QString &section) const;
    void readLayout(const QSettings &settings, const QString &section);

    // The record of the current row is deleted after the user said yes.
    void deleteCurrentRecord();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void applyDefaultWidths();
    void fitColumnsToWidth();
    void followTableCurrentRow(int row);

    TableModel *m_model = nullptr;
    LookupDelegate *m_delegate = nullptr;
    CommandRunner *m_runner = nullptr;
    bool m_deleteAllowed = false;
    bool m_followingTable = false;
    int m_fittedWidth = -1;
};
