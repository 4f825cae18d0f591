/*
 * Finds services that are stored more than once and merges the copies into the first one.
 * findDuplicates gathers two sorted lists of candidates from the catalogue, joins matching entries
 * through Sets and turns the joined indices into Codes and numbers. removeDuplicates takes those
 * sets, looks their Codes up again in the database and plans which Code replaces which in one map.
 * Favourite entries and timers are moved by that map before anything is deleted, because the
 * deletion removes whatever still names a copy.
 */
#include "duplicates.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "DataModule_7zi.h"
#include "schema.h"
#include "servicecatalog.h"

namespace vantrel
{

namespace
{

// Sets of catalogue indices, joined as copies are found.
class Sets
{
public:
    explicit Sets(std::size_t size)
        : m_parent(size)
    {
        // Each index starts as its own root, so a service that is never joined stays a set of one.
        std::iota(m_parent.begin(), m_parent.end(), std::size_t{0});
    }

    std::size_t root(std::size_t i)
    {
        while (m_parent[i] != i) {
            // Points the entry at its grandparent on the way up, which keeps later walks short. A
            // parent is never larger than its child, so the walk must end.
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }

    // The smaller index stays the root: a set's root is its first service.
    void join(std::size_t a, std::size_t b)
    {
        a = root(a);
        b = root(b);
        // With roots 2 and 5, entry 5 gets parent 2. Equal roots are already one set and need no
        // change.
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> m_parent;
};

// Services that may be copies sort next to each other: the same kind,
// transponder and service id, or the same kind, key and name (by its hash
// first, the names themselves compared where hashes meet).
struct OnTransponder
{
    std::int32_t tv;
    std::int32_t tpIdx;
    std::int32_t sid;
    std::uint32_t index;
    // Members compare in the order they are declared, so the grouping fields must stay ahead of
    // index. Index comes last and puts equal candidates in catalogue order.
    auto operator<=>(const OnTransponder &) const = default;
};

struct NamedKey
{
    std::int32_t tv;
    std::int32_t position;
    std::int32_t onid;
    std::int32_t tsid;
    std::int32_t sid;
    std::size_t nameHash;
    std::uint32_t index;
    auto operator<=>(const NamedKey &) const = default;
    // Compares everything but index. A true result means equal hashes, not yet equal names.
    bool sameGroup(const NamedKey &o) const
    {
        return std::tie(tv, position, onid, tsid, sid, nameHash)
               == std::tie(o.tv, o.position, o.onid, o.tsid, o.sid, o.nameHash);
    }
};

}  // namespace

// Both searches feed the same Sets, so a service matched by transponder to one copy and by name to
// another ends up in one set with both.
std::vector<DuplicateSet> findDuplicates(const TDM_7zi &db)
{
    const std::vector<ServiceInfo> catalog = catalogServices(db);
    Sets sets(catalog.size());
    std::vector<OnTransponder> onTransponder;
    std::vector<NamedKey> named;
    onTransponder.reserve(catalog.size());
    named.reserve(catalog.size());
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const ServiceInfo &s = catalog[i];
        // Without its transponder a service has no key to be a copy by.
        if (!s.hasTransponder)
            continue;
        const auto index = static_cast<std::uint32_t>(i);
        onTransponder.push_back({s.tv, s.record.asInt(SvcF::TpIdx), s.key.sid, index});
        // A blank name is no name to tell services by (the save writes SVC_<id>).
        if (!s.name.empty())
            named.push_back({s.tv, s.key.position, s.key.onid, s.key.tsid, s.key.sid,
                             std::hash<std::string>()(s.name), index});
    }
    bool any = false;
    std::sort(onTransponder.begin(), onTransponder.end());
    // Comparing neighbours is enough after the sort: copies at 4, 9 and 12 are joined as 4 with 9
    // and 9 with 12, and all get root 4. Starting at 1 also covers an empty list.
    for (std::size_t i = 1; i < onTransponder.size(); ++i) {
        const OnTransponder &a = onTransponder[i - 1];
        const OnTransponder &b = onTransponder[i];
        if (a.tv == b.tv && a.tpIdx == b.tpIdx && a.sid == b.sid) {
            sets.join(a.index, b.index);
            any = true;
        }
    }
    std::sort(named.begin(), named.end());
    // There is no step in the loop header: end is at least run + 1, and the body moves run there.
    for (std::size_t run = 0; run < named.size();) {
        std::size_t end = run + 1;
        while (end < named.size() && named[end].sameGroup(named[run]))
            ++end;
        // Within a run the hashes agree; each service joins the first of
        // the run whose name really is its own.
        for (std::size_t i = run + 1; i < end; ++i) {
            const std::string &name = catalog[named[i].index].name;
            // If a run holds the names A, B, A through a hash collision, the third joins the first
            // and B stays alone. Stopping at the first match is enough, since that one is already
            // joined to any earlier equal name.
            for (std::size_t j = run; j < i; ++j) {
                if (catalog[named[j].index].name == name) {
                    sets.join(named[j].index, named[i].index);
                    any = true;
                    break;
                }
            }
        }
        run = end;
    }
    if (!any)
        return {};

    // The key is the index of a set's first service, so walking the map gives the sets in the
    // order of their first services.
    std::map<std::size_t, DuplicateSet> byFirst;
    std::vector<std::int32_t> firstTransponder(catalog.size(), 0);
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const std::size_t root = sets.root(i);
        // A root is either alone or gets entered below together with its first copy. It is the
        // smallest index of its set, so the copies come after it in ascending order and
        // codes.front() is the root.
        if (root == i)
            continue;
        const ServiceInfo &s = catalog[i];
        auto [set, created] = byFirst.try_emplace(root);
        if (created) {
            const ServiceInfo &first = catalog[root];
            set->second.key = first.key;
            set->second.tv = first.tv;
            set->second.codes.push_back(first.code);
            set->second.numbers.push_back(first.number);
        }
        set->second.codes.push_back(s.code);
        set->second.numbers.push_back(s.number);
        // One copy on another transponder is enough to change the kind of the whole set, and
        // nothing changes it back.
        if (s.record.asInt(SvcF::TpIdx) != catalog[root].record.asInt(SvcF::TpIdx))
            set->second.kind = DuplicateKind::SameNameAndKey;
    }
    std::vector<DuplicateSet> result;
    result.reserve(byFirst.size());
    for (auto &[first, set] : byFirst)
        result.push_back(std::move(set));
    return result;
}

// Works in three stages: choose the copies to delete, move what refers to them, delete. Codes that
// no longer exist are passed over, so the sets may be older than the database.
DedupeSummary removeDuplicates(TDM_7zi &db, const std::vector<DuplicateSet> &sets)
{
    DedupeSummary summary;
    Table &services = db.ServiceTable;
    std::unordered_map<std::int32_t, std::int32_t> keptFor;  // deleted copy -> kept service
    for (const DuplicateSet &set : sets) {
        if (set.codes.size() < 2 || services.findByCode(set.codes.front()).isNull())
            continue;
        bool counted = false;
        for (std::size_t i = 1; i < set.codes.size(); ++i) {
            const std::int32_t copy = set.codes[i];
            // The kept service must never get into the map, or it would be deleted with its
            // copies. A copy named twice keeps its first entry and is not counted again.
            if (copy == set.codes.front() || services.findByCode(copy).isNull()
                || !keptFor.emplace(copy, set.codes.front()).second)
                continue;
            counted = true;
        }
        summary.sets += counted ? 1 : 0;
    }
    if (keptFor.empty())
        return summary;

    // A copy's favourite entries: the kept service takes its place in each
    // group it is not in yet; in the others the entry goes with the copy.
    Table &favourites = db.FavTable;
    // Filled completely before any entry is moved, because the kept service's own entry for a
    // group may be stored after the copy's.
    std::set<std::pair<std::int32_t, std::int32_t>> memberships;  // service Code, group
    for (int p = 1; p <= favourites.totalRecordCount(); ++p) {
        const RecordView entry = favourites.atPosition(p);
        memberships.emplace(entry.asInt(FavF::Service_Code), entry.asInt(FavF::GroupFav_Code));
    }
    for (int p = 1; p <= favourites.totalRecordCount(); ++p) {
        const RecordView entry = favourites.atPosition(p);
        const auto copy = keptFor.find(entry.asInt(FavF::Service_Code));
        if (copy == keptFor.end())
            continue;
        const std::int32_t kept = copy->second;
        const std::int32_t group = entry.asInt(FavF::GroupFav_Code);
        // The emplace both asks and records. If copies 20 and 30 of service 10 are both in group
        // 3, the entry of 20 moves and that of 30 is dropped. A dropped entry still names its copy
        // and goes in the removal further down.
        if (!memberships.emplace(kept, group).second) {
            ++summary.favouritesDropped;
            continue;
        }
        const RecordView keptService = services.findByCode(kept);
        const std::string satName = db.satNameCache(keptService.asInt(SvcF::SatIdx));
        // The entry holds the satellite name as text beside the service Code, so both have to
        // change together.
        favourites.modifyRecord(entry, [kept, &satName](Table::Editor &e) {
            e.setInt(FavF::Service_Code, kept);
            e.setText(FavF::SatName, satName);
        });
        // FavIdx holds one bit per group, group 3 being 0x8, and has to agree with the entries.
        // The range check guards the shift; an entry with another group number is moved without
        // setting a bit. The service is looked up anew for each entry, so bits set for earlier
        // entries are kept.
        if (group >= 0 && group < FavouriteGroupCount) {
            const std::uint32_t mask = static_cast<std::uint32_t>(keptService.asInt(SvcF::FavIdx)) | (1u << group);
            services.modifyRecord(keptService, [mask](Table::Editor &e) {
                e.setInt(SvcF::FavIdx, static_cast<std::int32_t>(mask));
            });
        }
        ++summary.favouritesMoved;
    }

    Table &timers = db.AlarmTable;
    // Unlike favourites, timers are not checked for duplicates: each one naming a copy is moved.
    for (int p = 1; p <= timers.totalRecordCount(); ++p) {
        const RecordView timer = timers.atPosition(p);
        const auto copy = keptFor.find(timer.asInt(AlarmF::SvcIdx));
        if (copy == keptFor.end())
            continue;
        timers.modifyRecord(timer, [kept = copy->second](Table::Editor &e) { e.setInt(AlarmF::SvcIdx, kept); });
        ++summary.timersMoved;
    }

    // The entries still naming a copy, then the copies: the delete's cascade
    // at once, as a mass delete does it.
    favourites.removeRecords(
        [&keptFor](const RecordView &entry) { return keptFor.contains(entry.asInt(FavF::Service_Code)); });
    // The number reported is what the table says it removed.
    summary.removed = services.removeRecords(
        [&keptFor](const RecordView &service) { return keptFor.contains(service.asInt(SvcF::Code)); });
    return summary;
}

std::string describeDuplicateSet(const DuplicateSet &set)
{
    std::string text = set.tv ? "TV " : "Radio ";
    for (std::size_t i = 0; i < set.numbers.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(set.numbers[i]);
    text += ": " + formatKey(set.key, true);
    // A set of the second kind may still contain copies that share a transponder, since one
    // differing copy decides the kind.
    text += set.kind == DuplicateKind::SameTransponder ? " more than once on one transponder"
                                                       : " with the same name on several transponders";
    return text;
}

// The text ends with its own newline, which describeDuplicateSet leaves to the caller.
std::string formatDedupeSummary(const DedupeSummary &summary)
{
    return "Duplicates: " + std::to_string(summary.sets) + " sets, " + std::to_string(summary.removed)
           + " services removed, " + std::to_string(summary.favouritesMoved) + " favourite entries moved to the kept service, "
           + std::to_string(summary.favouritesDropped) + " dropped (already in the group), "
           + std::to_string(summary.timersMoved) + " timers moved\n";
}

}  // namespace vantrel
