#include "servicerewrite.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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
        // Each change of either rebuilds the view of every record, so an
        // empty one is left as it is.
        if (!m_filter.empty())
            m_table.setFilter("");
        if (!m_sort.empty())
            m_table.setSort("", false);
        m_afterInsert = std::exchange(m_table.afterInsert, nullptr);
        m_afterScroll = std::exchange(m_table.afterScroll, nullptr);
    }
    ~TableRebuild()
    {
        m_table.afterInsert = std::move(m_afterInsert);
        m_table.afterScroll = std::move(m_afterScroll);
        try {
            if (!m_filter.empty())
                m_table.setFilter(m_filter);
            if (!m_sort.empty())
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

// A favourite entry a mask asks for, and the stored position of the record
// that is to hold it; 0 while it has none.
struct WantedEntry
{
    int position;
    std::int32_t group;
    std::size_t service;  // index into the services' new order
};

struct EntryPlan
{
    std::vector<WantedEntry> wanted;  // in the order a load makes them
    std::vector<bool> kept;  // by stored position (from 1): the record holds a wanted entry
};

// The entries the masks of the services, in their new order, ask for: by
// service, then by group. An entry the table has already keeps its record;
// the records of entries no mask asks for any more are given to the entries
// still missing. Entries left without a record are to be added, records
// left without an entry to be removed. The service table already has the
// new order.
EntryPlan planEntries(const Table &favourites, const Table &services, const std::vector<ServicePlacement> &order)
{
    // The entries the table has, chained by the stored position of their
    // service: each service leads to its first entry, each entry to the
    // next of the same service, so the first of duplicates leads. Service
    // Codes are unique, and a service has few entries, so this needs no
    // hashing and a walk of a chain is short.
    const int had = favourites.totalRecordCount();
    std::vector<int> firstEntry(order.size() + 1, 0);
    std::vector<int> nextEntry(static_cast<std::size_t>(had) + 1, 0);
    for (int e = had; e >= 1; --e) {
        const int owner = services.positionOf(services.findByCode(favourites.atPosition(e).asInt(FavF::Service_Code)));
        if (owner == 0)
            continue;
        nextEntry[static_cast<std::size_t>(e)] = std::exchange(firstEntry[static_cast<std::size_t>(owner)], e);
    }
    std::size_t wantedCount = 0;
    for (const ServicePlacement &place : order)
        wantedCount += static_cast<std::size_t>(std::popcount(place.favIdx & FavouriteGroupBits));

    EntryPlan plan;
    plan.wanted.reserve(wantedCount);
    plan.kept.assign(static_cast<std::size_t>(had) + 1, false);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::uint32_t mask = order[k].favIdx & FavouriteGroupBits;
        for (std::int32_t g = 0; g < FavouriteGroupCount; ++g) {
            if (!(mask & (1u << g)))
                continue;
            int first = firstEntry[k + 1];
            while (first != 0 && favourites.atPosition(first).asInt(FavF::GroupFav_Code) != g)
                first = nextEntry[static_cast<std::size_t>(first)];
            const int position = first != 0 && !plan.kept[static_cast<std::size_t>(first)] ? first : 0;
            plan.kept[static_cast<std::size_t>(position)] = position > 0;
            plan.wanted.push_back({position, g, k});
        }
    }
    int spare = 1;
    for (WantedEntry &w : plan.wanted) {
        while (w.position == 0 && spare <= had) {
            if (!plan.kept[static_cast<std::size_t>(spare)]) {
                w.position = spare;
                plan.kept[static_cast<std::size_t>(spare)] = true;
            }
            ++spare;
        }
    }
    return plan;
}

// Writes each row's entry: the rows are the wanted entries in order. N
// counts each group from 1, as FavCounts then hold.
void writeEntries(TDM_7zi &db, CFdu &doc, const std::vector<WantedEntry> &wanted,
                  const std::vector<ServicePlacement> &order)
{
    doc.FavCounts.fill(0);
    std::size_t next = 0;
    // What an entry takes from its service, read once per service: a
    // service's entries follow each other.
    std::size_t service = static_cast<std::size_t>(-1);
    std::int32_t serviceCode = 0;
    std::int32_t kind = 0;
    std::string satName;
    db.FavTable.rewriteRows([&](Table::Editor &e) {
        const WantedEntry &w = wanted[next++];
        if (w.service != service) {
            service = w.service;
            const RecordView record = order[service].record;
            serviceCode = record.asInt(SvcF::Code);
            kind = record.asInt(SvcF::TypCh);
            satName = db.satNameCache(record.asInt(SvcF::SatIdx));
        }
        const RecordView now = e.view();
        const std::int32_t n = ++doc.FavCounts[static_cast<std::size_t>(w.group)];
        if (now.asInt(FavF::N) == n && now.asInt(FavF::GroupFav_Code) == w.group
            && now.asInt(FavF::Service_Code) == serviceCode && now.asInt(FavF::TypCh) == kind
            && now.asText(FavF::SatName) == satName)
            return false;
        e.setInt(FavF::N, n);
        e.setInt(FavF::GroupFav_Code, w.group);
        e.setInt(FavF::Service_Code, serviceCode);
        e.setInt(FavF::TypCh, kind);
        e.setText(FavF::SatName, satName);
        return true;
    });
}

// The favourite entries made again from the masks as a load makes them,
// changing the records where they are: a list that moves every service and
// changes the groups of many adds or removes only a surplus.
void rebuildFavourites(TDM_7zi &db, CFdu &doc, const std::vector<ServicePlacement> &order)
{
    Table &favourites = db.FavTable;
    const TableRebuild rebuild(favourites);
    EntryPlan plan = planEntries(favourites, db.ServiceTable, order);

    // Removed and added in one pass each, with a change per record, so that
    // the editor can take the rebuild back. A new record only needs to
    // exist: writeEntries gives it its values.
    favourites.removeRecords([&](const RecordView &entry) {
        return !plan.kept[static_cast<std::size_t>(favourites.positionOf(entry))];
    });
    std::vector<int> afterRemoval(plan.kept.size(), 0);
    for (std::size_t p = 1, left = 0; p < plan.kept.size(); ++p)
        afterRemoval[p] = plan.kept[p] ? static_cast<int>(++left) : 0;
    int added = favourites.totalRecordCount();
    std::vector<int> entryOrder;
    entryOrder.reserve(plan.wanted.size());
    for (WantedEntry &w : plan.wanted) {
        w.position = w.position > 0 ? afterRemoval[static_cast<std::size_t>(w.position)] : ++added;
        entryOrder.push_back(w.position);
    }
    favourites.appendRecords(added - favourites.totalRecordCount(), [](int, Table::Editor &) {});
    favourites.reorderRecords(entryOrder);
    // Without a filter or sort the rows are now the wanted entries in order.
    writeEntries(db, doc, plan.wanted, order);
}

}  // namespace

void rewriteServices(TDM_7zi &db, CFdu &doc, const std::vector<ServicePlacement> &order)
{
    Table &services = db.ServiceTable;
    {
        const TableRebuild rebuild(services);
        // The records stay where they are in memory and only their order
        // changes, so nothing is copied and nothing is allocated per record.
        std::vector<int> places;
        places.reserve(order.size());
        for (const ServicePlacement &place : order)
            places.push_back(place.position);
        services.reorderRecords(places);
        // Without a filter or sort the rows are the new stored order.
        std::size_t next = 0;
        int tvCount = 0;
        int radioCount = 0;
        services.rewriteRows([&](Table::Editor &e) {
            const ServicePlacement &place = order[next++];
            const RecordView now = e.view();
            const int n = now.asInt(SvcF::TypCh) != 0 ? ++tvCount : ++radioCount;
            const auto favIdx = static_cast<std::int32_t>(place.favIdx);
            if (now.asInt(SvcF::N) == n && now.asInt(SvcF::FavIdx) == favIdx && now.asBool(SvcF::IsLock) == place.lock
                && now.asBool(SvcF::IsSkip) == place.skip)
                return false;
            e.setInt(SvcF::N, n);
            e.setInt(SvcF::FavIdx, favIdx);
            e.setBool(SvcF::IsLock, place.lock);
            e.setBool(SvcF::IsSkip, place.skip);
            return true;
        });
    }
    rebuildFavourites(db, doc, order);

}

}  // namespace vantrel
