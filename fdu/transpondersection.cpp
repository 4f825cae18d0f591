// TransponderBlock (0xFD030300, also read as 0xFD030301 and 0xFD030302): a
// table of slots, a slot with frequency 0 being empty.
#include <algorithm>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "bytecursor.h"
#include "sectionutil.h"
#include "sections.h"
#include "workarea.h"

namespace vantrel
{

namespace
{

// The fields end with the flag word at byte 12; bytes 14 and 15 of a record are neither read nor
// written here.
constexpr std::size_t TransponderRecordSize = 16;

}  // namespace

bool ReadTransponderBlock(CFdu &doc, const Block &block)
{
    Table &tps = doc.db().TrTable;
    // A stored count above TransponderSlotsRead is cut to it, so later slots are ignored and the
    // block is still accepted.
    const std::uint32_t n = std::min<std::uint32_t>(ByteReader(block.data).u16(0), TransponderSlotsRead);
    for (std::uint32_t i = 0; i < n; ++i) {
        const RecordBytes<TransponderRecordSize> rec(block.data, RecordsOffset + TransponderRecordSize * i);
        const std::uint16_t freq = rec.u16(0);
        if (freq == 0)
            continue;
        const std::uint16_t satellite = rec.u16(8);
        const std::uint16_t flags = rec.u16(12);
        tps.appendRecord([&](Table::Editor &e) {
            // Code is the slot index, not a running count, so empty slots leave gaps: with only
            // slots 0 and 2 in use, the Codes are 0 and 2.
            e.setInt(TrF::Code, static_cast<std::int32_t>(i));
            e.setInt(TrF::Freq, freq);
            e.setInt(TrF::Sr, rec.u16(2));
            e.setInt(TrF::OrgNetId, rec.u16(4));
            e.setInt(TrF::TsId, rec.u16(6));
            e.setInt(TrF::SatIdx, satellite);
            e.setInt(TrF::NameIndex, rec.u16(10));
            // The flag word from the lowest bit: 1 bit Polar, 1 bit EchoEit, 2 bits BellEit, 12
            // bits ResBit. 0x0035 gives 1, 0, 1 and 3.
            e.setInt(TrF::Polar, flags & 0x1);
            e.setInt(TrF::EchoEit, (flags >> 1) & 0x1);
            e.setInt(TrF::BellEit, (flags >> 2) & 0x3);
            e.setInt(TrF::ResBit, (flags >> 4) & 0xFFF);
        });
        doc.TransponderSatellite[static_cast<std::int32_t>(i)] = satellite;
    }
    return true;
}

// Rows go out in view order with no empty slots between them. Saving also changes the document:
// NameIndex and N in the table, TransponderPosition and NetworkNamesOut. SatelliteIndexMap must be
// filled before this runs.
void WriteTransponderBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    Table &tps = doc.db().TrTable;
    const std::vector<RecordView> rows = viewRows(tps);
    ByteWriter out = beginRecordSection(area, blockOffset, TransponderBlockId, TransponderRecordSize, rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RecordView tp = rows[k];
        const std::int32_t position = static_cast<std::int32_t>(k);
        // Maps the Code to the slot written: Codes 0 and 2, shown in that order, go to slots 0 and
        // 1.
        doc.TransponderPosition[tp.asInt(TrF::Code)] = position;
        const std::int32_t nameIndex = AddName(doc.NetworkNamesOut, tp.asText(TrF::NetName));
        // N counts from 1, the slot position from 0.
        setRecordInts(tps, tp, {{TrF::NameIndex, nameIndex}, {TrF::N, position + 1}});
        const std::size_t at = RecordsOffset + TransponderRecordSize * k;
        auto u = [&tp](int field) { return static_cast<std::uint32_t>(tp.asInt(field)); };
        out.u16(at + 0, u(TrF::Freq));
        out.u16(at + 2, u(TrF::Sr));
        out.u16(at + 4, u(TrF::OrgNetId));
        out.u16(at + 6, u(TrF::TsId));
        out.u16(at + 8, static_cast<std::uint32_t>(MapValue(doc.SatelliteIndexMap, tp.asInt(TrF::SatIdx))));
        out.u16(at + 10, static_cast<std::uint32_t>(nameIndex));
        // The bit places must match the shifts in ReadTransponderBlock.
        out.u16(at + 12, packBits(tp.asInt(TrF::Polar), 0x1, 0) | packBits(tp.asInt(TrF::EchoEit), 0x1, 1)
                             | packBits(tp.asInt(TrF::BellEit), 0x3, 2) | packBits(tp.asInt(TrF::ResBit), 0xFFF, 4));
    }
}

}  // namespace vantrel
