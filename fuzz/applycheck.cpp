// apply and diff end to end, as fdutool runs them on files people send.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "applylist.h"
#include "channellist.h"
#include "documentio.h"
#include "exportlist.h"
#include "filediff.h"
#include "fuzzchecks.h"
#include "fuzzfiles.h"
#include "listcheck.h"
#include "listflags.h"
#include "servicecatalog.h"
#include "text1251.h"

namespace vantrelfuzz
{

namespace
{

using vantrel::ApplySummary;
using vantrel::CFdu;
using vantrel::ChannelList;
using vantrel::TDM_7zi;

// One service as apply may leave it: in a place, with groups and flags.
struct Placed
{
    std::int32_t code;
    bool tv;
    std::int32_t sid;
    std::string name;
    std::uint32_t favIdx;
    bool lock, skip;
    friend bool operator==(const Placed &, const Placed &) = default;
};

std::vector<Placed> placesOf(const TDM_7zi &db)
{
    std::vector<Placed> placed;
    for (const vantrel::ServiceInfo &s : vantrel::catalogServices(db))
        placed.push_back({s.code, s.tv, s.key.sid, s.name, s.favIdx, s.lock, s.skip});
    return placed;
}

bool sameSummary(const ApplySummary &a, const ApplySummary &b)
{
    const auto counts = [](const ApplySummary &s) {
        return std::tie(s.byKey, s.byKeyWithoutPosition, s.byName, s.unmatchedInFile, s.notFound, s.repeated, s.changed);
    };
    if (counts(a) != counts(b) || a.messages.size() != b.messages.size())
        return false;
    for (std::size_t i = 0; i < a.messages.size(); ++i) {
        if (a.messages[i].line != b.messages[i].line || a.messages[i].text != b.messages[i].text)
            return false;
    }
    return true;
}

// Every line of the list is matched, not found or a repeat, every service
// of the file is matched or not, and the summary has one message for each
// line not applied after the list's own.
std::string summaryProblem(const ApplySummary &s, const ChannelList &list, std::size_t services)
{
    const auto matched = static_cast<std::size_t>(s.byKey + s.byKeyWithoutPosition + s.byName);
    if (matched + static_cast<std::size_t>(s.notFound + s.repeated) != list.entries.size())
        return "the summary does not account for every line of the list";
    if (matched + static_cast<std::size_t>(s.unmatchedInFile) != services)
        return "the summary does not account for every service of the file";
    if (s.messages.size() != list.messages.size() + static_cast<std::size_t>(s.notFound + s.repeated))
        return "the summary's messages are not one for each line not applied";
    const std::string text = vantrel::formatApplySummary(s, "list");
    if (const std::string bad = unreadable(text, "\n"); !bad.empty())
        return "the summary holds " + bad;
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (lines != 5 + (s.repeated > 0 ? 1 : 0) + s.messages.size())
        return "a message of the summary is not one line";
    return {};
}

// Nothing is deleted, and TV and radio keep the places they held.
std::string placementProblem(const std::vector<Placed> &before, const std::vector<Placed> &after, bool changed)
{
    if (!changed)
        return after == before ? std::string() : "a list that changed nothing changed the tables";
    if (after.size() != before.size())
        return "applying a list changed the number of services";
    std::vector<std::int32_t> codesBefore, codesAfter;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].tv != after[i].tv)
            return "a TV service and a radio service swapped places";
        codesBefore.push_back(before[i].code);
        codesAfter.push_back(after[i].code);
    }
    std::sort(codesBefore.begin(), codesBefore.end());
    std::sort(codesAfter.begin(), codesAfter.end());
    if (codesBefore != codesAfter)
        return "applying a list lost or doubled a service";
    return {};
}

// A database with its document, made once: building the tables of a
// database costs more than loading a small file into them, and the editor
// too opens every file into its one database.
struct Database
{
    TDM_7zi db;
    CFdu doc{db};
};

// The tables as the file holds them (Codes renumbered, groups past the
// sixteenth not kept) match what apply left.
std::string savedProblem(TDM_7zi &db, CFdu &doc)
{
    const ScratchFile out("applied");
    vantrel::SafeSaveOptions options;
    options.backup = false;
    const vantrel::FduSaveOutcome saved = vantrel::SaveFduFileSafely(db, doc, out.path(), options);
    if (!saved.saved())
        return "the applied file did not save: " + (saved.error.empty() ? CFdu::ResultMessage(saved.result) : saved.error);
    static Database reloaded;
    TDM_7zi &again = reloaded.db;
    const vantrel::FduLoadOutcome loaded = vantrel::OpenFduFile(again, reloaded.doc, out.path());
    if (!loaded.loaded())
        return "the applied file did not load: " + loaded.message;
    const auto comparable = [](std::vector<Placed> placed) {
        for (Placed &p : placed) {
            p.code = 0;
            p.favIdx &= vantrel::FavouriteGroupBits;
        }
        return placed;
    };
    if (comparable(placesOf(again)) != comparable(placesOf(db)))
        return "the applied file loaded to other services than apply left";
    return {};
}

// The file's own list, as csv export writes it or as apply takes it from
// the file itself, changes nothing.
std::string ownListProblem(TDM_7zi &db, CFdu &doc)
{
    const std::size_t services = static_cast<std::size_t>(db.ServiceTable.totalRecordCount());
    const std::pair<const char *, ChannelList> lists[] = {
        {"the csv export", vantrel::readChannelList(vantrel::exportServices(db, vantrel::ExportFormat::Csv))}
        , {"the file's own list", vantrel::channelListOf(db)}
    };
    for (const auto &[which, list] : lists) {
        const ApplySummary own = vantrel::applyChannelList(db, doc, list, true);
        if (own.changed || static_cast<std::size_t>(own.byKey) != services || !own.messages.empty())
            return std::string(which) + " of the applied file, applied to it, does not match it one to one"
                   + (own.messages.empty() ? std::string() : ": " + own.messages[0].text);
    }
    return {};
}

// A name as one line of a list holds it: line breaks as spaces.
std::string asListLine(std::string name)
{
    std::replace(name.begin(), name.end(), '\n', ' ');
    std::replace(name.begin(), name.end(), '\r', ' ');
    return name;
}

// A file's csv export read back is the list apply takes from the file
// itself, as far as csv holds it: TV first, then radio, groups 1 to 8.
std::string exportReadBackProblem(const TDM_7zi &db)
{
    // A file without services exports nothing, which reads as the empty list it is.
    if (db.ServiceTable.totalRecordCount() == 0)
        return {};
    const ChannelList exported = vantrel::readChannelList(vantrel::exportServices(db, vantrel::ExportFormat::Csv));
    if (!exported.messages.empty())
        return "the csv export read back with the message " + exported.messages[0].text + " (line "
               + std::to_string(exported.messages[0].line) + ")";
    const ChannelList stored = vantrel::channelListOf(db);
    std::vector<vantrel::ListEntry> own;
    for (const vantrel::ListKind kind : {vantrel::ListKind::Tv, vantrel::ListKind::Radio}) {
        for (const vantrel::ListEntry &e : stored.entries) {
            if (e.kind == kind)
                own.push_back(e);
        }
    }
    if (exported.entries.size() != own.size())
        return "the csv export read back as " + std::to_string(exported.entries.size()) + " entries for "
               + std::to_string(own.size()) + " services";
    for (std::size_t i = 0; i < own.size(); ++i) {
        const vantrel::ListEntry &was = own[i];
        const vantrel::ListEntry &now = exported.entries[i];
        const bool same = now.number == was.number && now.kind == was.kind && now.key && now.key->hasPosition
                          && now.key->key == was.key->key
                          && now.name == vantrel::utf8ToCp1251(vantrel::cp1251ToUtf8(asListLine(was.name)))
                          && now.hasFlags
                          && now.groups == (was.groups & vantrel::ListFlagGroups) && now.lock == was.lock
                          && now.skip == was.skip;
        if (!same)
            return "line " + std::to_string(i + 1) + " of the csv export read back as another service than it names";
    }
    return {};
}

using Counts = std::array<std::array<int, 6>, 3>;  // by DiffRecord, then DiffKind

Counts countsOf(const vantrel::FileDiff &diff)
{
    Counts counts{};
    for (const vantrel::DiffEntry &e : diff)
        ++counts[static_cast<std::size_t>(e.record)][static_cast<std::size_t>(e.kind)];
    return counts;
}

// What b to a says is what a to b says, the other way round.
bool mirrored(const vantrel::FileDiff &ab, const vantrel::FileDiff &ba)
{
    Counts expected = countsOf(ab);
    for (auto &record : expected)
        std::swap(record[static_cast<std::size_t>(vantrel::DiffKind::Added)],
                  record[static_cast<std::size_t>(vantrel::DiffKind::Removed)]);
    return countsOf(ba) == expected;
}

std::string formatProblem(const vantrel::FileDiff &diff)
{
    const std::string text = vantrel::formatDiffText(diff.entries());
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) != diff.size())
        return "the diff text is not one line for each difference";
    if (const std::string bad = unreadable(text, "\n"); !bad.empty())
        return "the diff text holds " + bad;
    try {
        const nlohmann::json j = nlohmann::json::parse(vantrel::formatDiffJson(diff.entries()));
        if (j.at("equal") != diff.empty() || j.at("changes").size() != diff.size())
            return "the diff json does not say what the diff found";
    } catch (const nlohmann::json::exception &e) {
        return std::string("the diff json does not read back: ") + e.what();
    }
    return {};
}

}  // namespace

std::string checkApply(Input input)
{
    // The fixed file is opened into one database, and opened again only
    // once an input has changed the tables: apply writes nothing when it
    // changes nothing (which the checks below hold it to), so the tables
    // are then still the file as it loads.
    static Database fixedFile;
    static bool asLoaded = false;
    TDM_7zi &db = fixedFile.db;
    CFdu &doc = fixedFile.doc;
    if (!asLoaded) {
        const std::string fixed = sourceDir() + "/" + std::string(FixedApplyFile);
        if (const vantrel::FduLoadOutcome loaded = vantrel::OpenFduFile(db, doc, fixed); !loaded.loaded())
            return "the fixed file " + fixed + " did not load: " + loaded.message;
        asLoaded = true;
        // The file's own lists on the file as it loads: the same for every
        // input, so checked once.
        static bool ownListsChecked = false;
        if (!ownListsChecked) {
            ownListsChecked = true;
            if (std::string problem = ownListProblem(db, doc); !problem.empty())
                return problem;
        }
    }

    ChannelList list;
    if (!input.empty() && input[0] == 0) {
        const ScratchFile file("list");
        writeBytes(file.path(), input);
        static Database listFile;
        TDM_7zi &other = listFile.db;
        if (!vantrel::OpenFduFile(other, listFile.doc, file.path()).loaded())
            return {};
        list = vantrel::channelListOf(other);
        if (std::string problem = exportReadBackProblem(other); !problem.empty())
            return problem;
    } else {
        list = vantrel::readChannelList(std::string_view(reinterpret_cast<const char *>(input.data()), input.size()));
    }

    const std::vector<Placed> before = placesOf(db);
    const ApplySummary dry = vantrel::applyChannelList(db, doc, list, true);
    if (placesOf(db) != before)
        return "a dry run changed the tables";
    asLoaded = false;
    const ApplySummary applied = vantrel::applyChannelList(db, doc, list);
    if (!sameSummary(dry, applied))
        return "the dry run's summary differs from the run's";
    if (std::string problem = summaryProblem(applied, list, before.size()); !problem.empty())
        return problem;
    if (std::string problem = placementProblem(before, placesOf(db), applied.changed); !problem.empty())
        return problem;
    // Unchanged tables are the fixed file's, which the fdu targets' seeds
    // already show to save, and whose own lists were checked on its load.
    if (!applied.changed) {
        asLoaded = true;
        return {};
    }
    if (std::string problem = savedProblem(db, doc); !problem.empty())
        return problem;
    return ownListProblem(db, doc);
}

std::string checkDiff(Input input)
{
    const std::string_view bytes(reinterpret_cast<const char *>(input.data()), input.size());
    const std::size_t split = bytes.find(DiffSeparator);
    const std::string_view a = bytes.substr(0, split);
    const std::string_view b = split == std::string_view::npos ? bytes : bytes.substr(split + DiffSeparator.size());

    const ScratchFile fileA("a");
    const ScratchFile fileB("b");
    const auto asInput = [](std::string_view s) { return Input(reinterpret_cast<const std::uint8_t *>(s.data()), s.size()); };
    writeBytes(fileA.path(), asInput(a));
    writeBytes(fileB.path(), asInput(b));
    // Two databases for every input, as the editor opens any file into its
    // one database: building their tables would take a third of the time.
    static TDM_7zi dbA;
    CFdu docA(dbA);
    static TDM_7zi dbB;
    CFdu docB(dbB);
    if (!vantrel::OpenFduFile(dbA, docA, fileA.path()).loaded() || !vantrel::OpenFduFile(dbB, docB, fileB.path()).loaded())
        return {};

    const vantrel::FileDiff ab = vantrel::diffDatabases(dbA, dbB);
    if (split == std::string_view::npos) {
        if (!ab.empty())
            return "two loads of one file differ";
        // One database as both sides, as the comparison allows.
        if (!vantrel::diffDatabases(dbA, dbA).empty())
            return "a file differs from itself";
        return formatProblem(ab);
    }
    if (!mirrored(ab, vantrel::diffDatabases(dbB, dbA)))
        return "the diff of B to A is not the diff of A to B the other way round";
    return formatProblem(ab);
}

}  // namespace vantrelfuzz
