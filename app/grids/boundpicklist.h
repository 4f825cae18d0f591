#pragma once

#include <memory>

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "blanklater.h"
#include "datasource.h"
#include "table.h"
#include "tablechange.h"

class CommandRunner;
class TableModel;

// A toolbar pick list bound to one field of the current record of a table:
// it lists the records of another table (a value list, or the LNB table),
// shows the entry whose key the current record holds, and writes the key of
// the entry the user picks through the record rules.
//
// It is blank and disabled while there is no current record or the edited
// data source does not follow its table.
class BoundPickList final : public QComboBox, private vantrel::TableObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoundPickList)

public:
    // Edits field fieldName of edited's current record with values of field
    // keyField of pickFrom, listing the records of pickFrom by shownField.
    // edited and pickFrom are not owned and must outlive the pick list.
    // Throws vantrel::TableError for a field either table lacks, and
    // std::invalid_argument when edited has no table.
    BoundPickList(vantrel::DataSource &edited, const QString &fieldName, vantrel::Table &pickFrom,
                  const QString &keyField, const QString &shownField, QWidget *parent = nullptr);
    ~BoundPickList() override;

    // pickFrom's records change (the LNB table is refilled by every load): the
    // list is read again whenever pickSource reports a change. pickSource
    // must be a source of pickFrom; not owned, must outlive the pick list.
    // Null stops following it.
    void setPickSource(vantrel::DataSource *pickSource);
    // Writes run through runner, which shows their errors; null (the
    // default) reports them through editFailed. Not owned.
    void setCommandRunner(CommandRunner *runner);
    // The drop-down shows these fields of pickFrom as a table, width pixels
    // wide, with resizable columns; the box still shows shownField. Throws
    // vantrel::TableError for a field pickFrom lacks.
    void setDropDownColumns(const QStringList &fieldNames, int width);

    // The key of the entry shown; invalid when blank.
    QVariant currentKey() const;
    // Reads pickFrom's records again and shows the current record's value.
    void reloadItems();
    // The edited data source stopped following its table: blank from the
    // next event-loop round until the Reset that comes when it follows
    // again (a Reset before that round leaves the list as it was).
    void sourceDetached();

signals:
    // A write failed and no command runner was set to show it.
    void editFailed(const QString &message);

private:
    bool following() const;
    bool usesTableModel() const { return m_dropDownModel != nullptr; }
    QVariant keyAt(int item) const;
    int itemOfKey(const QVariant &key) const;
    void showCurrent();
    void write(int item);

    void tableChanged(const vantrel::Table &table, const vantrel::TableChange &change) override;
    void tableDetached(const vantrel::Table &table) override;

    vantrel::DataSource &m_edited;
    int m_field;
    vantrel::Table &m_pickFrom;
    int m_keyField;
    int m_shownField;
    vantrel::DataSource *m_pickSource = nullptr;
    CommandRunner *m_runner = nullptr;
    // The drop-down table's model reads pickFrom through its own source when
    // no pick source is set; the model is destroyed before it.
    std::unique_ptr<vantrel::DataSource> m_ownPickSource;
    TableModel *m_dropDownModel = nullptr;
    int m_keyColumn = -1;
    BlankLater m_blankLater;  // detached: blank from the next round
};
