#include "servicesearch.h"

#include <memory>

#include "DataModule_7zi.h"
#include "servicefind.h"

ServiceSearch::ServiceSearch(vantrel::TDM_7zi &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
{
}

void ServiceSearch::search(const QString &text)
{
    m_text = text;
    vantrel::Table &services = m_db.ServiceTable;
    const QByteArray typed = text.toUtf8();
    auto find = std::make_shared<const vantrel::ServiceFind>(m_db, std::string_view(typed.constData(),
                                                                                     static_cast<std::size_t>(typed.size())));
    if (find->isEmpty()) {
        if (services.isNarrowed())
            services.setNarrowing(nullptr);
        emit status(QString());
        return;
    }
    services.setNarrowing([find](const vantrel::RecordView &service) { return find->matches(service); });
    emit status(QStringLiteral("%1 of %2").arg(services.recordCount()).arg(services.recordCountWithoutNarrowing()));
}
