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
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "schema.h"
#include "text1251.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;
using namespace vantrel;

constexpr std::size_t LeadIn = 1024;
constexpr std::size_t HeaderSize = 16;
constexpr std::size_t TableOffset = 8;
constexpr std::size_t EntrySize = 92;
constexpr std::size_t MaxEntries = 64;
constexpr std::size_t FirstSubBlock = TableOffset + EntrySize * MaxEntries;
constexpr std::uint32_t ContainerId = 0xFD010000;
constexpr std::uint32_t VersionId = 0xFD020100;
constexpr std::uint32_t PreservedId = 0xFD050100;
constexpr std::uint32_t FavGroupId = 0xFD030500;

std::uint32_t getU16(const Bytes &b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at)) | (static_cast<std::uint32_t>(b.at(at + 1)) << 8);
}

std::uint32_t getU32(const Bytes &b, std::size_t at)
{
    return getU16(b, at) | (getU16(b, at + 2) << 16);
}

void putU32(Bytes &b, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// CRC-32/MPEG-2, bit by bit: the seeds must not depend on the code under test.
std::uint32_t crcMpeg2(const Bytes &data)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::uint8_t byte : data) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
    }
    return crc;
}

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

Bytes header(std::uint32_t id, std::uint32_t length, std::uint32_t check, std::uint8_t packed)
{
    Bytes h(HeaderSize, 0);
    putU32(h, 0, id);
    putU32(h, 4, length);
    putU32(h, 8, check);
    h[12] = packed;
    return h;
}

Bytes blockBytes(const SubBlock &block, Form form)
{
    Bytes out;
    if (form == Form::Packed) {
        uLongf n = compressBound(static_cast<uLong>(block.data.size()));
        Bytes packed(n);
        if (compress2(packed.data(), &n, block.data.data(), static_cast<uLong>(block.data.size()), 9) != Z_OK)
            throw std::runtime_error("compress2 failed");
        packed.resize(n);
        out = header(block.id, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(block.data.size()), 1);
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    }
    const std::uint32_t check = form == Form::StoredWithCrc ? crcMpeg2(block.data) : 0;
    out = header(block.id, static_cast<std::uint32_t>(block.data.size()), check, 0);
    out.insert(out.end(), block.data.begin(), block.data.end());
    return out;
}

// A ContainerBlock (header and data) holding the given finished blocks.
Bytes container(const std::vector<Bytes> &blocks)
{
    Bytes data(FirstSubBlock, 0xFF);
    data[0] = static_cast<std::uint8_t>(blocks.size());
    data[1] = 0;
    for (std::size_t i = 2; i < TableOffset; ++i)
        data[i] = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t entry = TableOffset + EntrySize * i;
        putU32(data, entry, getU32(blocks[i], 0));
        putU32(data, entry + 4, static_cast<std::uint32_t>(data.size()));
        putU32(data, entry + 8, static_cast<std::uint32_t>(blocks[i].size()));
        data.insert(data.end(), blocks[i].begin(), blocks[i].end());
        data.resize((data.size() + 3) & ~std::size_t{3}, 0);
    }
    Bytes out = header(ContainerId, static_cast<std::uint32_t>(data.size()), 0, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes fileWithRoot(const Bytes &root)
{
    Bytes file(LeadIn, 0);
    file.insert(file.end(), root.begin(), root.end());
    return file;
}

// The root container's sub-blocks of a saved file, unpacked.
std::vector<SubBlock> subBlocks(const Bytes &file)
{
    const std::size_t data = LeadIn + HeaderSize;
    std::vector<SubBlock> blocks;
    for (std::size_t i = 0; i < getU16(file, data); ++i) {
        const std::size_t at = data + getU32(file, data + TableOffset + EntrySize * i + 4);
        SubBlock b;
        b.id = getU32(file, at);
        const std::uint32_t length = getU32(file, at + 4);
        b.data.resize(getU32(file, at + 8));
        uLongf n = static_cast<uLongf>(b.data.size());
        if (file.at(at + 12) != 1 || uncompress(b.data.data(), &n, &file.at(at + HeaderSize), length) != Z_OK
            || n != b.data.size())
            throw std::runtime_error("a saved block does not unpack");
        blocks.push_back(std::move(b));
    }
    return blocks;
}

// The big, mostly constant blocks stay packed so that the seeds stay small.
Form formFor(const SubBlock &b, Form recordForm)
{
    return b.id == PreservedId || b.id == FavGroupId ? Form::Packed : recordForm;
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
        if (b.id == VersionId)
            version = blockBytes(b, Form::Stored);
        else
            nestedInner.push_back(stored.back());
        if (b.id == 0xFD030200)
            satellites = blockBytes(b, Form::Stored);
    }

    bool ok = writeSeed(dir, "saved-empty.fdu", empty);
    ok = writeSeed(dir, "saved-small.fdu", full) && ok;
    ok = writeSeed(dir, "stored-small.fdu", fileWithRoot(container(stored))) && ok;
    ok = writeSeed(dir, "crc-small.fdu", fileWithRoot(container(withCrc))) && ok;
    ok = writeSeed(dir, "nested-small.fdu", fileWithRoot(container({version, container(nestedInner)}))) && ok;
    ok = writeSeed(dir, "root-satellites.fdu", fileWithRoot(satellites)) && ok;
    return ok ? 0 : 1;
}
