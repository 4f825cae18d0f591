/*
 * Applies a channel list to the stored services. The catalogue is read into a vector, and a
 * service's index there identifies it in every later step. Matcher gives each list line at most
 * one service and remembers which are taken, so lines must be fed to it in list order. The matches
 * then set flags and build separate TV and radio orders, which are merged back into one sequence.
 * The tables are rewritten only at the end, and only when something differs and it is not a dry
 * run.
 */
#include "applylist.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "DataModule_7zi.h"
#include "servicecatalog.h"
#include "servicechains.h"
#include "servicerewrite.h"

namespace vantrel
{

namespace
{

// Replaces the first part of the key with 0 before hashing, so that keys equal under TripletEqual,
// which ignores that part, also hash alike.
struct TripletHash
{
    std::size_t operator()(const ServiceKey &k) const noexcept { return ServiceKeyHash()({0, k.onid, k.tsid, k.sid}); }
};
struct TripletEqual
{
    bool operator()(const ServiceKey &a, const ServiceKey &b) const noexcept
    {
        return a.onid == b.onid && a.tsid == b.tsid && a.sid == b.sid;
    }
};

// Any fits both kinds; otherwise the line is for TV exactly when the service is.
bool kindFits(const ServiceInfo &s, ListKind kind)
{
    return kind == ListKind::Any || (kind == ListKind::Tv) == s.tv;
}

// Keeps a reference to the services, so the vector must outlive the matcher and stay unchanged
// while it is in use.
class Matcher
{
public:
    explicit Matcher(const std::vector<ServiceInfo> &services)
        : m_services(services)
        , m_takenBy(services.size(), 0)
        , m_byKey(services.size(), [&](std::size_t i) { return services[i].key; })
    {
    }

    enum class How
    {
        Key
        , KeyWithoutPosition
        , Name
        , Repeated
        , SharedName  // no key fits, and the name is that of several services
        , NotFound
    };
    struct Match
    {
        How how = How::NotFound;
        std::size_t service = 0;
        int earlierLine = 0;  // Repeated: the line that took the service
        int namesakes = 0;  // SharedName: the services with the line's name
    };

    // Goes on to a weaker criterion only after NotFound. Repeated ends the search at once, so a
    // second line with the same key cannot slip through and claim some other service by its name.
    Match match(const ListEntry &entry)
    {
        if (entry.key && entry.key->hasPosition) {
            if (Match m = pick(m_byKey, entry, How::Key); m.how != How::NotFound)
                return m;
        }
        if (entry.key) {
            if (!m_byTriplet)
                m_byTriplet.emplace(m_services.size(), [this](std::size_t i) { return m_services[i].key; });
            if (Match m = pick(*m_byTriplet, entry, How::KeyWithoutPosition); m.how != How::NotFound)
                return m;
        }
        if (!m_byName)
            m_byName.emplace(m_services.size(), [this](std::size_t i) { return std::string_view(nameOf(i)); });
        std::size_t only = NoService;
        int namesakes = 0;
        // Services already taken are counted too: a name borne by two services stays ambiguous
        // even after one of them was matched by key.
        for (std::size_t i = m_byName->first(entry.name); i != NoService; i = m_byName->next(i)) {
            if (kindFits(m_services[i], entry.kind) && ++namesakes == 1)
                only = i;
        }
        if (namesakes > 1)
            return Match{How::SharedName, 0, 0, namesakes};
        return only == NoService ? Match{} : take(only, entry, How::Name);
    }

private:
    // Among services sharing a key: the first free one with the line's
    // name, else the first free one; Repeated when a fitting one exists but
    // earlier lines took them all.
    // The names are compared only where the key leaves a choice.
    template <typename Chains>
    Match pick(const Chains &chains, const ListEntry &entry, How how)
    {
        // The first pass stops at the second free service, since that is enough to know that names
        // must decide. If services "A" and "B" share a key and are both free, a line named "B"
        // takes the second, while a line named "C" falls back to the first.
        std::size_t free = NoService;
        bool choice = false;
        int takenBy = 0;
        for (std::size_t i = chains.first(entry.key->key); i != NoService; i = chains.next(i)) {
            if (!kindFits(m_services[i], entry.kind))
                continue;
            if (m_takenBy[i] != 0) {
                takenBy = takenBy == 0 ? m_takenBy[i] : takenBy;
                continue;
            }
            if (free != NoService) {
                choice = true;
                break;
            }
            free = i;
        }
        if (choice) {
            // Can start at free because the fitting services before it in the chain are all taken.
            for (std::size_t i = free; i != NoService; i = chains.next(i)) {
                if (kindFits(m_services[i], entry.kind) && m_takenBy[i] == 0 && nameOf(i) == entry.name)
                    return take(i, entry, how);
            }
        }
        if (free != NoService)
            return take(free, entry, how);
        if (takenBy != 0)
            return Match{How::Repeated, 0, takenBy};
        return {};
    }

    // The catalogue leaves the names out: a list whose keys match its
    // services one to one never reads one, and the first need reads them
    // all. They are read once and never moved, so the name chains may hold
    // views of them.
    const std::string &nameOf(std::size_t i)
    {
        // Empty means not read yet. A valid index implies at least one service, so the names are
        // loaded only once.
        if (m_names.empty()) {
            m_names.reserve(m_services.size());
            for (const ServiceInfo &s : m_services)
                m_names.push_back(s.record.asText(SvcF::Name));
        }
        return m_names[i];
    }

    // The taken test matters for matches by name, as pick passes only free services. Line numbers
    // must not be 0, which would leave the service marked free.
    Match take(std::size_t i, const ListEntry &entry, How how)
    {
        if (m_takenBy[i] != 0)
            return Match{How::Repeated, i, m_takenBy[i]};
        m_takenBy[i] = entry.line;
        return Match{how, i, 0};
    }

    const std::vector<ServiceInfo> &m_services;
    std::vector<int> m_takenBy;  // list line that took each service; 0 while free
    std::vector<std::string> m_names;  // by service, once one is needed
    ServiceChains<ServiceKey, ServiceKeyHash> m_byKey;
    // Made on first need: a list whose keys all match never needs them.
    std::optional<ServiceChains<ServiceKey, TripletHash, TripletEqual>> m_byTriplet;
    std::optional<ServiceChains<std::string_view>> m_byName;
};

std::string describe(const ListEntry &entry)
{
    // The true tells quoteForMessage that the name is held in Windows-1251; the quoted text comes
    // back as UTF-8.
    std::string text = quoteForMessage(entry.name, true);
    if (entry.key)
        text += " (" + formatKey(entry.key->key, entry.key->hasPosition) + ")";
    return text;
}

}  // namespace

ApplySummary applyChannelList(TDM_7zi &db, CFdu &doc, const ChannelList &list, bool dryRun)
{
    ApplySummary summary;
    summary.messages = list.messages;
    const std::vector<ServiceInfo> services = catalogServices(db, CatalogNames::Left);
    Matcher matcher(services);

    struct Listed
    {
        int number;
        int line;
        std::size_t service;
    };
    std::vector<Listed> listed;
    // Filled from the stored values first, so services without a line, or whose line states no
    // flags, keep their own.
    std::vector<ServicePlacement> placement(services.size());
    for (std::size_t i = 0; i < services.size(); ++i)
        placement[i] = {services[i].record, static_cast<int>(i) + 1, services[i].favIdx, services[i].lock,
                        services[i].skip};

    for (const ListEntry &entry : list.entries) {
        const Matcher::Match m = matcher.match(entry);
        switch (m.how) {
        case Matcher::How::Key: ++summary.byKey; break;
        case Matcher::How::KeyWithoutPosition: ++summary.byKeyWithoutPosition; break;
        case Matcher::How::Name: ++summary.byName; break;
        case Matcher::How::Repeated:
            ++summary.repeated;
            summary.messages.push_back({entry.line, describe(entry) + " names the service of line "
                                                        + std::to_string(m.earlierLine) + " again; line skipped"});
            // Continues the outer loop, so only lines that won a service of their own reach the
            // code after the switch.
            continue;
        case Matcher::How::SharedName:
            ++summary.notFound;
            summary.messages.push_back({entry.line, describe(entry) + " fits " + std::to_string(m.namesakes)
                                                        + " services of the file by name alone; line skipped"});
            continue;
        case Matcher::How::NotFound:
            ++summary.notFound;
            summary.messages.push_back({entry.line, describe(entry) + " is not in the file"});
            continue;
        }
        listed.push_back({entry.number, entry.line, m.service});
        if (entry.hasFlags) {
            ServicePlacement &p = placement[m.service];
            // Only the bits in groupBits are replaced. With favIdx 1101, groupBits 0111 and groups
            // 0010 (binary), bit 1000 is kept and the result is 1010.
            p.favIdx = (p.favIdx & ~entry.groupBits) | (entry.groups & entry.groupBits);
            p.lock = entry.lock;
            p.skip = entry.skip;
        }
    }
    // Relies on the matcher never handing out a service twice; otherwise the subtraction would
    // count too few.
    summary.unmatchedInFile = static_cast<int>(services.size() - listed.size());

    // Each kind: the listed services by the list's N, then the others in
    // their stored order. The places TV and radio services hold in the
    // stored order stay theirs, so an unchanged list changes nothing.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed &a, const Listed &b) { return a.number < b.number; });
    std::vector<bool> isListed(services.size(), false);
    std::vector<std::size_t> tvOrder, radioOrder;
    // Splitting by kind after the sort lets TV and radio use the same numbers. Lines with equal
    // numbers keep their list order.
    for (const Listed &l : listed) {
        isListed[l.service] = true;
        (services[l.service].tv ? tvOrder : radioOrder).push_back(l.service);
    }
    for (std::size_t i = 0; i < services.size(); ++i) {
        if (!isListed[i])
            (services[i].tv ? tvOrder : radioOrder).push_back(i);
    }
    std::vector<ServicePlacement> order;
    order.reserve(services.size());
    std::size_t nextTv = 0;
    std::size_t nextRadio = 0;
    // The stored kind at place i picks the queue to draw from. With TV a, radio r, TV b stored and
    // b listed first, the result is b, r, a. Each service is in exactly one queue, so neither runs
    // out.
    for (std::size_t i = 0; i < services.size(); ++i) {
        const std::size_t from = services[i].tv ? tvOrder[nextTv++] : radioOrder[nextRadio++];
        const ServicePlacement &p = placement[from];
        const ServiceInfo &was = services[i];
        // Once from differs from i the order has changed; otherwise p and was describe the same
        // service, and the flags decide.
        summary.changed = summary.changed || from != i || p.favIdx != was.favIdx || p.lock != was.lock
                          || p.skip != was.skip;
        order.push_back(p);
    }
    if (summary.changed && !dryRun)
        rewriteServices(db, doc, order);
    return summary;
}

std::string formatApplySummary(const ApplySummary &s, const std::string &source)
{
    std::string text = "matched by key: " + std::to_string(s.byKey + s.byKeyWithoutPosition);
    if (s.byKeyWithoutPosition > 0)
        text += " (" + std::to_string(s.byKeyWithoutPosition) + " without the satellite)";
    text += "\nmatched by name: " + std::to_string(s.byName);
    text += "\nunmatched in the file: " + std::to_string(s.unmatchedInFile);
    text += "\nlist lines not found: " + std::to_string(s.notFound);
    if (s.repeated > 0)
        text += "\nlist lines repeating a service: " + std::to_string(s.repeated);
    // After a dry run this tells what would have changed, as the flag is set either way.
    text += s.changed ? "\norder or flags changed\n" : "\nnothing changed\n";
    for (const ListMessage &m : s.messages)
        text += source + ":" + std::to_string(m.line) + ": " + m.text + "\n";
    return text;
}

}  // namespace vantrel
