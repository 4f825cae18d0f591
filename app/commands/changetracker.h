#pragma once

#include <vector>

#include <QObject>

#include "tablechange.h"

namespace vantrel
{
class TDM_7zi;
}

// Whether the channel database changed since the last open or save: any
// record added, removed, changed or moved. Opening and saving pause it (the
// load fills the tables and the writers renumber them).
class ChangeTracker final : public QObject, private vantrel::TableObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeTracker)

public:
    explicit ChangeTracker(vantrel::TDM_7zi &db, QObject *parent = nullptr);
    ~ChangeTracker() override;

    bool isModified() const { return m_modified; }
    void setModified(bool modified);
    // While paused, changes are not counted: the tracker leaves the tables,
    // so a load's thousands of posts cost it nothing. Pauses do not nest.
    void setPaused(bool paused);

signals:
    void modifiedChanged(bool modified);

private:
    void tableChanged(const vantrel::Table &table, const vantrel::TableChange &change) override;

    std::vector<vantrel::Table *> m_tables;
    bool m_modified = false;
    bool m_paused = false;
};
