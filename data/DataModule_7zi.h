#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datasource.h"
#include "display.h"
#include "schema.h"
#include "table.h"

namespace vantrel
{

// The channel database: the seven record tables of one loaded document, the
// nine value lists, their data sources, the record rules and the housekeeping
// operations. One instance lives for the whole run.
class TDM_7zi
{
public:
    // display and clock may be null (no window; the system clock). Neither is owned.
    explicit TDM_7zi(Display *display = nullptr, const Clock *clock = nullptr);
    ~TDM_7zi();
    TDM_7zi(const TDM_7zi &) = delete;
    TDM_7zi &operator=(const TDM_7zi &) = delete;

    void setDisplay(Display *display) { m_display = display; }
    void setClock(const Clock *clock);

    // Record tables.
    Table SatelliteTable;
    Table LnbTable;
    Table TrTable;
    Table ServiceTable;
    Table GroupFavTable;
    Table FavTable;
    Table AlarmTable;

    // Value lists, filled once by DataModuleCreate.
    Table PolarName;
    Table SoundMode;
    Table ChMode;
    Table PositionerMode;
    Table DiSEqC_10Mode;
    Table DiSEqC_11Mode;
    Table TypLNBMode;
    Table AlarmMode;
    Table AlarmType;

    // Data sources controls bind to.
    DataSource SatelliteTable_DataSource;
    DataSource LnbTable_DataSource;
    DataSource TrTable_DataSource;
    DataSource ServiceTable_DataSource;
    DataSource GroupFavTable_DataSource;
    DataSource FavTable_DataSource;
    DataSource AlarmTableSource;
    DataSource ChMode_DataSource;
    DataSource SoundMode_DataSource;
    DataSource TypLNBMode_DataSource;
    DataSource PositionerMode_DataSource;
    DataSource AlarmModeSource;
    DataSource AlarmTypeSource;

    // --- housekeeping ---
    // Closes and reopens the seven record tables: all empty, Code counters at 0.
    void ReopenTables();
    // Suspends control updates of the seven tables and unbinds the first six data sources.
    void DetachControls();
    // Resumes control updates and binds the six data sources again.
    void AttachControls();
    // Empties the filter texts of the six tables other than AlarmTable.
    void ClearFilters();
    // Deletes every service (transponder) passing expression, with the delete
    // rules; the filter is left at expression. Throws TableError on a bad expression.
    void DeleteServicesWhere(std::string_view expression);
    void DeleteTranspondersWhere(std::string_view expression);
    // Deletes the services with these Codes at once, as deleting them one by
    // one in this order would: their favourite entries go with them, and the
    // favourites are left filtered to the last one. Codes without a service
    // are passed over; returns how many services went.
    int DeleteServices(std::vector<std::int32_t> codes);
    // Drops a pending insert or edit on every record table (after a load that
    // an error ended part way, so the tables stay consistent).
    void CancelPendingEdits();

    // --- display caches behind the calculated SatName and TpName ---
    // Any Code works; an entry never posted reads as empty text / 0.
    std::string satNameCache(std::int32_t code) const;
    std::int32_t tpFreqCache(std::int32_t code) const;
    // After undo or redo put a satellite or transponder back or changed it
    // (no rule runs then): its cache entry takes the record's value again.
    // Codes without a record in table are left alone.
    void recache(const Table &table, std::int32_t code);

    // The seven record tables, in declaration order: what an undo step covers.
    std::vector<Table *> recordTables();

    // Weekday abbreviations of a mask, bits 1 (Monday) to 7 (Sunday), run together.
    static std::string weekdayNames(std::int32_t mask);

private:
    void DataModuleCreate();
    void bindLookupsAndCalculations();
    void installRecordRules();
    void installTimerRules();
    void fillValueLists();
    void deleteWhere(Table &table, std::string_view expression);
    void deleteServicesInView();

    Display *m_display = nullptr;
    const Clock *m_clock = nullptr;
    std::unordered_map<std::int32_t, std::string> m_satNameCache;
    std::unordered_map<std::int32_t, std::int32_t> m_tpFreqCache;
};

}  // namespace vantrel
