#include "servicerewrite.h"

#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <utility>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "servicecatalog.h"

namespace vantrel
{

namespace
{

// Suspends a table's controls and keeps its filter and sort across the
// rebuild, however it ends. The insert and scroll rules are off meanwhile:
// they fill in defaults of a new record and follow the cursor, and every
// record put back here brings all its values with it. The cursor is put on
// the first record at the end, so the scroll rule runs once.
class TableRebuild
{
public:
    explicit TableRebuild(Table &table)
        : m_table(table)
        , m_filter(table.filter())
        , m_sort(table.sortFields())
        , m_descending(table.sortDescending())
    {
        m_table.disableControls();
        if (m_table.state() != Table::State::Browse)
            m_table.post();
        m_table.setFilter("");
        m_table.setSort("", false);
        m_afterInsert = std::exchange(m_table.afterInsert, nullptr);
        m_afterScroll = std::exchange(m_table.afterScroll, nullptr);
    }
    ~TableRebuild()
    {
        m_table.afterInsert = std::move(m_afterInsert);
        m_table.afterScroll = std::move(m_afterScroll);
        try {
            m_table.setFilter(m_filter);
            m_table.setSort(m_sort, m_descending);
            m_table.first();
        } catch (...) {
        }
        m_table.enableControls();
    }
    TableRebuild(const TableRebuild &) = delete;
    TableRebuild &operator=(const TableRebuild &) = delete;

private:
    Table &m_table;
    std::string m_filter;
    std::string m_sort;
    bool m_descending;
    std::function<void(Table &)> m_afterInsert;
    std::function<void(Table &)> m_afterScroll;
};

struct DataField
{
    int field;
    FieldType type;
};

std::vector<DataField> dataFields(const Table &table)
{
    std::vector<DataField> fields;
    for (int f = 0; f < table.fieldCount(); ++f) {
        if (table.fieldDef(f).kind == FieldKind::Data)
            fields.push_back({f, table.fieldDef(f).type});
    }
    return fields;
}

void copyDataFields(Table::Editor &e, const RecordView &from, const std::vector<DataField> &fields)
{
    for (const auto [f, type] : fields) {
        switch (type) {
        case FieldType::Float:
            e.setFloat(f, from.asFloat(f));
            break;
        case FieldType::Boolean:
            e.setBool(f, from.asBool(f));
            break;
        case FieldType::Text:
            e.setText(f, from.asText(f));
            break;
        default:
            e.setInt(f, from.asInt(f));
            break;
        }
    }
}

void rebuildFavourites(TDM_7zi &db, CFdu &doc)
{
    Table &favourites = db.FavTable;
    const TableRebuild rebuild(favourites);
    // Made afresh, Codes from 0, as a load makes them; emptied record by
    // record, so that the editor can take the rebuild back.
    favourites.removeRecords([](const RecordView &) { return true; });
    favourites.restartCodes();
    doc.FavCounts.fill(0);
    const Table &services = db.ServiceTable;
    for (int p = 1; p <= services.totalRecordCount(); ++p) {
        const RecordView service = services.atPosition(p);
        ExpandFavourites(doc, service, static_cast<std::uint32_t>(service.asInt(SvcF::FavIdx)) & FavouriteGroupBits);
    }
}

}  // namespace

void rewriteServices(TDM_7zi &db, CFdu &doc, const std::vector<ServicePlacement> &order)
{
    Table &services = db.ServiceTable;
    {
        const TableRebuild rebuild(services);
        // The records are copied out first: the new ones take their Codes.
        const std::size_t size = services.recordSize();
        const auto images = std::make_unique_for_overwrite<std::byte[]>(size * order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            std::memcpy(images.get() + i * size, order[i].record.data(), size);
        services.removeRecords([](const RecordView &) { return true; });
        services.restartCodes();
        const std::vector<DataField> fields = dataFields(services);
        int tvCount = 0;
        int radioCount = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const RecordView image(&services, images.get() + i * size);
            const ServicePlacement &place = order[i];
            services.appendRecord([&](Table::Editor &e) {
                copyDataFields(e, image, fields);
                e.setInt(SvcF::N, image.asInt(SvcF::TypCh) != 0 ? ++tvCount : ++radioCount);
                e.setInt(SvcF::FavIdx, static_cast<std::int32_t>(place.favIdx));
                e.setBool(SvcF::IsLock, place.lock);
                e.setBool(SvcF::IsSkip, place.skip);
            });
        }
    }
    rebuildFavourites(db, doc);
}

}  // namespace vantrel
