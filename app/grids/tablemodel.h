#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "datasource.h"
#include "fielddef.h"
#include "fieldlimits.h"
#include "table.h"
#include "tablechange.h"

class CommandRunner;

// One table of the channel database as a Qt model. It holds no copy of the
// records: rows are the table's view (the core filters and sorts), each cell
// is read from the record when asked, and the table's change notifications,
// received through its data source, become Qt's.
//
// Every edit goes through setData: the row becomes current, then edit, the
// field's setter and post, so the record rules run as for any other edit.
class TableModel final : public QAbstractTableModel, private vantrel::TableObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableModel)

public:
    enum Role
    {
        RawValueRole = Qt::UserRole  // the value itself; of the key field for a lookup column
        , FieldNameRole  // the column's field name
        , CodeRole  // the record's Code
    };

    // A column of a grid with its own column list.
    struct Column
    {
        QString field;
        bool readOnly = false;
    };

    // Columns: the table's fields marked shown, in field order. source (and
    // its table, and the tables its lookups read) must outlive the model.
    // Throws std::invalid_argument when source has no table.
    explicit TableModel(vantrel::DataSource &source, QObject *parent = nullptr);
    // Columns as listed. Throws vantrel::TableError for a field the table lacks.
    TableModel(vantrel::DataSource &source, const QList<Column> &columns, QObject *parent = nullptr);
    ~TableModel() override;

    // The table shown, read through the source.
    vantrel::Table &table() const { return *m_source.table(); }
    // The row of the table's current record; -1 while the model shows no rows.
    int currentRow() const;
    // The field shown in column; -1 outside the columns.
    int fieldAt(int column) const;
    // The first column showing the field of this name (any case); -1 when none.
    int columnOfField(QStringView name) const;
    // Edits run through runner, which shows their errors; null (the default)
    // reports them through editFailed instead. Not owned; must outlive the model.
    void setCommandRunner(CommandRunner *runner);

    // Tells the views that every cell may read differently: calculated and
    // lookup columns show other tables, whose changes this model does not hear of.
    void refreshAll();
    // Rows for which rule holds are drawn bold (Qt::FontRole), decided from
    // the row's record each time it is drawn. An empty rule: none.
    void setBoldRule(std::function<bool(const vantrel::RecordView &)> rule);
    // Shows the table sorted on fields (all ascending or all descending, the
    // first the major key); an empty list returns to the stored order. The
    // core sorts, so the document saves in the same order. Throws
    // vantrel::TableError for a field the table lacks.
    void sortOnFields(const QStringList &fields, bool descending);
    // The data source stopped following its table: the model shows no rows
    // until the Reset that comes when it follows again.
    void sourceDetached();

    // Edits the current record of table through the record rules: edit, set
    // field, post. On an error the edit this call opened is cancelled (the
    // record stays as it was) and the error is rethrown; an insert that was
    // already pending is left pending.
    static void postField(vantrel::Table &table, int field, const vantrel::Value &value);

    // The rows of the table's view; none while the source does not follow it.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Read from the record on every call. Display and edit text as the grid
    // shows it (booleans have none: CheckStateRole), plus the roles above.
    // A row the view asks for that the table no longer has reads as nothing.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Titles: the field's label, else its name, centred; the tool tip repeats it.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Editable: stored fields other than Code, and lookups (through their key
    // field), unless the column is read-only or the save rewrites the field
    // (N, CaSystem). Booleans are checkable instead.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Roles: EditRole takes text as typed (a lookup column: a text of its
    // list), RawValueRole a value (a lookup column: the key), CheckStateRole
    // a boolean's check state. A value the file cannot hold (outside the
    // field's range, a letter the receiver does not keep, an emptied number)
    // is refused before any edit: false, the reason in refusal() and
    // editRefused, no error box. Control characters in typed text become
    // spaces. False too when the edit failed; the error was shown through
    // the command runner or sent as editFailed. The record is unchanged
    // either way.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Why the last setData refused its value, fit for a user; empty when it
    // did not. clearRefusal forgets it.
    const QString &refusal() const { return m_refusal; }
    void clearRefusal() { m_refusal.clear(); }

signals:
    // Another row of the view became current; -1 when none is.
    void currentRowChanged(int row);
    // An edit failed and no command runner was set to show it.
    void editFailed(const QString &message);
    // setData refused a value; reason says why.
    void editRefused(const QString &reason);
    // A record's values changed (not its place): what other tables show of
    // this one may read differently now.
    void recordEdited();

private:
    struct ColumnInfo
    {
        int field = -1;
        int rawField = -1;  // what RawValueRole reads: the field, or a lookup's key field
        int editedField = -1;  // what an edit writes: the field, or a lookup's key field; -1 when none
        bool editable = false;
        bool checkable = false;
    };

    enum class Pending : std::uint8_t
    {
        None
        , Insert
        , Remove
        , Move
        , Reset
    };

    static vantrel::Table &checkedTable(const vantrel::DataSource &source);
    static std::vector<ColumnInfo> shownColumns(const vantrel::Table &table);
    static std::vector<ColumnInfo> listedColumns(const vantrel::Table &table, const QList<Column> &columns);
    static ColumnInfo describe(const vantrel::Table &table, int field, bool readOnly);

    bool following() const;
    const ColumnInfo *columnInfo(const QModelIndex &index) const;
    QVariant cellData(int row, const ColumnInfo &column, int role) const;
    vantrel::Value valueFor(const ColumnInfo &column, const QVariant &value, int role) const;
    QVariant enteredValue(const ColumnInfo &column, const QVariant &value, int role) const;
    QString whyNotKept(const ColumnInfo &column, const vantrel::Value &value, int row) const;
    vantrel::Value lookupKeyOf(const ColumnInfo &column, const QString &text) const;
    bool runEdit(const QString &name, const std::function<void()> &edit);

    void tableAboutToChange(const vantrel::Table &table, const vantrel::TableChange &change) override;
    void tableChanged(const vantrel::Table &table, const vantrel::TableChange &change) override;
    void tableDetached(const vantrel::Table &table) override;
    static Pending rowChangeOf(int oldRow, int newRow);
    Pending beginRowChange(int oldRow, int newRow);
    void endPending(Pending pending);
    void emitRowChanged(int row);

    vantrel::DataSource &m_source;
    std::vector<ColumnInfo> m_columns;
    std::optional<vantrel::LimitedTable> m_limited;  // what the file holds of the table's fields
    QString m_refusal;
    CommandRunner *m_runner = nullptr;
    Pending m_pending = Pending::None;
    std::function<bool(const vantrel::RecordView &)> m_boldRule;
    // Only the weight is set: the grid's own font supplies the rest. Made
    // once, as every painted cell asks for it.
    QFont m_boldFont;
};
