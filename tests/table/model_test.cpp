// Random sequences of operations checked against a plain reference model:
// catches view, position and cursor bookkeeping that drifts after long mixes
// of inserts, edits, deletions, moves, filters and sorts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

struct RefRecord
{
    std::int32_t code;
    std::int32_t sat;
    std::int32_t freq;
    std::string name;
};

// The same sort stated twice: as the text given to setSort and as the field indexes compareKey
// understands. Both must name the same fields in the same order.
struct SortChoice
{
    const char *fields;
    std::vector<int> keys;
};

// The vector index plus one is a record's position in the table. The view is worked out from
// scratch on each call, so the model has no rows or cursor of its own that could drift.
class ReferenceModel
{
public:
    std::vector<RefRecord> stored;
    // The test uses no negative Sat or Freq, so -1 cannot be mistaken for a value to match.
    int filterSat = -1;  // -1: no condition
    int filterFreq = -1;
    std::vector<int> sortKeys;
    bool descending = false;

    bool passes(const RefRecord &r) const
    {
        return (filterSat < 0 || r.sat == filterSat) && (filterFreq < 0 || r.freq == filterFreq);
    }

    // Gives -1, 0 or 1. Name is the default case, so a sort on a further field needs a case of its
    // own here.
    static int compareKey(const RefRecord &a, const RefRecord &b, int key)
    {
        switch (key) {
        case Sat:
            return (a.sat > b.sat) - (a.sat < b.sat);
        case Freq:
            return (a.freq > b.freq) - (a.freq < b.freq);
        default:
            return a.name.compare(b.name) < 0 ? -1 : (a.name == b.name ? 0 : 1);
        }
    }

    std::vector<std::int32_t> view() const
    {
        std::vector<RefRecord> rows;
        for (const RefRecord &r : stored) {
            if (passes(r))
                rows.push_back(r);
        }
        // Records equal in all keys stay in stored order, also when descending, because the
        // comparison is turned round rather than the result reversed. With codes 3 and 7 on Freq
        // 100 and code 5 on 200, descending gives 5, 3, 7. Without keys nothing compares as less
        // and the stored order remains.
        std::stable_sort(rows.begin(), rows.end(), [&](const RefRecord &a, const RefRecord &b) {
            for (const int key : sortKeys) {
                if (const int c = compareKey(a, b, key))
                    return descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<std::int32_t> codes;
        for (const RefRecord &r : rows)
            codes.push_back(r.code);
        return codes;
    }

    // The code must be present, since the result of the search is dereferenced unchecked. The
    // reference is valid only until a record is added to or erased from stored.
    RefRecord &byCode(std::int32_t code)
    {
        return *std::find_if(stored.begin(), stored.end(),
                             [&](const RefRecord &r) { return r.code == code; });
    }
};

// Compares the whole table with the model, hidden records included. A failed ASSERT leaves only
// this function, so the caller has to look for a fatal failure itself.
void checkAgainstModel(Table &t, const ReferenceModel &model, int step)
{
    SCOPED_TRACE("step " + std::to_string(step));
    const std::vector<std::int32_t> expected = model.view();
    ASSERT_EQ(viewCodes(t), expected);
    ASSERT_EQ(t.recordCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(t.totalRecordCount(), static_cast<int>(model.stored.size()));
    std::unordered_map<std::int32_t, int> expectedRow;
    for (std::size_t row = 0; row < expected.size(); ++row)
        expectedRow[expected[row]] = static_cast<int>(row);
    for (std::size_t i = 0; i < model.stored.size(); ++i) {
        const RefRecord &r = model.stored[i];
        const RecordView record = t.atPosition(static_cast<int>(i) + 1);
        ASSERT_EQ(record.asInt(Code), r.code);
        ASSERT_EQ(record.asInt(Sat), r.sat);
        ASSERT_EQ(record.asInt(Freq), r.freq);
        ASSERT_EQ(record.asText(Name), r.name);
        // Position to record, record to position and code to record must agree for each stored
        // record; a hidden one must also report row -1.
        ASSERT_EQ(t.positionOf(record), static_cast<int>(i) + 1);
        ASSERT_EQ(t.findByCode(r.code), record);
        const auto it = expectedRow.find(r.code);
        ASSERT_EQ(t.rowOf(record), it == expectedRow.end() ? -1 : it->second);
    }
    if (expected.empty()) {
        ASSERT_TRUE(t.current().isNull());
    } else {
        ASSERT_GE(t.currentRow(), 0);
        ASSERT_EQ(t.row(t.currentRow()), t.current());
        ASSERT_EQ(t.recNo(), t.positionOf(t.current()));
    }
}

// Each step applies one random operation to both the table and the model, then compares them in
// full.
TEST(TableModel, RandomOperationsMatchAReferenceModel)
{
    auto t = makeTrTable();
    ReferenceModel model;
    // Mirrors the table's Code counter. It goes up with each insert of either kind and never back,
    // so the codes of deleted records are not used again.
    std::int32_t nextCode = 0;
    std::mt19937 rng(20240611);
    // The generator's output is fixed by the standard and the remainder is plain arithmetic, so
    // the same seed gives the same draws on every platform. A standard distribution would not
    // promise that.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Long texts sharing their first eight bytes exercise the full text comparison.
    const char *names[] = {"ALPHA", "ALPHABETICAL", "ALPHABETICAX", "BETA", "GAMMA"};
    const struct
    {
        const char *text;
        int sat;
        int freq;
    } filters[] = {{"", -1, -1}, {"Sat=1", 1, -1}, {"Sat=2 and Freq = 100", 2, 100}, {"Freq=0", -1, 0}};
    const SortChoice sorts[]
        = {{"", {}}, {"Freq", {Freq}}, {"Name;Freq", {Name, Freq}}, {"Sat;Name;Freq", {Sat, Name, Freq}}};

    for (int step = 0; step < 3000; ++step) {
        // The limits below are cumulative: 25 of 104 draws append, 13 edit, 24 delete and so on. A
        // branch whose condition fails passes its draw on: with no visible row, an edit or
        // deletion becomes a move, or a filter change if nothing is stored either.
        const int op = pick(104);
        if (op < 25) {
            RefRecord r{nextCode++, pick(4), pick(3) * 100, names[pick(5)]};
            t->append();
            t->setInt(Sat, r.sat);
            t->setInt(Freq, r.freq);
            t->setText(Name, r.name);
            t->post();
            model.stored.push_back(r);
        } else if (op < 38 && !t->isEmpty()) {
            RefRecord &r = model.byCode(t->asInt(Code));
            t->edit();
            if (pick(2) == 0) {
                r.sat = pick(4);
                t->setInt(Sat, r.sat);
            } else {
                r.freq = pick(3) * 100;
                t->setInt(Freq, r.freq);
            }
            t->post();
        } else if (op < 62 && !t->isEmpty()) {
            // Row and code are read before the removal because the cursor moves on afterwards. The
            // record that slides into the same row becomes current, or the last one if the end was
            // removed: row 3 of 4 leads to row 2.
            const int row = t->currentRow();
            const std::int32_t code = t->asInt(Code);
            std::erase_if(model.stored, [&](const RefRecord &r) { return r.code == code; });
            t->remove();
            const std::vector<std::int32_t> view = model.view();
            if (!view.empty()) {
                ASSERT_EQ(t->asInt(Code),
                          view[std::min<std::size_t>(static_cast<std::size_t>(row), view.size() - 1)]);
            }
        } else if (op < 75 && !model.stored.empty()) {
            const int count = static_cast<int>(model.stored.size());
            const int from = pick(count) + 1;
            const int to = pick(count) + 1;
            const std::int32_t currentCode = t->isEmpty() ? -1 : t->asInt(Code);
            const bool moved = t->moveRecord(from, to);
            // Both places are in range here, so a move may be refused only because of a sort or
            // because the two are equal.
            ASSERT_EQ(moved, model.sortKeys.empty() && from != to) << from << "->" << to;
            if (moved) {
                const RefRecord r = model.stored[static_cast<std::size_t>(from - 1)];
                model.stored.erase(model.stored.begin() + from - 1);
                // Inserting at to - 1 after the erase is right in both directions. Moving 2 to 4
                // in A B C D leaves A C D, then gives A C D B.
                model.stored.insert(model.stored.begin() + to - 1, r);
            }
            if (currentCode >= 0) {
                ASSERT_EQ(t->asInt(Code), currentCode);
            }
        } else if (op < 80) {
            const auto &f = filters[pick(4)];
            t->setFilter(f.text);
            model.filterSat = f.sat;
            model.filterFreq = f.freq;
        } else if (op < 84) {
            const SortChoice &s = sorts[pick(4)];
            model.descending = pick(2) == 1;
            model.sortKeys = s.keys;
            t->setSort(s.fields, model.descending);
        } else if (op < 94 && !model.stored.empty()) {
            // Drawn from all stored records, so hidden ones are changed too and may come into
            // view.
            RefRecord &r
                = model.stored[static_cast<std::size_t>(pick(static_cast<int>(model.stored.size())))];
            r.sat = pick(4);
            r.freq = pick(3) * 100;
            t->modifyRecord(t->findByCode(r.code), [&](Table::Editor &e) {
                e.setInt(Sat, r.sat);
                e.setInt(Freq, r.freq);
            });
        } else if (op < 98 && !t->isEmpty()) {
            t->setCurrentRow(pick(t->recordCount()));
        } else if (op < 100) {
            // The model is left alone, so the check below demands that a refresh changes nothing
            // visible.
            t->refresh();
        } else if (op < 102) {
            RefRecord r{nextCode++, pick(4), pick(3) * 100, names[pick(5)]};
            const RecordView posted = t->appendRecord([&](Table::Editor &e) {
                e.setInt(Sat, r.sat);
                e.setInt(Freq, r.freq);
                e.setText(Name, r.name);
            });
            model.stored.push_back(r);
            ASSERT_EQ(posted, t->findByCode(r.code));
        } else {
            // Every visible record on satellite 1 moves to the next frequency.
            for (const std::int32_t code : model.view()) {
                RefRecord &r = model.byCode(code);
                if (r.sat == 1)
                    r.freq = (r.freq + 100) % 300;
            }
            t->modifyRows([](Table::Editor &e) {
                if (e.view().asInt(Sat) != 1)
                    return false;
                e.setInt(Freq, (e.view().asInt(Freq) + 100) % 300);
                return true;
            });
        }
        checkAgainstModel(*t, model, step);
        // Stops at the first difference. Going on with two states that disagree would bury it
        // under later failures and could make byCode search for a code the model lacks.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace
}  // namespace vantrel::test
