/*
 * Watches the tables of the channel database and raises one modified flag when their records
 * change, announcing it only when the flag really flips. Pausing takes the observer off the
 * tables, so changes made meanwhile leave the flag as it was.
 */
#include "changetracker.h"

#include "DataModule_7zi.h"

ChangeTracker::ChangeTracker(vantrel::TDM_7zi &db, QObject *parent)
    : QObject(parent)
    , m_tables{&db.SatelliteTable, &db.LnbTable, &db.TrTable, &db.ServiceTable,
               &db.GroupFavTable, &db.FavTable, &db.AlarmTable}
{
    for (vantrel::Table *table : m_tables)
        table->addObserver(this);
}

ChangeTracker::~ChangeTracker()
{
    // Pausing has already taken the observer off the tables.
    if (m_paused)
        return;
    for (vantrel::Table *table : m_tables)
        table->removeObserver(this);
}

void ChangeTracker::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void ChangeTracker::setPaused(bool paused)
{
    // A repeated call would add or remove the observer a second time.
    if (m_paused == paused)
        return;
    m_paused = paused;
    for (vantrel::Table *table : m_tables) {
        if (paused)
            table->removeObserver(this);
        else
            table->addObserver(this);
    }
}

void ChangeTracker::tableChanged(const vantrel::Table &, const vantrel::TableChange &change)
{
    using Kind = vantrel::TableChange::Kind;
    switch (change.kind) {
    case Kind::Inserted:
    case Kind::Removed:
    case Kind::Updated:
    case Kind::Moved:
    case Kind::Reordered:
        setModified(true);
        break;
    default:  // view changes: filters, sorts, the current record
        break;
    }
}
