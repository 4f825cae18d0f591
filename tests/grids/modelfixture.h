#pragma once

// Small builders of channel-database records and a check that a model's
// persistent indexes followed their records, shared by the model tests.

#include <cstdint>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QString>

#include "DataModule_7zi.h"
#include "tablemodel.h"
#include "text1251.h"

namespace modeltest
{

// A fixed clock, so new timers start the same way in every run.
class FixedClock final : public vantrel::Clock
{
public:
    vantrel::LocalDateTime now() const override { return {19000, 10 * 3600}; }
};

// The data source the window binds a record table's grid to, by table name.
inline vantrel::DataSource &sourceFor(vantrel::TDM_7zi &db, const QString &table)
{
    vantrel::DataSource *sources[] = {&db.SatelliteTable_DataSource, &db.LnbTable_DataSource, &db.TrTable_DataSource,
                                      &db.ServiceTable_DataSource, &db.GroupFavTable_DataSource,
                                      &db.FavTable_DataSource, &db.AlarmTableSource};
    for (vantrel::DataSource *source : sources) {
        if (QString::fromStdString(source->table()->name()) == table)
            return *source;
    }
    qFatal("no data source for %s", qPrintable(table));
}

inline QAbstractItemModelTester *attachTester(QAbstractItemModel *model)
{
    return new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

inline std::int32_t addSatellite(vantrel::TDM_7zi &db, const std::string &utf8Name, double usals = 0.0)
{
    vantrel::Table &t = db.SatelliteTable;
    t.append();
    t.setText(vantrel::SatF::Name, vantrel::utf8ToCp1251(utf8Name));
    t.setFloat(vantrel::SatF::USALS, usals);
    const std::int32_t code = t.asInt(vantrel::SatF::Code);
    t.post();
    return code;
}

inline std::int32_t addTransponder(vantrel::TDM_7zi &db, std::int32_t satellite, std::int32_t freq, int polar = 0)
{
    vantrel::Table &t = db.TrTable;
    t.append();
    t.setInt(vantrel::TrF::SatIdx, satellite);
    t.setInt(vantrel::TrF::Freq, freq);
    t.setInt(vantrel::TrF::Polar, polar);
    const std::int32_t code = t.asInt(vantrel::TrF::Code);
    t.post();
    return code;
}

inline std::int32_t addService(vantrel::TDM_7zi &db, const std::string &utf8Name)
{
    vantrel::Table &t = db.ServiceTable;
    t.append();
    t.setText(vantrel::SvcF::Name, vantrel::utf8ToCp1251(utf8Name));
    const std::int32_t code = t.asInt(vantrel::SvcF::Code);
    t.post();
    return code;
}

inline std::int32_t addLnb(vantrel::TDM_7zi &db, std::int32_t type, std::int32_t freq)
{
    vantrel::Table &t = db.LnbTable;
    t.append();
    t.setInt(vantrel::LnbF::Type, type);
    t.setInt(vantrel::LnbF::Freq, freq);
    const std::int32_t code = t.asInt(vantrel::LnbF::Code);
    t.post();
    return code;
}

inline QString decoded(const std::string &cp1251)
{
    return QString::fromStdString(vantrel::cp1251ToUtf8(cp1251));
}

// Remembers the record every row shows through persistent indexes. Views
// keep selection and the current cell on such indexes, so after any change
// each index still valid must show the record it showed before.
class RowTracker
{
public:
    explicit RowTracker(const QAbstractItemModel &model)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            m_indexes.emplace_back(index);
            m_codes.push_back(index.data(TableModel::CodeRole).toInt());
        }
    }

    // Empty when every index still valid shows its record.
    QString mismatch() const
    {
        for (std::size_t i = 0; i < m_indexes.size(); ++i) {
            const QPersistentModelIndex &index = m_indexes[i];
            if (index.isValid() && index.data(TableModel::CodeRole).toInt() != m_codes[i])
                return QStringLiteral("the index of record %1 moved to row %2, which shows record %3")
                    .arg(m_codes[i])
                    .arg(index.row())
                    .arg(index.data(TableModel::CodeRole).toInt());
        }
        return {};
    }

    int validCount() const
    {
        int valid = 0;
        for (const QPersistentModelIndex &index : m_indexes)
            valid += index.isValid() ? 1 : 0;
        return valid;
    }

private:
    std::vector<QPersistentModelIndex> m_indexes;
    std::vector<int> m_codes;
};

}  // namespace modeltest
