#pragma once

#include <QObject>
#include <QString>

namespace vantrel
{
class TDM_7zi;
}

// The search typed over a page of services: narrows what the page's
// filter shows to the services it finds, leaving the filter text alone.
class ServiceSearch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceSearch)

public:
    // db is not owned and outlives this object.
    explicit ServiceSearch(vantrel::TDM_7zi &db, QObject *parent = nullptr);

    // An empty (or blank) text shows every service the filter shows. The
    // current service stays current when it is found.
    void search(const QString &text);
    const QString &text() const { return m_text; }

signals:
    // "N of M" after a search, empty once the search is gone.
    void status(const QString &text);

private:
    vantrel::TDM_7zi &m_db;
    QString m_text;
};
