// Load and save through the real section readers and writers and the
// channel database: what reaches the tables, and what comes back out.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "block.h"
#include "fdubuilder.h"
#include "fdulayout.h"
#include "schema.h"

using namespace fdutest;
using vantrel::CFdu;
using vantrel::FduLoadOutcome;
using Status = FduLoadOutcome::Status;

namespace
{

// Builds a 48-byte record with the name at offset 0 and the position at 34. The name must stay
// shorter than 34 bytes, or the position would overwrite part of it.
Bytes satelliteRecord(std::string_view name, std::uint16_t position)
{
    Bytes r(48, 0);
    std::copy(name.begin(), name.end(), r.begin());
    putU16(r, 34, position);
    return r;
}

// satIdx and nameIndex are zero-based places in other blocks: 0 and 0 mean the first satellite
// record and the first network name. The value at offset 2 is fixed because no test here looks at
// it.
Bytes transponderRecord(std::uint16_t freq, std::uint16_t satIdx, std::uint16_t nameIndex)
{
    Bytes r(16, 0);
    putU16(r, 0, freq);
    putU16(r, 2, 27500);
    putU16(r, 8, satIdx);
    putU16(r, 10, nameIndex);
    return r;
}

// The service holds no name of its own, only the index of one at offset 12 and its transponder's
// index at offset 14. Names appear in the table only after these links are resolved.
Bytes serviceRecord(std::uint16_t svcId, std::uint16_t nameIndex, std::uint16_t tpIdx)
{
    Bytes r(40, 0);
    putU16(r, 0, svcId);
    putU16(r, 12, nameIndex);
    putU16(r, 14, tpIdx);
    return r;
}

// Joins records without separators. The count passed to recordSection is independent of this,
// which lets a test claim more records than it supplies.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// NameBlock data: count, offset table, zero-terminated names.
Bytes nameData(const std::vector<std::string> &names)
{
    Bytes d(16 + 4 * names.size(), 0);
    putU16(d, 0, static_cast<std::uint32_t>(names.size()));
    while (d.size() % 4 != 0)
        d.push_back(0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The offset counts from the start of the data and is taken before the name is appended.
        // For "One" and "Two" the table ends at 24, so the offsets are 24 and 28 and the data is
        // 32 bytes long.
        putU32(d, 16 + 4 * i, static_cast<std::uint32_t>(d.size()));
        d.insert(d.end(), names[i].begin(), names[i].end());
        d.push_back(0);
    }
    return d;
}

Bytes fileWith(std::initializer_list<Bytes> blocks, std::size_t minSize = 0)
{
    ContainerBuilder c;
    for (const Bytes &b : blocks)
        c.add(b);
    return fduFile(c.block(), minSize);
}

// A block whose unpacking fails, used to stop a load at a chosen place. The 10 is the unpacked
// length of "never read" and the 1 marks the data as packed, so only the damaged last byte is
// wrong.
Bytes brokenPackedBlock()
{
    Bytes broken = zlibPack(bytesOf("never read"));
    broken.back() ^= 0x01;
    return rawBlock(vantrel::SatelliteBlockId, static_cast<std::uint32_t>(broken.size()), 10, 1, broken);
}

// Keeps the row order, so comparing the result checks the sequence of the records as well as their
// values.
std::vector<std::string> column(const vantrel::Table &table, int field)
{
    std::vector<std::string> values;
    for (int r = 0; r < table.recordCount(); ++r)
        values.push_back(table.row(r).asText(field));
    return values;
}

class DocumentTablesTest : public testing::Test
{
protected:
    std::string put(const std::string &name, const Bytes &bytes)
    {
        const std::string path = dir.file(name);
        writeFile(path, bytes);
        return path;
    }

    // Opens through OpenFduFile, which starts from empty tables, so repeated loads in a test do
    // not add up. Calling doc.Load directly skips that step and is done only where the test needs
    // it or the database is new.
    FduLoadOutcome load(const std::string &path) { return vantrel::OpenFduFile(db, doc, path); }

    TempDir dir;
    vantrel::TDM_7zi db;
    CFdu doc{db};
};

Bytes twoSatellites()
{
    return storedBlock(vantrel::SatelliteBlockId,
                       recordSection(2, concat({satelliteRecord("Astra", 192), satelliteRecord("Hotbird", 130)})));
}

TEST_F(DocumentTablesTest, RejectedRootLeavesNoRecords)
{
    ASSERT_TRUE(doc.Load(put("good.fdu", fileWith({twoSatellites()}))).loaded());
    ASSERT_EQ(db.SatelliteTable.recordCount(), 2);

    // Loaded without the caller's reopening: the rows of the earlier file are
    // still there, and a rejected root must not leave them behind.
    Bytes bad = fileWith({twoSatellites()});
    // Offset 8 of the root header holds the checksum of a stored block. Overwriting it rejects the
    // root before any of its satellites can be read.
    putU32(bad, LeadIn + 8, 0x12345678);
    const FduLoadOutcome out = doc.Load(put("bad.fdu", bad));
    EXPECT_EQ(out.status, Status::RootRejected);
    EXPECT_EQ(db.SatelliteTable.recordCount(), 0);
}

TEST_F(DocumentTablesTest, RootSectionBlockIsReadOnItsOwn)
{
    // The root here is the satellite section itself, with no container around it, and its rows
    // must still reach the table.
    const FduLoadOutcome out = load(put("bare.fdu", fduFile(twoSatellites())));
    ASSERT_EQ(out.status, Status::Loaded) << out.message;
    EXPECT_EQ(column(db.SatelliteTable, vantrel::SatF::Name), (std::vector<std::string>{"Astra", "Hotbird"}));
}

TEST_F(DocumentTablesTest, RefusedSectionBlockAddsNoRows)
{
    // Three records claimed, two present: the reader must not see the block.
    const Bytes claimsThree = storedBlock(
        vantrel::SatelliteBlockId, recordSection(3, concat({satelliteRecord("Bad1", 1), satelliteRecord("Bad2", 2)})));
    const Bytes good = storedBlock(vantrel::SatelliteBlockId, recordSection(1, satelliteRecord("Good", 3)));
    // Refusing one block does not end the load: the outcome is still loaded and the walk goes on
    // to the next block. Neither Bad1 nor Bad2 may appear, although both records are complete.
    ASSERT_TRUE(load(put("mixed.fdu", fileWith({claimsThree, good}))).loaded());
    EXPECT_EQ(column(db.SatelliteTable, vantrel::SatF::Name), std::vector<std::string>{"Good"});
}

TEST_F(DocumentTablesTest, ServiceNamesResolveAtTheEndOfEachContainer)
{
    // The service refers to name 0, which arrives in a separate block, so its name can be filled
    // in only after both have been read.
    const Bytes services = storedBlock(vantrel::TvServiceBlockId, recordSection(1, serviceRecord(1234, 0, 0)));
    const Bytes names = storedBlock(vantrel::ServiceNameBlockId, nameData({"Alpha"}));

    // The nested container ends before the broken block stops the load:
    // its own resolution has given the service its name.
    ContainerBuilder nested;
    nested.add(names);
    FduLoadOutcome out = load(put("nested.fdu", fileWith({services, nested.block(), brokenPackedBlock()})));
    EXPECT_EQ(out.status, Status::Error);
    EXPECT_EQ(out.message, "error");
    ASSERT_EQ(db.ServiceTable.recordCount(), 1);
    EXPECT_EQ(db.ServiceTable.row(0).asText(vantrel::SvcF::Name), "Alpha");

    // The same blocks in the root alone: the root's walk never reaches its
    // end, so nothing was resolved yet.
    out = load(put("flat.fdu", fileWith({services, names, brokenPackedBlock()})));
    EXPECT_EQ(out.status, Status::Error);
    // A count of 1 also shows that the service from the first load was cleared. The row exists but
    // has no resolved name, because the broken block came before the end of the root.
    ASSERT_EQ(db.ServiceTable.recordCount(), 1);
    EXPECT_NE(db.ServiceTable.row(0).asText(vantrel::SvcF::Name), "Alpha");
}

TEST_F(DocumentTablesTest, ErrorInAReaderKeepsEarlierRowsAndDropsTheHalfBuiltOne)
{
    // Makes a 20-byte timer that differs only in its start hour. Hour 20 is valid, while 25 lies
    // outside 0 to 23 and fails during conversion, after the reader has begun the row.
    auto timer = [](std::uint8_t startHour) {
        Bytes r(20, 0);
        r[0] = 30;  // start minute
        r[1] = startHour;
        putU16(r, 2, 60000);  // start date (MJD), nonzero: the slot is in use
        r[4] = 45;
        r[5] = 21;
        return r;
    };
    // The second timer's hour does not convert to a time of day.
    const Bytes timers = storedBlock(vantrel::TimerBlockId, recordSection(2, concat({timer(20), timer(25)})));
    const FduLoadOutcome out = load(put("timers.fdu", fileWith({versionBlock("v"), timers, versionBlock("w")})));
    EXPECT_EQ(out.status, Status::Error);
    EXPECT_FALSE(out.message.empty());
    EXPECT_EQ(out.message.find('\n'), std::string::npos);
    // The second version block is never reached, so "v" stays.
    EXPECT_EQ(doc.VersionText, "v");
    EXPECT_EQ(db.AlarmTable.recordCount(), 1);
    // Back in Browse, the table has no unfinished row pending, which a later append or post could
    // otherwise pick up.
    EXPECT_EQ(db.AlarmTable.state(), vantrel::Table::State::Browse);
}

TEST_F(DocumentTablesTest, SavesAreRepeatableAndReadBack)
{
    const Bytes source = fileWith({
        storedBlock(vantrel::SatelliteBlockId, recordSection(1, satelliteRecord("Astra", 192)))
        , storedBlock(vantrel::TransponderBlockId, recordSection(1, transponderRecord(11778, 0, 0)))
        , storedBlock(vantrel::TvServiceBlockId,
                      recordSection(2, concat({serviceRecord(101, 0, 0), serviceRecord(102, 1, 0)})))
        , storedBlock(vantrel::ServiceNameBlockId, nameData({"One", "Two"}))
        , storedBlock(vantrel::NetworkNameBlockId, nameData({"Net"}))
    }, 20000);
    ASSERT_TRUE(load(put("source.fdu", source)).loaded());

    const std::string first = dir.file("first.fdu");
    const std::string second = dir.file("second.fdu");
    // Filters are cleared and the document is reset before each save, so both saves start from the
    // same state and must give identical bytes.
    db.ClearFilters();
    doc.Reset();
    ASSERT_TRUE(doc.Save(first).saved());
    db.ClearFilters();
    doc.Reset();
    ASSERT_TRUE(doc.Save(second).saved());
    const Bytes image = readFile(first);
    EXPECT_EQ(image, readFile(second));
    EXPECT_EQ(image.size(), 20000U);
    EXPECT_EQ(checkSavedLayout(image, 11).size(), 11U);

    // A separate database makes sure the values checked below come from the file and not from
    // tables the first document filled.
    vantrel::TDM_7zi otherDb;
    CFdu other{otherDb};
    ASSERT_TRUE(other.Load(first).loaded());
    EXPECT_EQ(column(otherDb.SatelliteTable, vantrel::SatF::Name), std::vector<std::string>{"Astra"});
    // Each name travelled as an index into the name block, so the right order here shows that the
    // writer's indexes and name table agree.
    EXPECT_EQ(column(otherDb.ServiceTable, vantrel::SvcF::Name), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(column(otherDb.TrTable, vantrel::TrF::NetName), std::vector<std::string>{"Net"});
}

TEST_F(DocumentTablesTest, SaveOfALargeDatabaseGrowsPastOneMiB)
{
    // Names zlib cannot shrink: the container alone outgrows 1 MiB.
    constexpr int services = 40000;
    // A fixed seed gives the same names on every run. The multiplication wraps at 32 bits, which
    // is well defined for unsigned values.
    std::uint32_t x = 12345;
    vantrel::Table &table = db.ServiceTable;
    for (int i = 0; i < services; ++i) {
        std::string name;
        for (int k = 0; k < 30; ++k) {
            x = x * 1103515245U + 12345U;
            // Maps the upper half of x to codes 33 to 122, '!' to 'z'. A zero byte can never
            // occur, which matters because names end at the first zero. At 30 characters each,
            // 40000 names come to 1200000 bytes.
            name.push_back(static_cast<char>('!' + (x >> 16) % 90));
        }
        // Each row is opened by append, filled, and stored by post; the fields must be set between
        // the two.
        table.append();
        table.setInt(vantrel::SvcF::SvcId, i);
        table.setInt(vantrel::SvcF::TypCh, 1);
        table.setText(vantrel::SvcF::Name, name);
        table.post();
    }
    const std::string target = dir.file("large.fdu");
    db.ClearFilters();
    doc.Reset();
    ASSERT_TRUE(doc.Save(target).saved());
    const Bytes image = readFile(target);
    EXPECT_GT(image.size(), 1024U * 1024U);
    // No file was loaded, so there is no earlier length to keep and the file must end with the
    // root block.
    EXPECT_EQ(image.size(), LeadIn + HeaderSize + getU32(image, LeadIn + 4));
    EXPECT_EQ(checkSavedLayout(image, 11).size(), 11U);

    vantrel::TDM_7zi otherDb;
    CFdu other{otherDb};
    ASSERT_TRUE(other.Load(target).loaded());
    // Reading the file back proves that sizes above 1 MiB work on the load side too, with no
    // service lost.
    EXPECT_EQ(otherDb.ServiceTable.recordCount(), services);
}

}  // namespace
