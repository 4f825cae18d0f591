// Writes the fuzzer's seed corpus: small databases saved by CFdu, and the
// same files rearranged so that the fuzzer starts from every form the
// container allows (stored blocks with and without CRC, a nested container,
// a bare section as the root), not only from zlib streams it can barely
// mutate.
// Usage: fdu_fuzz_seeds DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "block.h"
#include "fdubuilder.h"
#include "schema.h"
#include "text1251.h"

namespace
{

using namespace vantrel;
using fdutest::Bytes;

struct SubBlock
{
    std::uint32_t id = 0;
    Bytes data;  // stored form
};

enum class Form
{
    Packed
    , Stored
    , StoredWithCrc
};

// The blocks are built by the tests' builder, which has its own CRC and calls
// zlib directly, so the seeds do not depend on the code under test.
Bytes blockBytes(const SubBlock &block, Form form)
{
    switch (form) {
    case Form::Packed:
        return fdutest::packedBlock(block.id, block.data);
    case Form::StoredWithCrc:
        return fdutest::checkedBlock(block.id, block.data);
    case Form::Stored:
        break;
    }
    return fdutest::storedBlock(block.id, block.data);
}

// A ContainerBlock (header and data) holding the given finished blocks.
Bytes container(const std::vector<Bytes> &blocks)
{
    fdutest::ContainerBuilder c;
    for (const Bytes &b : blocks)
        c.add(b);
    return c.block();
}

// The root container's sub-blocks of a saved file, unpacked.
std::vector<SubBlock> subBlocks(const Bytes &file)
{
    using namespace fdutest;
    const std::span<const std::uint8_t> data(file.data() + LeadIn + HeaderSize, file.size() - LeadIn - HeaderSize);
    std::vector<SubBlock> blocks;
    for (std::uint32_t i = 0; i < getU16(data, 0); ++i) {
        const std::span<const std::uint8_t> block = data.subspan(getU32(data, TableStart + EntrySize * i + 4));
        if (block[12] != 1)
            throw std::runtime_error("a saved block is not packed");
        SubBlock b;
        b.id = getU32(block, 0);
        b.data = zlibUnpack(block.subspan(HeaderSize, getU32(block, 4)), getU32(block, 8));
        blocks.push_back(std::move(b));
    }
    return blocks;
}

// The big, mostly constant blocks stay packed so that the seeds stay small.
Form formFor(const SubBlock &b, Form recordForm)
{
    return b.id == PreservedBlockId || b.id == FavGroupBlockId ? Form::Packed : recordForm;
}

void setText(Table &t, int field, const char *utf8)
{
    t.setText(field, utf8ToCp1251(utf8));
}

// A little of everything a receiver file carries, with values at the edges
// of their fields: a 32-character name, a code-page marker, favourites in
// groups 0 and 15 and mask bits above 15, full bit fields, a timer across
// midnight, a radio timer.
void fillSmallDatabase(TDM_7zi &db, CFdu &doc)
{
    db.ClearFilters();
    db.DetachControls();
    db.ReopenTables();

    Table &lnb = db.LnbTable;
    for (int i = 0; i < 2; ++i) {
        lnb.append();
        lnb.setInt(LnbF::Type, i);
        lnb.setInt(LnbF::Freq, 9750);
        lnb.setInt(LnbF::LowFreq, 9750);
        lnb.setInt(LnbF::HighFreq, 10600);
        lnb.setInt(LnbF::Diseqc10, i + 1);
        lnb.setBool(LnbF::LnbPower, true);
        lnb.setBool(LnbF::Kh22, i == 1);
        lnb.setInt(LnbF::Positioner, 3);
        lnb.setInt(LnbF::ResBit, 3);
        lnb.post();
    }

    Table &sat = db.SatelliteTable;
    const char *satNames[] = {"Astra 19.2E", "Экспресс АМ6", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"};
    const double usals[] = {19.2, -0.1, -3276.8};
    const int lnbIndex[] = {0, 1, 255};
    for (int i = 0; i < 3; ++i) {
        sat.append();
        setText(sat, SatF::Name, satNames[i]);
        sat.setFloat(SatF::USALS, usals[i]);
        sat.setInt(SatF::Position, i * 7);
        sat.setInt(SatF::Lnb_Index, lnbIndex[i]);
        sat.post();
    }

    Table &tp = db.TrTable;
    const char *netNames[] = {"SES Astra", "Триколор", "", "Ї-net"};
    const int tpSat[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        tp.append();
        tp.setInt(TrF::SatIdx, tpSat[i]);
        tp.setInt(TrF::Freq, 11000 + 100 * i);
        tp.setInt(TrF::Sr, 27500);
        tp.setInt(TrF::OrgNetId, 1 + i);
        tp.setInt(TrF::TsId, 1000 + i);
        tp.setInt(TrF::Polar, i % 2);
        tp.setInt(TrF::EchoEit, 1);
        tp.setInt(TrF::BellEit, 3);
        tp.setInt(TrF::ResBit, 4095);
        setText(tp, TrF::NetName, netNames[i]);
        tp.post();
    }

    struct Svc
    {
        const char *name;
        int typCh, tp, codePage, favIdx;
        std::uint32_t caSystemId;
    };
    const Svc services[] = {
        {"Первый канал", 1, 0, 0, 0x8001, 0}
        , {"Das Erste", 1, 0, 3, 0, 0}
        , {"BBC World", 1, 1, 0, 0, 0x400}
        , {"Спорт", 1, 3, 0, 0x4, 0xCA000000}
        , {"Радио Рекорд", 0, 2, 0, 0x4, 0}
        , {"BBC R4", 0, 3, 0, 0x10000, 0}
    };
    Table &svc = db.ServiceTable;
    int id = 100;
    for (const Svc &s : services) {
        svc.append();
        setText(svc, SvcF::Name, s.name);
        svc.setInt(SvcF::CodePage, s.codePage);
        svc.setInt(SvcF::SvcId, id++);
        svc.setInt(SvcF::LogicalChNum, id);
        svc.setInt(SvcF::PmtPid, 0x100 + id);
        svc.setInt(SvcF::PcrPid, 0x200 + id);
        svc.setInt(SvcF::VideoPid, s.typCh == 1 ? 0x300 + id : 0);
        svc.setInt(SvcF::AudioPid, id == 101 ? 8191 : 0x400 + id);
        svc.setBool(SvcF::IsAc3, id == 101);
        svc.setInt(SvcF::TpIdx, s.tp);
        svc.setInt(SvcF::SatIdx, tpSat[s.tp]);
        svc.setInt(SvcF::TypCh, s.typCh);
        svc.setInt(SvcF::FavIdx, s.favIdx);
        svc.setInt(SvcF::CaSystemId, static_cast<std::int32_t>(s.caSystemId));
        svc.setBool(SvcF::IsCas, s.caSystemId != 0);
        svc.setInt(SvcF::SoundMode, id % 8);
        svc.setInt(SvcF::SoundLevel, 3);
        svc.setInt(SvcF::IsEitAvail, 2);
        svc.post();
    }

    Table &groups = db.GroupFavTable;
    for (const char *name : {"Избранное", "News", ""}) {
        groups.append();
        setText(groups, GroupF::Name, name);
        groups.post();
    }

    struct Timer
    {
        int start, duration, day, service, mode, type, days;
    };
    constexpr int Day2008 = 13879;  // 2008-01-01, days since 1970-01-01
    const Timer timers[] = {
        {(21 * 60 + 30) * 60, 105 * 60, Day2008, 0, 1, 1, 0}
        , {23 * 3600, 2 * 3600, Day2008 + 1, 4, 2, 0, 0x82}
        , {6 * 3600, 3600, Day2008 + 40, 1, 3, 0, 0xFE}
    };
    Table &alarms = db.AlarmTable;
    for (const Timer &t : timers) {
        alarms.append();
        alarms.setInt(AlarmF::STime, t.start);
        alarms.setInt(AlarmF::LongTime, t.duration);
        alarms.setInt(AlarmF::SDate, t.day);
        alarms.setInt(AlarmF::SvcIdx, t.service);
        alarms.setInt(AlarmF::alarmMode, t.mode);
        alarms.setInt(AlarmF::alarmType, t.type);
        alarms.setInt(AlarmF::alarmDays, t.days);
        alarms.post();
    }
    db.AttachControls();

    doc.VersionText = "7R0 1.08";
    for (std::size_t i = 0; i < doc.PreservedArea.size(); i += 37)
        doc.PreservedArea[i] = static_cast<std::uint8_t>(i);
}

Bytes savedImage(TDM_7zi &db, CFdu &doc)
{
    db.ClearFilters();
    db.DetachControls();
    doc.Reset();
    Bytes image = doc.BuildImage();
    db.AttachControls();
    return image;
}

bool writeSeed(const std::string &dir, const char *name, const Bytes &bytes)
{
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s  %zu bytes\n", path.c_str(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];

    TDM_7zi emptyDb;
    CFdu emptyDoc(emptyDb);
    const Bytes empty = savedImage(emptyDb, emptyDoc);

    TDM_7zi db;
    CFdu doc(db);
    fillSmallDatabase(db, doc);
    const Bytes full = savedImage(db, doc);
    const std::vector<SubBlock> blocks = subBlocks(full);

    std::vector<Bytes> stored;
    std::vector<Bytes> withCrc;
    std::vector<Bytes> nestedInner;
    Bytes version;
    Bytes satellites;
    for (const SubBlock &b : blocks) {
        stored.push_back(blockBytes(b, formFor(b, Form::Stored)));
        withCrc.push_back(blockBytes(b, formFor(b, Form::StoredWithCrc)));
        if (b.id == VersionBlockId)
            version = blockBytes(b, Form::Stored);
        else
            nestedInner.push_back(stored.back());
        if (b.id == 0xFD030200)
            satellites = blockBytes(b, Form::Stored);
    }

    bool ok = writeSeed(dir, "saved-empty.fdu", empty);
    ok = writeSeed(dir, "saved-small.fdu", full) && ok;
    ok = writeSeed(dir, "stored-small.fdu", fdutest::fduFile(container(stored))) && ok;
    ok = writeSeed(dir, "crc-small.fdu", fdutest::fduFile(container(withCrc))) && ok;
    ok = writeSeed(dir, "nested-small.fdu", fdutest::fduFile(container({version, container(nestedInner)}))) && ok;
    ok = writeSeed(dir, "root-satellites.fdu", fdutest::fduFile(satellites)) && ok;
    return ok ? 0 : 1;
}
