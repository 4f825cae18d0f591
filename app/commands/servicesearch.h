#pragma once

#include <QObject>
#include <QString>

namespace vantrel
{
class ServiceFind;
class TDM_7zi;
}

// The search typed over a page of services: narrows what the page's
// filter shows to the services it finds, leaving the filter text alone;
// or, in "go to" mode, leaves the page whole and makes its hits current
// one after the other.
class ServiceSearch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceSearch)

public:
    // db is not owned and outlives this object.
    explicit ServiceSearch(vantrel::TDM_7zi &db, QObject *parent = nullptr);

    // An empty (or blank) text shows every service the filter shows. The
    // current service stays current when it is found. In "go to" mode the
    // first hit from the current service on becomes current.
    void search(const QString &text, bool goTo = false);
    const QString &text() const { return m_text; }

    // The favourites page's search: narrows the entries the list shows to
    // those whose service it finds; an empty text shows them all.
    void searchEntries(const QString &text);

    // The count in the status bar again, once the events queued now are
    // handled, after the rows a search narrows changed otherwise (another
    // filter, records added or deleted). Many calls in a row count once.
    void recountLater();

    // F3 (direction 1) and Shift+F3 (-1): the next or previous hit after
    // the current service becomes current, round the ends of the page.
    void step(int direction);

signals:
    // "N of M" after a search that narrows, "Hit K of N" (or "No hit") in
    // "go to" mode; empty once the search is gone.
    void status(const QString &text);

private:
    void goToHit(const vantrel::ServiceFind &find, int direction, bool inclusive);
    void recount();

    vantrel::TDM_7zi &m_db;
    QString m_text;
    bool m_goTo = false;
    bool m_recountPending = false;
};
