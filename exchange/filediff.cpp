/*
 * Compares two databases and turns the differences into text or JSON. diffDatabases reads both
 * into lists of keyed records, pairs satellites, transponders and services by key and adds an
 * entry to a FileDiff for what has no partner; paired services are also compared in name, order,
 * groups and flags. The texts of an entry are copied into memory the FileDiff owns, because the
 * lists they come from go away when diffDatabases returns. The formatters only read finished
 * entries, so those must be used while their FileDiff is alive.
 */
#include "filediff.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <future>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "DataModule_7zi.h"
#include "servicecatalog.h"
#include "servicechains.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

std::string flagsText(bool lock, bool skip)
{
    return std::string(lock ? "L" : "") + (skip ? "S" : "");
}

// Records of one table by a text key, sorted by key, those sharing a key
// in stored order. The name is read, and made UTF-8, only for a record the
// comparison reports.
struct KeyedRecord
{
    std::string key;
    RecordView record;
    int nameField;
};
using Keyed = std::vector<KeyedRecord>;

void addKeyed(FileDiff &out, DiffRecord record, DiffKind kind, const KeyedRecord &r)
{
    DiffEntry e;
    e.record = record;
    e.kind = kind;
    e.key = out.keep(r.key);
    e.name = out.keepAsUtf8(r.record.asText(r.nameField));
    e.code = r.record.asInt(0);
    out.add(e);
}

void sortByKey(Keyed &records)
{
    // Stable, as records with equal keys are later paired in the order they stand in.
    std::stable_sort(records.begin(), records.end(),
                     [](const KeyedRecord &x, const KeyedRecord &y) { return x.key < y.key; });
}

void diffKeyed(const Keyed &a, const Keyed &b, DiffRecord record, FileDiff &out)
{
    // Paired key by key, as many as both sides have; the rest were removed
    // (all of them first) or added.
    std::vector<const KeyedRecord *> added;
    // Merges two lists that must both be sorted by key. Keys x, x, y against x, y, z: the first x
    // pairs, the second is less than y and is removed, y pairs, and z is added. A pair yields no
    // entry, even if the names differ.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].key < b[j].key)) {
            addKeyed(out, record, DiffKind::Removed, a[i]);
            ++i;
        } else if (i == a.size() || b[j].key < a[i].key) {
            added.push_back(&b[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    for (const KeyedRecord *r : added)
        addKeyed(out, record, DiffKind::Added, *r);
}

Keyed satellitesOf(const TDM_7zi &db)
{
    Keyed keyed;
    const Table &t = db.SatelliteTable;
    keyed.reserve(static_cast<std::size_t>(t.totalRecordCount()));
    for (int p = 1; p <= t.totalRecordCount(); ++p) {
        const RecordView r = t.atPosition(p);
        keyed.push_back({formatPosition(positionTenths(r.asFloat(SatF::USALS))), r, SatF::Name});
    }
    sortByKey(keyed);
    return keyed;
}

void appendNumber(std::string &out, std::int32_t value)
{
    // Enough for the longest value, -2147483648 with 11 characters, so the result of to_chars
    // needs no test for failure.
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// "13.0E 11766 H 27500 1-1019": position, frequency, polarisation, symbol
// rate and ids; "?" for the position of a satellite that is missing.
Keyed transpondersOf(const TDM_7zi &db)
{
    std::unordered_map<std::int32_t, std::int32_t> position;
    const Table &sats = db.SatelliteTable;
    for (int p = 1; p <= sats.totalRecordCount(); ++p) {
        const RecordView r = sats.atPosition(p);
        position.emplace(r.asInt(SatF::Code), positionTenths(r.asFloat(SatF::USALS)));
    }
    Keyed keyed;
    const Table &t = db.TrTable;
    keyed.reserve(static_cast<std::size_t>(t.totalRecordCount()));
    for (int p = 1; p <= t.totalRecordCount(); ++p) {
        const RecordView r = t.atPosition(p);
        const auto sat = position.find(r.asInt(TrF::SatIdx));
        // Each part of the key identifies the transponder: a change to the symbol rate alone, for
        // example, makes a different key and shows as one removed and one added. Keys sort as
        // text, so 9 comes after 10.
        std::string key;
        key.reserve(48);
        key += sat == position.end() ? std::string("?") : formatPosition(sat->second);
        key += ' ';
        appendNumber(key, r.asInt(TrF::Freq));
        key += r.asInt(TrF::Polar) != 0 ? " H " : " V ";
        appendNumber(key, r.asInt(TrF::Sr));
        key += ' ';
        appendNumber(key, r.asInt(TrF::OrgNetId));
        key += '-';
        appendNumber(key, r.asInt(TrF::TsId));
        keyed.push_back({std::move(key), r, TrF::NetName});
    }
    sortByKey(keyed);
    return keyed;
}

// Indices (into `values`) of one longest strictly increasing subsequence.
std::vector<bool> longestIncreasing(const std::vector<int> &values)
{
    // Returns one flag per value, true for those in the subsequence. tailValue[k] is the smallest
    // value that ends an increasing run of k + 1 values so far, tailIndex[k] its index, and
    // previous links each value to the one before it in its run. For 4, 1, 2, 3 the tails go 4,
    // then 1, then 1 2, then 1 2 3, and the flags are false, true, true, true.
    std::vector<int> tailValue;
    std::vector<std::size_t> tailIndex;
    std::vector<std::ptrdiff_t> previous(values.size(), -1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // lower_bound finds the first tail not less than the value, so an equal value replaces a
        // tail instead of extending the run.
        const auto at = static_cast<std::size_t>(
            std::lower_bound(tailValue.begin(), tailValue.end(), values[i]) - tailValue.begin());
        if (at > 0)
            previous[i] = static_cast<std::ptrdiff_t>(tailIndex[at - 1]);
        if (at == tailValue.size()) {
            tailValue.push_back(values[i]);
            tailIndex.push_back(i);
        } else {
            tailValue[at] = values[i];
            tailIndex[at] = i;
        }
    }
    std::vector<bool> kept(values.size(), false);
    // Follows the links back from the end of the longest run; -1 marks its start, and with no
    // values the loop does not run.
    for (auto i = tailIndex.empty() ? std::ptrdiff_t{-1} : static_cast<std::ptrdiff_t>(tailIndex.back()); i >= 0;
         i = previous[static_cast<std::size_t>(i)])
        kept[static_cast<std::size_t>(i)] = true;
    return kept;
}

// Fills what all kinds of service entry share; the caller sets the numbers. The view of the
// temporary KeyText is valid only until the end of its statement, by which time keep has copied
// it.
DiffEntry serviceEntry(FileDiff &out, DiffKind kind, const ServiceInfo &s)
{
    DiffEntry e;
    e.record = DiffRecord::Service;
    e.kind = kind;
    e.key = out.keep(KeyText(s.key, true).view());
    e.name = out.keepAsUtf8(s.name);
    e.code = s.code;
    e.tv = s.tv;
    return e;
}

void diffServices(const std::vector<ServiceInfo> &as, const std::vector<ServiceInfo> &bs, FileDiff &out)
{
    const ServiceChains<ServiceKey, ServiceKeyHash> bByKey(bs.size(), [&](std::size_t j) { return bs[j].key; });
    std::vector<bool> bTaken(bs.size(), false);
    std::vector<std::ptrdiff_t> partner(as.size(), -1);
    // Same name first, so services sharing a key pair up by name; then the rest.
    for (const bool sameName : {true, false}) {
        // Takes the first free service of B with the same key and kind. Without the pass by name,
        // a key shared by One and Two in A and by Two and One in B would pair them crosswise and
        // report two renames. A service that changed from TV to radio finds no partner here and
        // shows as removed and added.
        for (std::size_t i = 0; i < as.size(); ++i) {
            if (partner[i] >= 0)
                continue;
            for (std::size_t j = bByKey.first(as[i].key); j != NoService; j = bByKey.next(j)) {
                if (!bTaken[j] && bs[j].tv == as[i].tv && (!sameName || bs[j].name == as[i].name)) {
                    bTaken[j] = true;
                    partner[i] = static_cast<std::ptrdiff_t>(j);
                    break;
                }
            }
        }
    }
    for (std::size_t i = 0; i < as.size(); ++i) {
        if (partner[i] < 0) {
            DiffEntry e = serviceEntry(out, DiffKind::Removed, as[i]);
            e.oldNumber = as[i].number;
            out.add(e);
        }
    }
    for (std::size_t j = 0; j < bs.size(); ++j) {
        if (!bTaken[j]) {
            DiffEntry e = serviceEntry(out, DiffKind::Added, bs[j]);
            e.newNumber = bs[j].number;
            out.add(e);
        }
    }
    for (const bool tv : {true, false}) {
        std::vector<std::size_t> pairs;  // A indices of paired services of this kind, in A's order
        std::vector<int> newNumbers;
        for (std::size_t i = 0; i < as.size(); ++i) {
            if (partner[i] >= 0 && as[i].tv == tv) {
                pairs.push_back(i);
                newNumbers.push_back(bs[static_cast<std::size_t>(partner[i])].number);
            }
        }
        // B's numbers, listed in A's order, rise wherever the order was kept. Only services
        // outside the longest rising run count as moved: if the first of four went to the end, the
        // numbers are 4, 1, 2, 3 and one service is reported, not all four whose number changed.
        const std::vector<bool> inOrder = longestIncreasing(newNumbers);
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const ServiceInfo &old = as[pairs[k]];
            const ServiceInfo &now = bs[static_cast<std::size_t>(partner[pairs[k]])];
            const bool renamed = old.name != now.name;
            const bool moved = !inOrder[k];
            const bool regrouped = (old.favIdx & FavouriteGroupBits) != (now.favIdx & FavouriteGroupBits);
            const bool reflagged = old.lock != now.lock || old.skip != now.skip;
            if (!renamed && !moved && !regrouped && !reflagged)
                continue;
            // One entry per kind of change, in this order, all naming the
            // same kept key and name.
            DiffEntry base = serviceEntry(out, DiffKind::Moved, now);
            base.oldNumber = old.number;
            base.newNumber = now.number;
            // Adds a copy of base and returns the stored entry for its own fields. Each reference
            // is used before the next add, which may move the entries if the list has to grow.
            const auto emit = [&](DiffKind kind) -> DiffEntry & {
                DiffEntry &e = out.add(base);
                e.kind = kind;
                return e;
            };
            if (renamed)
                emit(DiffKind::Renamed).oldName = out.keepAsUtf8(old.name);
            if (moved)
                emit(DiffKind::Moved);
            if (regrouped) {
                DiffEntry &e = emit(DiffKind::GroupsChanged);
                e.oldGroups = old.favIdx & FavouriteGroupBits;
                e.newGroups = now.favIdx & FavouriteGroupBits;
            }
            if (reflagged) {
                DiffEntry &e = emit(DiffKind::FlagsChanged);
                e.oldLock = old.lock;
                e.oldSkip = old.skip;
                e.newLock = now.lock;
                e.newSkip = now.skip;
            }
        }
    }
}

// What the comparison reads of one database.
struct Side
{
    Keyed satellites;
    Keyed transponders;
    std::vector<ServiceInfo> services;
};

Side readSide(const TDM_7zi &db)
{
    return {satellitesOf(db), transpondersOf(db), catalogServices(db)};
}

const char *recordName(DiffRecord r)
{
    switch (r) {
    case DiffRecord::Satellite: return "satellite";
    case DiffRecord::Transponder: return "transponder";
    case DiffRecord::Service: return "service";
    }
    return "";
}

const char *kindName(DiffKind k)
{
    switch (k) {
    case DiffKind::Added: return "added";
    case DiffKind::Removed: return "removed";
    case DiffKind::Renamed: return "renamed";
    case DiffKind::Moved: return "moved";
    case DiffKind::GroupsChanged: return "groups";
    case DiffKind::FlagsChanged: return "flags";
    }
    return "";
}

// Favourite groups counted from 1, as the csv flags count them.
std::string groupsText(std::uint32_t groups)
{
    // The mask 0b101 gives 1,3 here, while groupList below counts from 0 and gives 0 and 2.
    std::string text;
    for (int g = 0; g < FavouriteGroupCount; ++g) {
        if (groups & (1u << g))
            text += (text.empty() ? "" : ",") + std::to_string(g + 1);
    }
    return text.empty() ? "none" : text;
}

std::vector<int> groupList(std::uint32_t groups)
{
    std::vector<int> list;
    for (int g = 0; g < FavouriteGroupCount; ++g) {
        if (groups & (1u << g))
            list.push_back(g);
    }
    return list;
}

}  // namespace

std::string_view FileDiff::keep(std::string_view text)
{
    // The copy is what the entries refer to; the caller's text may go away afterwards. Empty text
    // gets a null pointer with length 0.
    char *at = room(text.size());
    std::copy(text.begin(), text.end(), at);
    return {at, text.size()};
}

std::string_view FileDiff::keepAsUtf8(std::string_view cp1251)
{
    const std::size_t size = utf8LengthOf1251(cp1251);
    char *at = room(size);
    write1251AsUtf8(cp1251, at);
    return {at, size};
}

char *FileDiff::room(std::size_t size)
{
    if (size == 0)
        return nullptr;
    // Made on first use, so a comparison without differences takes no memory for texts. The
    // resource hands out new blocks as it grows and never moves old ones, so views given out
    // earlier stay valid. Alignment 1 packs the characters without gaps.
    if (!m_texts)
        m_texts = std::make_unique<std::pmr::monotonic_buffer_resource>();
    return static_cast<char *>(m_texts->allocate(size, 1));
}

FileDiff diffDatabases(const TDM_7zi &a, const TDM_7zi &b)
{
    FileDiff out;
    // Every service may move or change; growing the list as it fills would
    // copy it over and over.
    out.reserve(2 * static_cast<std::size_t>(a.ServiceTable.totalRecordCount() + b.ServiceTable.totalRecordCount()));
    // Reading is most of the work: the two sides are read at once, one on
    // another thread. Only const reads, so one database may be both sides.
    std::future<Side> readingA = std::async(std::launch::async, readSide, std::cref(a));
    // If this read throws, the destructor of the future from std::async still waits for the other
    // thread, so that thread does not outlive its reference to a.
    const Side bSide = readSide(b);
    const Side aSide = readingA.get();
    diffKeyed(aSide.satellites, bSide.satellites, DiffRecord::Satellite, out);
    diffKeyed(aSide.transponders, bSide.transponders, DiffRecord::Transponder, out);
    diffServices(aSide.services, bSide.services, out);
    return out;
}

namespace
{

// A name from a file as the text shows it: its control characters (C0,
// DEL, C1), which would break the one line of its difference or be obeyed
// by a terminal, as '?'.
void appendShown(std::string &text, std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Works on bytes: those of a multi-byte character are 0x80 or higher, so the test for C0
        // and DEL cannot hit one. C1 takes two bytes in UTF-8, C2 80 to C2 9F, which the mask 0xE0
        // picks out; both become one '?'. C2 A0, the no-break space, passes.
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            text += '?';
        } else if (byte == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80) {
            text += '?';
            ++i;
        } else {
            text += utf8[i];
        }
    }
}

}  // namespace

std::string formatDiffText(std::span<const DiffEntry> diff)
{
    std::string text;
    for (const DiffEntry &e : diff) {
        text += std::string(recordName(e.record)) + " " + kindName(e.kind) + ": ";
        if (e.record == DiffRecord::Service) {
            text += e.tv ? "TV " : "radio ";
            // A removed service has only its number in A; the others are shown by their number in
            // B, as in: service moved: TV 5 KEY "Name" N 2 -> 5.
            text += std::to_string(e.kind == DiffKind::Removed ? e.oldNumber : e.newNumber) + " ";
        }
        text += e.key;
        text += " \"";
        appendShown(text, e.name);
        text += '"';
        switch (e.kind) {
        case DiffKind::Renamed:
            text += " was \"";
            appendShown(text, e.oldName);
            text += '"';
            break;
        case DiffKind::Moved: text += " N " + std::to_string(e.oldNumber) + " -> " + std::to_string(e.newNumber); break;
        case DiffKind::GroupsChanged: text += " groups " + groupsText(e.oldGroups) + " -> " + groupsText(e.newGroups); break;
        case DiffKind::FlagsChanged:
            text += " flags \"" + flagsText(e.oldLock, e.oldSkip) + "\" -> \"" + flagsText(e.newLock, e.newSkip) + "\"";
            break;
        default: break;
        }
        text += '\n';
    }
    return text;
}

std::string formatDiffJson(std::span<const DiffEntry> diff)
{
    nlohmann::ordered_json changes = nlohmann::ordered_json::array();
    for (const DiffEntry &e : diff) {
        nlohmann::ordered_json j;
        j["record"] = recordName(e.record);
        j["change"] = kindName(e.kind);
        j["key"] = e.key;
        j["name"] = e.name;
        if (e.record == DiffRecord::Service) {
            j["kind"] = e.tv ? "tv" : "radio";
            if (e.oldNumber > 0)
                j["oldN"] = e.oldNumber;
            if (e.newNumber > 0)
                j["newN"] = e.newNumber;
        }
        if (e.kind == DiffKind::Renamed)
            j["oldName"] = e.oldName;
        if (e.kind == DiffKind::GroupsChanged) {
            j["oldGroups"] = groupList(e.oldGroups);
            j["newGroups"] = groupList(e.newGroups);
        }
        if (e.kind == DiffKind::FlagsChanged) {
            j["oldFlags"] = flagsText(e.oldLock, e.oldSkip);
            j["newFlags"] = flagsText(e.newLock, e.newSkip);
        }
        changes.push_back(std::move(j));
    }
    nlohmann::ordered_json doc;
    doc["equal"] = diff.empty();
    doc["changes"] = std::move(changes);
    // dump throws on text that is not valid UTF-8, so names must have been converted before they
    // get here. It escapes control characters itself, so appendShown is not needed.
    return doc.dump(2) + "\n";
}

}  // namespace vantrel
