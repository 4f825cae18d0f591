// Views that name no posted record of the table: null views, rows that are
// gone, record images handed out by notifications, other tables' records.
// A grid reads through whatever view it kept, so each of these must be
// refused with TableError, never read through or written to.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tablefixture.h"

namespace vantrel::test
{
namespace
{

using Read = std::function<void(const RecordView &)>;

// Every accessor, each on a field of its own type so that no conversion can
// be what throws.
const std::vector<std::pair<const char *, Read>> &readers()
{
    static const std::vector<std::pair<const char *, Read>> all = {
        {"asInt", [](const RecordView &r) { r.asInt(Freq); }},
        {"asInt of Code", [](const RecordView &r) { r.asInt(Code); }},
        {"asFloat", [](const RecordView &r) { r.asFloat(Usals); }},
        {"asBool", [](const RecordView &r) { r.asBool(Used); }},
        {"asText", [](const RecordView &r) { r.asText(Name); }},
        {"value", [](const RecordView &r) { r.value(Freq); }},
    };
    return all;
}

TEST(RecordViewNull, EveryReadThrowsTableError)
{
    auto t = makeTrTable();
    for (const char *name : {"a", "b", "c"})
        addTr(*t, name, 100, 1);
    auto empty = makeTrTable();

    ASSERT_TRUE(t->row(3).isNull());
    ASSERT_TRUE(t->row(-1).isNull());
    const std::pair<const char *, RecordView> views[] = {
        {"default", RecordView()},
        {"findByCode of a missing Code", t->findByCode(99)},
        {"row past the end", t->row(5)},
        {"row just past the end", t->row(3)},
        {"negative row", t->row(-1)},
        {"position 0", t->atPosition(0)},
        {"position past the end", t->atPosition(4)},
        {"current of an empty table", empty->current()},
        {"table without data", RecordView(t.get(), nullptr)},
    };
    for (const auto &[viewName, view] : views) {
        EXPECT_TRUE(view.isNull()) << viewName;
        for (const auto &[readName, read] : readers())
            EXPECT_THROW(read(view), TableError) << readName << " on " << viewName;
    }
}

TEST(RecordViewNull, RowsThatAreGoneReadAsNull)
{
    // What a grid holding on to its old row count meets after a delete.
    auto t = makeTrTable();
    for (const char *name : {"a", "b", "c"})
        addTr(*t, name);
    t->last();
    t->remove();
    EXPECT_EQ(t->row(1).asText(Name), "b");
    EXPECT_THROW(t->row(2).asInt(Freq), TableError);
    EXPECT_THROW(t->row(2).asBool(Used), TableError);

    t->close();
    EXPECT_THROW(t->row(0).asFloat(Usals), TableError);
    EXPECT_THROW(t->asInt(Freq), TableError);
}

// Records 0..199; the first one deleted, its image kept from the notification.
class NotPosted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 200; ++i)
            addTr(*t, "r" + std::to_string(i), i, 1);
        t->addObserver(&recorder);
        t->first();
        t->remove();
        const auto removed = recorder.done(TableChange::Kind::Removed);
        ASSERT_EQ(removed.size(), 1u);
        before = removed[0].before;
        ASSERT_EQ(RecordView(t.get(), before.data()).asInt(Code), 0);
    }

    // The view claims to be of t, whatever it points at.
    void expectNotPosted(const RecordView &view, const std::string &what)
    {
        EXPECT_EQ(t->positionOf(view), 0) << what;
        EXPECT_EQ(t->rowOf(view), -1) << what;
        EXPECT_THROW(t->modifyRecord(view, [](Table::Editor &e) { e.setText(Name, "renamed"); }), TableError)
            << what;
    }

    void expectUntouched()
    {
        ASSERT_EQ(t->totalRecordCount(), 199);
        for (int pos = 1; pos <= t->totalRecordCount(); ++pos) {
            const RecordView r = t->atPosition(pos);
            ASSERT_EQ(r.asText(Name), "r" + std::to_string(r.asInt(Code))) << "position " << pos;
        }
    }

    std::unique_ptr<Table> t = makeTrTable();
    NotificationLog recorder;
    std::vector<std::byte> before;
};

TEST_F(NotPosted, ImagesOfNotificationsAndCopies)
{
    expectNotPosted(RecordView(t.get(), before.data()), "image of a removed record");

    t->setCurrentRow(47);
    t->edit();
    t->setInt(Freq, 1000);
    t->post();
    const auto updated = recorder.done(TableChange::Kind::Updated);
    ASSERT_EQ(updated.size(), 1u);
    expectNotPosted(RecordView(t.get(), updated[0].before.data()), "image of an updated record");
    t->edit();
    t->setInt(Freq, 47);
    t->post();

    const RecordView posted = t->row(10);
    const std::vector<std::byte> copy(posted.data(), posted.data() + t->recordSize());
    expectNotPosted(RecordView(t.get(), copy.data()), "copy of a posted record");
    expectUntouched();
}

TEST_F(NotPosted, PendingBufferRecordsOfOtherTablesAndInnerAddresses)
{
    auto other = makeTrTable();
    for (int i = 0; i < 5; ++i)
        addTr(*other, "x", 0, 1);
    expectNotPosted(RecordView(t.get(), other->row(2).data()), "record of another table");
    expectNotPosted(other->row(2), "view of another table");
    expectNotPosted(RecordView(t.get(), t->row(3).data() + 4), "address inside a record");

    const RecordView deleted = t->row(5);
    t->setCurrentRow(5);
    t->remove();
    expectNotPosted(deleted, "deleted record");

    t->setCurrentRow(7);
    t->edit();
    expectNotPosted(t->current(), "pending edit");
    t->cancel();
    t->append();
    expectNotPosted(t->current(), "pending insert");
    t->cancel();

    // The real ones still pass.
    const RecordView real = t->row(100);
    EXPECT_EQ(t->positionOf(real), 101);
    EXPECT_EQ(t->rowOf(real), 100);
    t->modifyRecord(real, [](Table::Editor &e) { e.setInt(Freq, -1); });
    EXPECT_EQ(t->row(100).asInt(Freq), -1);
}

}  // namespace
}  // namespace vantrel::test
