#pragma once

#include <QCheckBox>
#include <QString>

#include "blanklater.h"
#include "datasource.h"
#include "table.h"
#include "tablechange.h"

class CommandRunner;

// A check box bound to a boolean field of the current record of a table: it
// shows the field and writes a click through the record rules. Unchecked and
// disabled while there is no current record or the data source does not
// follow its table.
class BoundCheckBox final : public QCheckBox, private vantrel::TableObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoundCheckBox)

public:
    // Edits field fieldName of edited's current record. edited is not owned
    // and must outlive the check box. Throws vantrel::TableError when the
    // table has no such boolean field, std::invalid_argument when edited has
    // no table.
    BoundCheckBox(vantrel::DataSource &edited, const QString &fieldName, const QString &caption,
                  QWidget *parent = nullptr);
    ~BoundCheckBox() override;

    // Writes run through runner, which shows their errors; null (the
    // default) reports them through editFailed. Not owned.
    void setCommandRunner(CommandRunner *runner);
    // The data source stopped following its table: disabled from the next
    // event-loop round until the Reset that comes when it follows again (a
    // Reset before that round leaves the box as it was).
    void sourceDetached();

signals:
    // A write failed and no command runner was set to show it.
    void editFailed(const QString &message);

private:
    bool following() const;
    void showCurrent();
    void write(bool checked);

    void tableChanged(const vantrel::Table &table, const vantrel::TableChange &change) override;
    void tableDetached(const vantrel::Table &table) override;

    vantrel::DataSource &m_edited;
    int m_field;
    CommandRunner *m_runner = nullptr;
    BlankLater m_blankLater;  // detached: blank from the next round
};
