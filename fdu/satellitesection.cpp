// SatelliteBlock (0xFD030200) and LnbBlock (0xFD030400).
#include <algorithm>
#include <cmath>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "bytecursor.h"
#include "receivertext.h"
#include "sectionutil.h"
#include "sections.h"
#include "workarea.h"

namespace vantrel
{

namespace
{

// Bytes 0 to 31 hold the name, 32 and 33 USALS, 34 and 35 the position, and 36 the LNB index. The
// reader and the writer must agree on these offsets; neither touches bytes 37 to 47.
constexpr std::size_t SatelliteRecordSize = 48;
// Bytes 0 to 14 are in use, byte 13 being shared by six flags and small numbers; bytes 15 to 27
// are neither read nor written here.
constexpr std::size_t LnbRecordSize = 28;
constexpr std::size_t SatelliteNameBytes = 32;

// USALS is stored in tenths. The product is truncated toward zero, which
// gives every stored value back (131 reads as 13.1 and 13.1 × 10 truncates to 131).
std::uint32_t usalsTenths(double usals)
{
    const double tenths = std::trunc(usals * 10.0);
    // NaN and infinity pass through trunc, and converting them to an integer is undefined, so they
    // are stored as 0.
    if (!std::isfinite(tenths))
        return 0;
    const double clamped = std::clamp(tenths, -2147483648.0, 2147483647.0);
    // The step through a signed integer is needed because converting a negative double straight to
    // unsigned is undefined. For -13.1 the tenths are -131, which becomes 0xFFFFFF7D; its low 16
    // bits, 0xFF7D, are -131 again as a signed 16-bit number.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
}

}  // namespace

bool ReadSatelliteBlock(CFdu &doc, const Block &block)
{
    Table &sats = doc.db().SatelliteTable;
    ByteReader in(block.data);
    // A count above SatellitesRead is cut to it, so the block's own number cannot make the table
    // grow further.
    const std::uint32_t n = std::min<std::uint32_t>(in.u16(0), SatellitesRead);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = RecordsOffset + SatelliteRecordSize * i;
        sats.appendRecord([&](Table::Editor &e) {
            // Code is not stored in the file: it is the record's zero-based place in the block.
            e.setInt(SatF::Code, static_cast<std::int32_t>(i));
            e.setText(SatF::Name, DecodeReceiverText(in.slice(at, SatelliteNameBytes), SatelliteNameBytes));
            e.setInt(SatF::Lnb_Index, in.u8(at + 36));
            e.setFloat(SatF::USALS, in.s16(at + 32) / 10.0);
            e.setInt(SatF::Position, in.u16(at + 34));
        });
    }
    sats.first();
    return true;
}

void WriteSatelliteBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    Table &sats = doc.db().SatelliteTable;
    // The order of the view decides each satellite's place in the block, so a sort in force
    // changes the places.
    const std::vector<RecordView> rows = viewRows(sats);
    ByteWriter out = beginRecordSection(area, blockOffset, SatelliteBlockId, SatelliteRecordSize, rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RecordView sat = rows[k];
        // Links hold a satellite's Code while the file knows only places, so the new place is
        // noted per Code: if a sort puts Code 5 first, the map holds 0 for 5.
        doc.SatelliteIndexMap[sat.asInt(SatF::Code)] = static_cast<std::int32_t>(k);
        // Writing also changes the table: N is renumbered from 1 in file order.
        setRecordInts(sats, sat, {{SatF::N, static_cast<std::int32_t>(k) + 1}});
        const std::size_t at = RecordsOffset + SatelliteRecordSize * k;
        // A 32-character name fills the field without a terminator; the
        // zero-filled area terminates shorter ones.
        const std::string name = EncodeReceiverText(sat.asText(SatF::Name));
        // A longer name is cut to its first 32 bytes, which would otherwise run into USALS at byte
        // 32. Encoding gives one byte per character, so the cut never splits one.
        out.put(at, std::span(reinterpret_cast<const std::uint8_t *>(name.data()),
                              std::min(name.size(), SatelliteNameBytes)));
        out.u16(at + 32, usalsTenths(sat.asFloat(SatF::USALS)));
        out.u16(at + 34, static_cast<std::uint32_t>(sat.asInt(SatF::Position)));
        out.u8(at + 36, static_cast<std::uint32_t>(sat.asInt(SatF::Lnb_Index)));
    }
}

bool ReadLnbBlock(CFdu &doc, const Block &block)
{
    Table &lnbs = doc.db().LnbTable;
    ByteReader in(block.data);
    const std::uint32_t n = std::min<std::uint32_t>(in.u16(0), LnbsRead);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = RecordsOffset + LnbRecordSize * i;
        lnbs.appendRecord([&](Table::Editor &e) {
            e.setInt(LnbF::Code, static_cast<std::int32_t>(i));
            e.setInt(LnbF::Type, in.u8(at + 0));
            e.setInt(LnbF::ResByte, in.u8(at + 1));
            e.setInt(LnbF::Freq, in.u16(at + 2));
            e.setInt(LnbF::LowFreq, in.u16(at + 4));
            e.setInt(LnbF::HighFreq, in.u16(at + 6));
            e.setInt(LnbF::Diseqc10, in.u8(at + 8));
            e.setInt(LnbF::Diseqc11, in.u8(at + 9));
            e.setInt(LnbF::Legacy, in.u8(at + 10));
            e.setInt(LnbF::SkewHor, in.u8(at + 11));
            e.setInt(LnbF::SkewVer, in.u8(at + 12));
            // Bits 0 to 2 and 5 are single flags, bits 3 and 4 hold Positioner, and bits 6 and 7
            // ResBit. For example, 0x6D gives LnbPower, Kh22 and Used set, V12 clear, and
            // Positioner and ResBit both 1.
            const std::uint8_t flags = in.u8(at + 13);
            e.setBool(LnbF::LnbPower, flags & 0x01);
            e.setBool(LnbF::V12, flags & 0x02);
            e.setBool(LnbF::Kh22, flags & 0x04);
            e.setInt(LnbF::Positioner, (flags >> 3) & 0x03);
            e.setBool(LnbF::Used, flags & 0x20);
            e.setInt(LnbF::ResBit, (flags >> 6) & 0x03);
            e.setInt(LnbF::PositionerIdx, in.u8(at + 14));
        });
    }
    lnbs.first();
    return true;
}

// Mirrors ReadLnbBlock offset by offset, so a change to one needs the same change in the other.
// Code is not written, since a load gives it out again from the place in the block.
void WriteLnbBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    const std::vector<RecordView> rows = viewRows(doc.db().LnbTable);
    ByteWriter out = beginRecordSection(area, blockOffset, LnbBlockId, LnbRecordSize, rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RecordView lnb = rows[k];
        const std::size_t at = RecordsOffset + LnbRecordSize * k;
        auto u = [&lnb](int field) { return static_cast<std::uint32_t>(lnb.asInt(field)); };
        out.u8(at + 0, u(LnbF::Type));
        out.u8(at + 1, u(LnbF::ResByte));
        out.u16(at + 2, u(LnbF::Freq));
        out.u16(at + 4, u(LnbF::LowFreq));
        out.u16(at + 6, u(LnbF::HighFreq));
        out.u8(at + 8, u(LnbF::Diseqc10));
        out.u8(at + 9, u(LnbF::Diseqc11));
        out.u8(at + 10, u(LnbF::Legacy));
        out.u8(at + 11, u(LnbF::SkewHor));
        out.u8(at + 12, u(LnbF::SkewVer));
        // The parts fill all eight bits without overlap, so each shift must match the one in
        // ReadLnbBlock. LnbPower, Kh22, Used, Positioner 1 and ResBit 1 add up to 1 + 4 + 32 + 8 +
        // 64 = 0x6D.
        out.u8(at + 13, packBit(lnb.asBool(LnbF::LnbPower), 0) | packBit(lnb.asBool(LnbF::V12), 1)
                            | packBit(lnb.asBool(LnbF::Kh22), 2) | packBits(lnb.asInt(LnbF::Positioner), 0x03, 3)
                            | packBit(lnb.asBool(LnbF::Used), 5) | packBits(lnb.asInt(LnbF::ResBit), 0x03, 6));
        out.u8(at + 14, u(LnbF::PositionerIdx));
    }
}

}  // namespace vantrel
