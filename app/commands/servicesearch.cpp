/*
 * Turns typed text into a find object and uses it in one of two ways: as a narrowing on the
 * service or favourites table, or to move the current row from hit to hit. The narrowing is set
 * apart from the table's filter text. search() keeps the text, and step() builds the find from it
 * again. Counts and hit numbers go out through the status signal.
 */
#include "servicesearch.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "DataModule_7zi.h"
#include "servicefind.h"

namespace
{

// The find is shared because the narrowing set on a table goes on using it after the search call
// has returned.
std::shared_ptr<const vantrel::ServiceFind> findOf(const vantrel::TDM_7zi &db, const QString &text)
{
    const QByteArray typed = text.toUtf8();
    return std::make_shared<const vantrel::ServiceFind>(
        db, std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
}

}  // namespace

ServiceSearch::ServiceSearch(vantrel::TDM_7zi &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
{
}

void ServiceSearch::search(const QString &text, bool goTo)
{
    m_text = text;
    m_goTo = goTo;
    vantrel::Table &services = m_db.ServiceTable;
    const auto find = findOf(m_db, text);
    // "Go to" mode needs the whole page, so a narrowing left by an earlier search is dropped here
    // as well as for an empty text.
    if (find->isEmpty() || goTo) {
        if (services.isNarrowed())
            services.setNarrowing(nullptr);
    }
    if (find->isEmpty()) {
        emit status(QString());
        return;
    }
    if (goTo) {
        // Inclusive: a current service that matches is itself the first hit, so the row stays
        // while typing goes on.
        goToHit(*find, 1, true);
        return;
    }
    services.setNarrowing([find](const vantrel::RecordView &service) { return find->matches(service); });
    emit status(QStringLiteral("%1 of %2").arg(services.recordCount()).arg(services.recordCountWithoutNarrowing()));
}

void ServiceSearch::searchEntries(const QString &text)
{
    vantrel::Table &entries = m_db.FavTable;
    const auto find = findOf(m_db, text);
    if (find->isEmpty()) {
        if (entries.isNarrowed())
            entries.setNarrowing(nullptr);
        emit status(QString());
        return;
    }
    const vantrel::Table &services = m_db.ServiceTable;
    entries.setNarrowing([find, &services](const vantrel::RecordView &entry) {
        return vantrel::entryMatches(services, *find, entry);
    });
    emit status(QStringLiteral("%1 of %2").arg(entries.recordCount()).arg(entries.recordCountWithoutNarrowing()));
}

void ServiceSearch::recountLater()
{
    // exchange() returns the old flag: the first call sees false and queues a recount, and further
    // calls see true and return until it has run.
    if (std::exchange(m_recountPending, true))
        return;
    QMetaObject::invokeMethod(this, &ServiceSearch::recount, Qt::QueuedConnection);
}

void ServiceSearch::recount()
{
    // Cleared before the signal, so a request made while status is handled queues a new recount.
    m_recountPending = false;
    // Only a search that narrows has a count; at most one table is narrowed.
    for (const vantrel::Table *table : {&m_db.ServiceTable, &m_db.FavTable}) {
        if (table->isNarrowed()) {
            emit status(QStringLiteral("%1 of %2").arg(table->recordCount()).arg(table->recordCountWithoutNarrowing()));
            return;
        }
    }
}

void ServiceSearch::step(int direction)
{
    const auto find = findOf(m_db, m_text);
    if (!find->isEmpty())
        goToHit(*find, direction, false);
}

void ServiceSearch::goToHit(const vantrel::ServiceFind &find, int direction, bool inclusive)
{
    vantrel::Table &services = m_db.ServiceTable;
    // A negative current row means none is current, and the search then starts at row 0.
    const int row = vantrel::nextHit(services, find, std::max(services.currentRow(), 0), direction, inclusive);
    if (row < 0) {
        emit status(QStringLiteral("No hit"));
        return;
    }
    services.setCurrentRow(row);
    const vantrel::HitCount count = vantrel::countHits(services, find, row);
    // before counts the hits above this row: 2 before it and 7 in all give "Hit 3 of 7".
    emit status(QStringLiteral("Hit %1 of %2").arg(count.before + 1).arg(count.total));
}
