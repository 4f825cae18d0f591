// ServiceBlocks: TV services (0xFD030100) and radio services (0xFD030101).
#include <string>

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

constexpr std::size_t ServiceRecordSize = 40;

// The service fields a record of the block fills, taken once per block.
struct ServiceFields
{
    explicit ServiceFields(const Table &t)
        : n(t.intField(SvcF::N))
        , svcId(t.intField(SvcF::SvcId))
        , logicalChNum(t.intField(SvcF::LogicalChNum))
        , pmtPid(t.intField(SvcF::PmtPid))
        , pcrPid(t.intField(SvcF::PcrPid))
        , videoPid(t.intField(SvcF::VideoPid))
        , isAc3(t.boolField(SvcF::IsAc3))
        , audioAuto(t.intField(SvcF::AudioAuto))
        , audioRes(t.intField(SvcF::AudioRes))
        , audioPid(t.intField(SvcF::AudioPid))
        , nameIndex(t.intField(SvcF::NameIndex))
        , tpIdx(t.intField(SvcF::TpIdx))
        , favIdx(t.intField(SvcF::FavIdx))
        , caSystemId(t.intField(SvcF::CaSystemId))
        , caSystem(t.textField(SvcF::CaSystem))
        , curCaSystem(t.intField(SvcF::CurCaSystem))
        , tunerNum(t.intField(SvcF::TunerNum))
        , isSkip(t.boolField(SvcF::IsSkip))
        , isCas(t.boolField(SvcF::IsCas))
        , isLock(t.boolField(SvcF::IsLock))
        , isRenamed(t.intField(SvcF::IsRenamed))
        , isEitAvail(t.intField(SvcF::IsEitAvail))
        , soundMode(t.intField(SvcF::SoundMode))
        , soundLevel(t.intField(SvcF::SoundLevel))
        , markBit(t.intField(SvcF::MarkBit))
        , delCheck(t.intField(SvcF::DelCheck))
        , resBit(t.intField(SvcF::ResBit))
        , typCh(t.intField(SvcF::TypCh))
        , satIdx(t.intField(SvcF::SatIdx))
    {
    }

    // The handle kinds matter to the reader's e.set calls: audioAuto and isRenamed are integer
    // fields though the record gives them one bit, while isAc3 and isSkip are boolean.
    Table::IntField n, svcId, logicalChNum, pmtPid, pcrPid, videoPid;
    Table::BoolField isAc3;
    Table::IntField audioAuto, audioRes, audioPid, nameIndex, tpIdx, favIdx, caSystemId;
    Table::TextField caSystem;
    Table::IntField curCaSystem, tunerNum;
    Table::BoolField isSkip, isCas, isLock;
    Table::IntField isRenamed, isEitAvail, soundMode, soundLevel, markBit, delCheck, resBit, typCh, satIdx;
};

// Writes the services of one kind, picked by a filter on TypCh, as 40-byte records. On the way it
// adds their names to doc.ServiceNamesOut and stores the new NameIndex and N in the table, so that
// list holds a block's names only once the block is written. doc.TransponderPosition must be
// filled beforehand.
void writeServiceBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset, bool tv)
{
    Table &services = doc.db().ServiceTable;
    services.setFilter(tv ? "TypCh=1" : "TypCh=0");
    const std::vector<RecordView> rows = viewRows(services);
    // The section is sized from the snapshot: three services take 16 + 3 * 40 = 136 data bytes.
    ByteWriter out = beginRecordSection(area, blockOffset, tv ? TvServiceBlockId : RadioServiceBlockId,
                                        ServiceRecordSize, rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RecordView svc = rows[k];
        std::string stored;
        const std::int32_t codePage = svc.asInt(SvcF::CodePage);
        // The code page goes in front of the text as one byte, the form ResolveServiceNames takes
        // apart after a load. Code page 0 adds no byte.
        if (codePage > 0)
            stored.push_back(static_cast<char>(codePage));
        stored += svc.asText(SvcF::Name);
        const std::int32_t nameIndex = AddName(doc.ServiceNamesOut, std::move(stored));
        // N restarts at 1 for each kind, so TV and radio services are numbered apart.
        setRecordInts(services, svc,
                      {{SvcF::NameIndex, nameIndex}, {SvcF::N, static_cast<std::int32_t>(k) + 1}});

        // The offsets below must match those in ReadServiceBlock. Bytes 30 to 39 of a record are
        // neither set here nor read there.
        const std::size_t at = RecordsOffset + ServiceRecordSize * k;
        auto u = [&svc](int field) { return static_cast<std::uint32_t>(svc.asInt(field)); };
        out.u16(at + 0, u(SvcF::SvcId));
        out.u16(at + 2, u(SvcF::LogicalChNum));
        out.u16(at + 4, u(SvcF::PmtPid));
        out.u16(at + 6, u(SvcF::PcrPid));
        out.u16(at + 8, u(SvcF::VideoPid));
        // One bit each for the first three fields and 13 for the PID fill the 16 bits: IsAc3 set,
        // the next two 0 and PID 0x101 give 0x0808 | 1 = 0x0809.
        out.u16(at + 10, packBit(svc.asBool(SvcF::IsAc3), 0) | packBits(svc.asInt(SvcF::AudioAuto), 0x1, 1)
                             | packBits(svc.asInt(SvcF::AudioRes), 0x1, 2)
                             | packBits(svc.asInt(SvcF::AudioPid), 0x1FFF, 3));
        out.u16(at + 12, static_cast<std::uint32_t>(nameIndex));
        // The file holds the transponder's mapped position, not the TpIdx of the table, which
        // stays as it is.
        out.u16(at + 14, static_cast<std::uint32_t>(MapValue(doc.TransponderPosition, svc.asInt(SvcF::TpIdx))));
        out.u32(at + 16, u(SvcF::FavIdx));
        out.u32(at + 20, u(SvcF::CaSystemId));
        out.u16(at + 24, u(SvcF::CurCaSystem));
        // TunerNum 2 with IsCas set and IsEitAvail 1 gives 0x02 | 0x08 | 0x40 = 0x4A. The masks
        // keep an oversized value from spilling into its neighbours' bits.
        out.u8(at + 26, packBits(svc.asInt(SvcF::TunerNum), 0x3, 0) | packBit(svc.asBool(SvcF::IsSkip), 2)
                            | packBit(svc.asBool(SvcF::IsCas), 3) | packBit(svc.asBool(SvcF::IsLock), 4)
                            | packBits(svc.asInt(SvcF::IsRenamed), 0x1, 5)
                            | packBits(svc.asInt(SvcF::IsEitAvail), 0x3, 6));
        // These fields take bits 0 to 6; bit 7 is written as 0.
        out.u8(at + 27, packBits(svc.asInt(SvcF::SoundMode), 0x7, 0) | packBits(svc.asInt(SvcF::SoundLevel), 0x3, 3)
                            | packBits(svc.asInt(SvcF::MarkBit), 0x1, 5) | packBits(svc.asInt(SvcF::DelCheck), 0x1, 6));
        out.u16(at + 28, u(SvcF::ResBit));
    }
    services.setFilter("");
}

}  // namespace

// The id is matched as a whole, not bit by bit: 0x3 gives an empty name although 0x1 and 0x2 are
// both known. The views point at string literals, so they stay valid for the whole run.
std::string_view CaSystemName(std::uint32_t caSystemId)
{
    switch (caSystemId) {
    case 0x00000001: return "SECA";
    case 0x00000002: return "VICS";
    case 0x00000004: return "IRDT";
    case 0x00000008: return "NDS";
    case 0x00000010: return "CONAX";
    case 0x00000020: return "CRYPTO";
    case 0x00000040: return "PWRVU";
    case 0x00000080: return "ALPHA";
    case 0x00000100: return "BETAD";
    case 0x00000200: return "BETA";
    case 0x00000400: return "NAGR";
    case 0x00000800: return "NAGR2";
    case 0x00001000: return "SKY";
    case 0x00002000: return "DCRYPT";
    case 0x00004000: return "XCRYPT";
    case 0x00008000: return "BEV";
    case 0x00010000: return "BISS";
    case 0x00100000: return "FCARD";
    case 0xCA000000: return "UNKNOWN";
    default: return {};
    }
}

// Appends one ServiceTable record per stored record, marks the transponders they use and adds
// their favourites. The transponders must be loaded first, since the satellite comes from
// doc.TransponderSatellite and the Used flag is set in TrTable. Block ids other than the TV one
// are taken as radio.
bool ReadServiceBlock(CFdu &doc, const Block &block)
{
    TDM_7zi &db = doc.db();
    Table &services = db.ServiceTable;
    const bool tv = block.id == TvServiceBlockId;
    const std::uint32_t count = ByteReader(block.data).u16(0);
    // A transponder carries many services: what they need of it is looked
    // up for the first of them only. Neither its satellite nor its Used
    // flag changes while the block is read.
    struct Transponder
    {
        bool seen = false;
        std::int32_t satellite = 0;
    };
    // Indexed by the stored transponder index; as that has 16 bits, the list never exceeds 65536
    // entries.
    std::vector<Transponder> transponders;
    const ServiceFields f(services);
    for (std::uint32_t i = 0; i < count; ++i) {
        const RecordBytes<ServiceRecordSize> rec(block.data, RecordsOffset + ServiceRecordSize * i);
        const std::uint16_t tpIdx = rec.u16(14);
        const std::uint32_t favIdx = rec.u32(16);
        // Index 5 on an empty list makes six entries, the first five still unseen. Growing may
        // move the entries, so the reference below is taken only afterwards.
        if (tpIdx >= transponders.size())
            transponders.resize(std::size_t{tpIdx} + 1);
        Transponder &transponder = transponders[tpIdx];
        const bool firstOnTransponder = !transponder.seen;
        if (firstOnTransponder) {
            transponder.seen = true;
            transponder.satellite = MapValue(doc.TransponderSatellite, tpIdx);
        }
        const RecordView service = services.appendRecord([&](Table::Editor &e) {
            // The counters live in doc and are raised before use, so numbering goes on from
            // earlier services of the same kind.
            e.set(f.n, tv ? ++doc.TvCount : ++doc.RadioCount);
            e.set(f.svcId, rec.u16(0));
            e.set(f.logicalChNum, rec.u16(2));
            e.set(f.pmtPid, rec.u16(4));
            e.set(f.pcrPid, rec.u16(6));
            e.set(f.videoPid, rec.u16(8));
            const std::uint16_t audio = rec.u16(10);
            e.set(f.isAc3, audio & 0x1);
            e.set(f.audioAuto, (audio >> 1) & 0x1);
            e.set(f.audioRes, (audio >> 2) & 0x1);
            // audio has 16 bits, so the shift leaves just the 13 PID bits: 0x0809 gives 0x101.
            e.set(f.audioPid, audio >> 3);
            e.set(f.nameIndex, rec.u16(12));
            e.set(f.tpIdx, tpIdx);
            const std::uint32_t caSystemId = rec.u32(20);
            e.set(f.favIdx, static_cast<std::int32_t>(favIdx));
            // Ids with the top bit set, such as 0xCA000000, become negative in the table with
            // their bits unchanged; the name lookup below therefore uses the unsigned value.
            e.set(f.caSystemId, static_cast<std::int32_t>(caSystemId));
            e.set(f.caSystem, CaSystemName(caSystemId));
            e.set(f.curCaSystem, rec.u16(24));
            const std::uint8_t flags = rec.u8(26);
            e.set(f.tunerNum, flags & 0x3);
            e.set(f.isSkip, (flags & 0x04) != 0);
            e.set(f.isCas, (flags & 0x08) != 0);
            e.set(f.isLock, (flags & 0x10) != 0);
            e.set(f.isRenamed, (flags >> 5) & 0x1);
            e.set(f.isEitAvail, (flags >> 6) & 0x3);
            const std::uint8_t sound = rec.u8(27);
            e.set(f.soundMode, sound & 0x7);
            e.set(f.soundLevel, (sound >> 3) & 0x3);
            e.set(f.markBit, (sound >> 5) & 0x1);
            e.set(f.delCheck, (sound >> 6) & 0x1);
            e.set(f.resBit, rec.u16(28));
            e.set(f.typCh, tv ? 1 : 0);
            e.set(f.satIdx, transponder.satellite);
        });

        if (firstOnTransponder) {
            RecordView tp = db.TrTable.findByCode(tpIdx);
            // An index without a transponder record is passed over, and a record already marked is
            // not changed again.
            if (!tp.isNull() && !tp.asBool(TrF::Used))
                db.TrTable.modifyRecord(tp, [](Table::Editor &e) { e.setBool(TrF::Used, true); });
        }
        // This comes after the append because the favourites copy the new service's Code, TypCh
        // and SatIdx.
        if (favIdx != 0)
            ExpandFavourites(doc, service, favIdx);
    }
    return true;
}

void WriteTvServiceBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    writeServiceBlock(doc, area, blockOffset, true);
}

void WriteRadioServiceBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    writeServiceBlock(doc, area, blockOffset, false);
}

// Adds one FavTable record for each of the low 16 bits set in mask, bit g standing for group g:
// 0x5 adds the service to groups 0 and 2. Higher bits add nothing here, though FavIdx keeps them.
void ExpandFavourites(CFdu &doc, RecordView service, std::uint32_t mask)
{
    if (mask == 0)
        return;
    TDM_7zi &db = doc.db();
    Table &favs = db.FavTable;
    // What every entry of the service takes from it is read once: the
    // service stays as it is while its entries are added.
    const std::int32_t serviceCode = service.asInt(SvcF::Code);
    const std::int32_t kind = service.asInt(SvcF::TypCh);
    // The insert rule copies the current service's satellite name; the
    // service just read is named explicitly, whatever the filter shows.
    const std::string satName = db.satNameCache(service.asInt(SvcF::SatIdx));
    for (int g = 0; g < 16; ++g) {
        if (!(mask & (1u << g)))
            continue;
        // The count is raised first, so N starts at 1 in a group not yet counted. TV and radio
        // services share the group's counter and so form one run of numbers.
        ++doc.FavCounts[static_cast<std::size_t>(g)];
        favs.appendRecord([&](Table::Editor &e) {
            e.setInt(FavF::GroupFav_Code, g);
            e.setInt(FavF::Service_Code, serviceCode);
            e.setInt(FavF::TypCh, kind);
            e.setText(FavF::SatName, satName);
            e.setInt(FavF::N, doc.FavCounts[static_cast<std::size_t>(g)]);
        });
    }
}

}  // namespace vantrel
