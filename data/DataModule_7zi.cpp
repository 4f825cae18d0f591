/*
 * Builds the tables of the channel database, links them, and carries out operations that span
 * several of them. Construction fills the value lists and binds lookup and calculated fields, so a
 * stored code can be shown as a name taken from another table or from the satellite and
 * transponder caches. Deletions by expression run with the controls detached: the filter picks the
 * records, and the way they go depends on the table. Services take their favourite entries with
 * them, whether they are chosen by expression or by a list of Codes.
 */
#include "DataModule_7zi.h"

#include <algorithm>

#include "text1251.h"

namespace vantrel
{

namespace
{

TableOptions indexed(const char *indexName, bool filtered)
{
    return TableOptions{indexName, filtered};
}

void addRows(Table &list, std::initializer_list<const char *> names)
{
    // Codes count from 0 in list order, so the position of a name is the code that records store:
    // in {"V", "H"}, V is 0 and H is 1. Reordering a list or inserting in the middle would change
    // what existing records show.
    std::int32_t code = 0;
    for (const char *name : names) {
        list.append();
        list.setInt(ListF::Code, code++);
        list.setText(ListF::Name, utf8ToCp1251(name));
        list.post();
    }
}

}  // namespace

// Members are initialized in the order the class declares them, not in the order written here. The
// tables are declared before the data sources, so each source receives the address of a table that
// already exists.
TDM_7zi::TDM_7zi(Display *display, const Clock *clock)
    : SatelliteTable("SatelliteTable", satelliteFields(), indexed("SatelliteTableIndex2", false))
    , LnbTable("LnbTable", lnbFields(), indexed("LnbTableIndex2", false))
    , TrTable("TrTable", transponderFields(), indexed("TrTableIndex2", true))
    , ServiceTable("ServiceTable", serviceFields(), indexed("ServiceTableIndex2", true))
    , GroupFavTable("GroupFavTable", groupFavFields(), indexed("GroupFavTableIndex2", false))
    , FavTable("FavTable", favFields(), indexed("FavTableIndex2", true))
    , AlarmTable("AlarmTable", alarmFields(), TableOptions{})
    , PolarName("PolarName", valueListFields(1))
    , SoundMode("SoundMode", valueListFields(10))
    , ChMode("ChMode", valueListFields(10))
    , PositionerMode("PositionerMode", valueListFields(10))
    , DiSEqC_10Mode("DiSEqC_10Mode", valueListFields(10))
    , DiSEqC_11Mode("DiSEqC_11Mode", valueListFields(10))
    // Wide enough for "Legacy Twin 1": a 10-character name would cut the
    // legacy LNB types to "Legacy Twi".
    , TypLNBMode("TypLNBMode", valueListFields(13))
    , AlarmMode("AlarmMode", valueListFields(15))
    , AlarmType("AlarmType", valueListFields(10))
    , SatelliteTable_DataSource("SatelliteTable_DataSource", &SatelliteTable)
    , LnbTable_DataSource("LnbTable_DataSource", &LnbTable)
    , TrTable_DataSource("TrTable_DataSource", &TrTable)
    , ServiceTable_DataSource("ServiceTable_DataSource", &ServiceTable)
    , GroupFavTable_DataSource("GroupFavTable_DataSource", &GroupFavTable)
    , FavTable_DataSource("FavTable_DataSource", &FavTable)
    , AlarmTableSource("AlarmTableSource", &AlarmTable)
    , ChMode_DataSource("ChMode_DataSource", &ChMode)
    , SoundMode_DataSource("SoundMode_DataSource", &SoundMode)
    , TypLNBMode_DataSource("TypLNBMode_DataSource", &TypLNBMode)
    , PositionerMode_DataSource("PositionerMode_DataSource", &PositionerMode)
    , AlarmModeSource("AlarmModeSource", &AlarmMode)
    , AlarmTypeSource("AlarmTypeSource", &AlarmType)
    , m_display(display)
    , m_clock(clock)
{
    DataModuleCreate();
}

TDM_7zi::~TDM_7zi() = default;

void TDM_7zi::setClock(const Clock *clock)
{
    m_clock = clock;
}

void TDM_7zi::DataModuleCreate()
{
    bindLookupsAndCalculations();
    installRecordRules();
    installTimerRules();
    fillValueLists();
}

void TDM_7zi::fillValueLists()
{
    addRows(PolarName, {"V", "H"});
    addRows(SoundMode, {"Stereo", "Mono", "Left", "Right"});
    addRows(ChMode, {"Radio", "TV"});
    addRows(PositionerMode, {"Off", "DiSEqC 1.2", "USALS"});
    addRows(DiSEqC_10Mode, {"Off", "1/4", "2/4", "3/4", "4/4"});
    addRows(DiSEqC_11Mode, {"Off", "1/4", "2/4", "3/4", "4/4"});
    addRows(TypLNBMode,
            {"Single", "Universal", "OCS-DP", "Legacy Twin 1", "Legacy Twin 2", "Legacy Quad 1", "Legacy Quad 2"});
    // The names are UTF-8 here and stored as Windows-1251, one byte per letter. "Еженедельно" is
    // 11 bytes in the table and fits the width of 15; as UTF-8 it would take 22.
    addRows(AlarmMode, {"Off", "Один раз", "Ежедневно", "Еженедельно"});
    addRows(AlarmType, {"Play", "Recording"});
}

void TDM_7zi::bindLookupsAndCalculations()
{
    // Makes field show the result field of the target record whose targetKey equals this record's
    // key. A transponder with Polar 1 shows "H", the PolarName row with Code 1. Only the target's
    // address is kept, so the value lists may still be empty at this point.
    auto lookup = [](Table &table, int field, const Table &target, const char *key, const char *targetKey,
                     const char *result) {
        FieldDef &def = table.mutableFieldDef(field);
        def.lookupTable = &target;
        def.keyField = key;
        def.lookupKeyField = targetKey;
        def.lookupResultField = result;
    };
    lookup(LnbTable, LnbF::Diseqc10Name, DiSEqC_10Mode, "Diseqc10", "Code", "Name");
    lookup(LnbTable, LnbF::Diseqc11Name, DiSEqC_11Mode, "Diseqc11", "Code", "Name");
    lookup(TrTable, TrF::Polar_Lookup, PolarName, "Polar", "Code", "Name");
    lookup(FavTable, FavF::SeviceName, ServiceTable, "Service_Code", "Code", "Name");
    lookup(AlarmTable, AlarmF::alarmTypeName, AlarmType, "alarmType", "Code", "Name");
    lookup(AlarmTable, AlarmF::SvcTypeName, ChMode, "alarmSvcType", "Code", "Name");
    lookup(AlarmTable, AlarmF::alarmModeName, AlarmMode, "alarmMode", "Code", "Name");
    lookup(AlarmTable, AlarmF::SvcName, ServiceTable, "SvcIdx", "Code", "Name");

    // The calculations capture this, which stays valid because the class can be neither copied nor
    // assigned.
    TrTable.mutableFieldDef(TrF::SatName).calculate = [this](const RecordView &r) -> Value {
        return satNameCache(r.asInt(TrF::SatIdx));
    };
    ServiceTable.mutableFieldDef(SvcF::SatName).calculate = [this](const RecordView &r) -> Value {
        return satNameCache(r.asInt(SvcF::SatIdx));
    };
    ServiceTable.mutableFieldDef(SvcF::TpName).calculate = [this](const RecordView &r) -> Value {
        return tpFreqCache(r.asInt(SvcF::TpIdx));
    };
    AlarmTable.mutableFieldDef(AlarmF::alarmDaysName).calculate = [](const RecordView &r) -> Value {
        return weekdayNames(r.asInt(AlarmF::alarmDays));
    };
}

std::string TDM_7zi::satNameCache(std::int32_t code) const
{
    // find() is used because operator[] would add an empty entry for every unknown Code asked for.
    auto it = m_satNameCache.find(code);
    return it == m_satNameCache.end() ? std::string() : it->second;
}

std::int32_t TDM_7zi::tpFreqCache(std::int32_t code) const
{
    auto it = m_tpFreqCache.find(code);
    return it == m_tpFreqCache.end() ? 0 : it->second;
}

void TDM_7zi::recache(const Table &table, std::int32_t code)
{
    const RecordView record = table.findByCode(code);
    if (record.isNull())
        return;
    // The table is recognized by its address, since Codes of satellites and transponders overlap
    // and each has its own cache. Any other table changes nothing.
    if (&table == &SatelliteTable)
        m_satNameCache[code] = record.asText(SatF::Name);
    else if (&table == &TrTable)
        m_tpFreqCache[code] = record.asInt(TrF::Freq);
}

std::vector<Table *> TDM_7zi::recordTables()
{
    return {&SatelliteTable, &LnbTable, &TrTable, &ServiceTable, &GroupFavTable, &FavTable, &AlarmTable};
}

// --- housekeeping ---

void TDM_7zi::ReopenTables()
{
    for (Table *t : {&SatelliteTable, &LnbTable, &TrTable, &ServiceTable, &GroupFavTable, &FavTable, &AlarmTable}) {
        t->close();
        t->open();
    }
}

void TDM_7zi::DetachControls()
{
    for (Table *t : {&SatelliteTable, &LnbTable, &TrTable, &ServiceTable, &GroupFavTable, &FavTable, &AlarmTable})
        t->disableControls();
    // AlarmTableSource is not in this list: it stays bound, and its table only has its controls
    // disabled.
    for (DataSource *s : {&SatelliteTable_DataSource, &LnbTable_DataSource, &TrTable_DataSource,
                          &ServiceTable_DataSource, &GroupFavTable_DataSource, &FavTable_DataSource})
        s->unbind();
}

void TDM_7zi::AttachControls()
{
    for (Table *t : {&SatelliteTable, &LnbTable, &TrTable, &ServiceTable, &GroupFavTable, &FavTable, &AlarmTable})
        t->enableControls();
    for (DataSource *s : {&SatelliteTable_DataSource, &LnbTable_DataSource, &TrTable_DataSource,
                          &ServiceTable_DataSource, &GroupFavTable_DataSource, &FavTable_DataSource})
        s->bind();
}

void TDM_7zi::ClearFilters()
{
    for (Table *t : {&SatelliteTable, &LnbTable, &TrTable, &ServiceTable, &GroupFavTable, &FavTable})
        t->setFilter("");
}

// The controls are attached again whatever happens, so a bad expression
// cannot leave the grids unbound.
void TDM_7zi::deleteWhere(Table &table, std::string_view expression)
{
    DetachControls();
    // A search typed over the services must not keep some of them from a
    // deletion that names them all: they would stay, pointing at a
    // satellite or transponder that is gone.
    table.pauseNarrowing();
    try {
        table.setFilter(expression);
        // Services go in bulk with their favourite entries. Another table without a beforeDelete
        // rule can drop its whole view at once; one with a rule has to go record by record so that
        // the rule sees each of them.
        if (&table == &ServiceTable) {
            deleteServicesInView();
        } else if (!table.beforeDelete) {
            table.removeViewRecords();
        } else {
            table.first();
            // There is no step to the next record: the loop relies on remove() leaving the cursor
            // on the following one. Adding a step would skip every second record.
            while (!table.eof())
                table.remove();
        }
    } catch (...) {
        table.resumeNarrowing();
        AttachControls();
        throw;
    }
    table.resumeNarrowing();
    AttachControls();
}

// What deleting the services of the view one by one leaves, done at once:
// their favourite entries go with them, and the favourites stay filtered to
// the last service deleted. The entries' own rule (clearing the service's
// group bit) has nothing left to do when the service goes too.
void TDM_7zi::deleteServicesInView()
{
    // The Codes are copied out first because removing records changes the rows being read. View
    // order is kept, as the last Code decides the final favourites filter.
    std::vector<std::int32_t> codes;
    codes.reserve(static_cast<std::size_t>(ServiceTable.recordCount()));
    for (int row = 0; row < ServiceTable.recordCount(); ++row)
        codes.push_back(ServiceTable.row(row).asInt(SvcF::Code));
    DeleteServices(std::move(codes));
}

int TDM_7zi::DeleteServices(std::vector<std::int32_t> codes)
{
    // Unknown Codes go before the last one is chosen, so the filter below names a service that
    // really was deleted. Duplicates may stay: the list is only searched for membership, and the
    // result counts records.
    std::erase_if(codes, [this](std::int32_t code) { return ServiceTable.findByCode(code).isNull(); });
    if (codes.empty())
        return 0;
    // Taken before sorting, which would lose the caller's order. For Codes 7, 3, 5 the last one is
    // 5, while the sorted list ends with 7.
    const std::int32_t last = codes.back();
    std::sort(codes.begin(), codes.end());
    const auto deleted = [&codes](std::int32_t code) { return std::binary_search(codes.begin(), codes.end(), code); };
    // Entries go before their services, so none is left pointing at a service that is already
    // gone.
    FavTable.removeRecords([&deleted](const RecordView &entry) { return deleted(entry.asInt(FavF::Service_Code)); });
    const int removed
        = ServiceTable.removeRecords([&deleted](const RecordView &service) { return deleted(service.asInt(SvcF::Code)); });
    FavTable.setFilter("Service_Code = " + std::to_string(last));
    return removed;
}

void TDM_7zi::DeleteServicesWhere(std::string_view expression)
{
    deleteWhere(ServiceTable, expression);
}

void TDM_7zi::DeleteTranspondersWhere(std::string_view expression)
{
    deleteWhere(TrTable, expression);
}

void TDM_7zi::CancelPendingEdits()
{
    for (Table *t : {&SatelliteTable, &LnbTable, &TrTable, &ServiceTable, &GroupFavTable, &FavTable, &AlarmTable}) {
        if (t->state() != Table::State::Browse)
            t->cancel();
    }
}

std::string TDM_7zi::weekdayNames(std::int32_t mask)
{
    static constexpr const char *names[] = {"Mo.", "Tu.", "We.", "Th.", "Fr.", "Sa.", "Su."};
    std::string text;
    // Day 1 is bit 1, so bit 0 is ignored and the name index is one lower. Mask 10 has bits 1 and
    // 3 set and gives "Mo.We."; mask 0 gives an empty text.
    for (int day = 1; day <= 7; ++day) {
        if (mask & (1 << day))
            text += names[day - 1];
    }
    return text;
}

}  // namespace vantrel
