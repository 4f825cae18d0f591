/*
 * Checks that satellite and LNB blocks load into their tables and are written back unchanged,
 * apart from the limits and cuts of the format. Raw sections are loaded through the fixture into
 * db, then compared as table fields and as the block a save writes; one test starts from appended
 * rows instead. Offsets into a saved block are a 16-byte header, then whole records of 48 bytes
 * for a satellite, 28 for an LNB and 16 for a transponder, then the field.
 */
#include <gtest/gtest.h>

#include "block.h"
#include "fdufixture.h"
#include "sectionrecords.h"

using namespace vantrel;
using namespace fdutest;

namespace
{

using SatelliteSection = FduFixture;

TEST_F(SatelliteSection, CountIsCutTo250AndCodesArePositions)
{
    std::vector<Bytes> recs;
    for (int i = 0; i < 300; ++i)
        recs.push_back(satelliteRecord("S" + std::to_string(i)));
    ASSERT_TRUE(loadBlocks({storedBlock(SatelliteBlockId, recordSection(300, records(recs)))}).loaded());
    // Code counts from 0 and N from 1, so the last satellite kept has Code 249 and N 250. The
    // saved header says 250 as well: the 50 surplus records are dropped, not carried.
    ASSERT_EQ(db.SatelliteTable.totalRecordCount(), 250);
    EXPECT_EQ(db.SatelliteTable.atPosition(250).asInt(SatF::Code), 249);
    EXPECT_EQ(db.SatelliteTable.atPosition(250).asInt(SatF::N), 250);
    EXPECT_EQ(getU16(saveAndGetBlock(SatelliteBlockId), 0), 250u);
}

TEST_F(SatelliteSection, UsalsNamesAndPositionsSurviveALoadAndASave)
{
    const std::string full(32, 'X');
    struct Case
    {
        std::string name;
        std::int16_t usals;
        double value;
        std::uint16_t position;
        std::uint8_t lnb;
    };
    // USALS is stored in tenths, so 131 reads as 13.1, and -32768 is the lowest value a signed
    // 16-bit field holds. The 32-character name fills its field with no room for a terminator, and
    // bytes B0 to B2 must read as C0 to C2 of code page 1251.
    const Case cases[] = {
        {"Astra", 131, 13.1, 7, 2},
        {full, -1, -0.1, 65535, 255},
        {"\xB0\xB1\xB2", -32768, -3276.8, 0, 0},  // receiver Cyrillic
    };
    std::vector<Bytes> recs;
    for (const Case &c : cases)
        recs.push_back(satelliteRecord(c.name, c.usals, c.position, c.lnb));
    const Bytes section = recordSection(3, records(recs));
    ASSERT_TRUE(loadBlocks({storedBlock(SatelliteBlockId, section)}).loaded());

    for (int i = 0; i < 3; ++i) {
        const RecordView sat = db.SatelliteTable.atPosition(i + 1);
        EXPECT_EQ(sat.asFloat(SatF::USALS), cases[i].value) << i;
        EXPECT_EQ(sat.asInt(SatF::Position), cases[i].position) << i;
        EXPECT_EQ(sat.asInt(SatF::Lnb_Index), cases[i].lnb) << i;
    }
    EXPECT_EQ(db.SatelliteTable.atPosition(2).asText(SatF::Name), full);
    EXPECT_EQ(db.SatelliteTable.atPosition(3).asText(SatF::Name), "\xC0\xC1\xC2");
    // Every stored byte comes back, the 5-character name zero-filled.
    EXPECT_EQ(saveAndGetBlock(SatelliteBlockId), section);
}

TEST_F(SatelliteSection, EditedValuesAreCutToTheirFields)
{
    db.SatelliteTable.append();
    // 13.15 is 131.5 tenths and is stored as 131, and -13.15 as -131: the fraction is cut towards
    // zero, neither rounded nor floored. Position keeps its low 16 bits, so 0x12345 becomes
    // 0x2345.
    db.SatelliteTable.setFloat(SatF::USALS, 13.15);
    db.SatelliteTable.setInt(SatF::Position, 0x12345);
    db.SatelliteTable.post();
    db.SatelliteTable.append();
    db.SatelliteTable.setFloat(SatF::USALS, -13.15);
    db.SatelliteTable.post();
    const Bytes block = saveAndGetBlock(SatelliteBlockId);
    EXPECT_EQ(static_cast<std::int16_t>(getU16(block, 16 + 32)), 131);
    EXPECT_EQ(getU16(block, 16 + 34), 0x2345u);
    EXPECT_EQ(block[16 + 36], 255);  // a new satellite has no LNB
    EXPECT_EQ(static_cast<std::int16_t>(getU16(block, 16 + 48 + 32)), -131);
}

TEST_F(SatelliteSection, DeletingASatelliteRenumbersTheRestAndTheirTransponders)
{
    std::vector<Bytes> sats, tps;
    for (int i = 0; i < 4; ++i) {
        sats.push_back(satelliteRecord("Sat" + std::to_string(i)));
        tps.push_back(transponderRecord({.freq = static_cast<std::uint16_t>(10000 + i), .sat = static_cast<std::uint16_t>(i)}));
    }
    ASSERT_TRUE(loadBlocks({storedBlock(SatelliteBlockId, recordSection(4, records(sats))),
                            storedBlock(TransponderBlockId, recordSection(4, records(tps)))})
                    .loaded());
    ASSERT_TRUE(db.SatelliteTable.locate(1));
    db.SatelliteTable.remove();
    db.DeleteTranspondersWhere("SatIdx=1");
    db.TrTable.setFilter("");

    const auto blocks = blocksOf(save());
    // The satellite that moved up keeps Code 2 while its N goes from 3 to 2. The file refers to
    // satellites by position, so the transponder with SatIdx 2 is written with 1.
    EXPECT_EQ(db.SatelliteTable.atPosition(2).asInt(SatF::Code), 2);
    EXPECT_EQ(db.SatelliteTable.atPosition(2).asInt(SatF::N), 2);
    const Bytes &tp = blocks.at(TransponderBlockId);
    ASSERT_EQ(getU16(tp, 0), 3u);
    for (std::uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(getU16(tp, 16 + 16 * k + 8), k) << k;  // satellites 0, 2, 3 now sit at 0, 1, 2
}

using LnbSection = FduFixture;

TEST_F(LnbSection, CountIsCutTo67AndFlagsRoundTrip)
{
    std::vector<Bytes> recs;
    for (int i = 0; i < 70; ++i) {
        Bytes r(28, 0);
        // Bytes that count up from i expose a field read from the wrong offset: Freq of the first
        // record takes bytes 2 and 3, low byte first, giving 2 + 3 * 256 = 770.
        for (std::size_t b = 0; b < 15; ++b)
            r[b] = static_cast<std::uint8_t>(i + b);
        r[13] = 0xFF;
        recs.push_back(r);
    }
    const Bytes all = records(recs);
    ASSERT_TRUE(loadBlocks({storedBlock(LnbBlockId, recordSection(70, all))}).loaded());
    ASSERT_EQ(db.LnbTable.totalRecordCount(), 67);
    const RecordView first = db.LnbTable.atPosition(1);
    EXPECT_TRUE(first.asBool(LnbF::LnbPower));
    EXPECT_TRUE(first.asBool(LnbF::V12));
    EXPECT_TRUE(first.asBool(LnbF::Kh22));
    EXPECT_TRUE(first.asBool(LnbF::Used));
    EXPECT_EQ(first.asInt(LnbF::Positioner), 3);
    EXPECT_EQ(first.asInt(LnbF::ResBit), 3);
    EXPECT_EQ(first.asInt(LnbF::Freq), 2 | (3 << 8));

    db.LnbTable.edit();
    // In byte 13 Positioner fills bits 0 and 1, and V12 is bit 4. 5 is binary 101, of which 01
    // fits, so bit 1 goes off and, with V12 off too, 0xFF becomes 0xED.
    db.LnbTable.setInt(LnbF::Positioner, 5);
    db.LnbTable.setBool(LnbF::V12, false);
    db.LnbTable.post();
    const Bytes block = saveAndGetBlock(LnbBlockId);
    const Bytes expected = recordSection(67, std::span(all).first(67 * 28));
    EXPECT_EQ(block[16 + 13], 0xFF & ~0x02 & ~0x10);  // Positioner 5 keeps its low two bits
    EXPECT_TRUE(std::equal(block.begin() + 16 + 28, block.end(), expected.begin() + 16 + 28));
}

}  // namespace
