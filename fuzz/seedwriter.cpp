// Writes the fuzzers' seed corpus, a folder for each target: small
// databases saved by CFdu, and the same files rearranged so that the fuzzer
// starts from every form the container allows (stored blocks with and
// without CRC, a nested container, a bare section as the root), not only
// from zlib streams it can barely mutate; the lists export makes of them,
// and those lists as people edit them (another order, another encoding,
// keys cut short), for the list readers, apply and diff.
// Usage: fdu_fuzz_seeds DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "applylist.h"
#include "block.h"
#include "channellist.h"
#include "documentio.h"
#include "exportlist.h"
#include "fdubuilder.h"
#include "fuzzchecks.h"
#include "schema.h"
#include "text1251.h"

namespace
{

using namespace vantrel;
using fdutest::Bytes;

// One entry of a saved root container, taken apart by subBlocks() and wrapped again by
// blockBytes(). The data holds no header, so the same bytes can go into whichever form is asked
// for.
struct SubBlock
{
    std::uint32_t id = 0;
    Bytes data;  // stored form
};

// How blockBytes() wraps a sub-block's data: compressed, plain, or plain with a checksum.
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
    // Stored leaves the switch for the return below it, so the function also returns a block on
    // the path that matches no other case.
    case Form::Stored:
        break;
    }
    return fdutest::storedBlock(block.id, block.data);
}

// A ContainerBlock (header and data) holding the given finished blocks.
Bytes container(const std::vector<Bytes> &blocks)
{
    // Blocks are added in the order given. The result is itself a finished block, so it can be put
    // into another call of container(), which is how main nests one container in another.
    fdutest::ContainerBuilder c;
    for (const Bytes &b : blocks)
        c.add(b);
    return c.block();
}

// The root container's sub-blocks of a saved file, unpacked.
std::vector<SubBlock> subBlocks(const Bytes &file)
{
    using namespace fdutest;
    // Skips the lead-in and the root block's own header, because the offsets in the container's
    // table count from the start of its data. The file must be at least that long, since the size
    // is an unsigned difference.
    const std::span<const std::uint8_t> data(file.data() + LeadIn + HeaderSize, file.size() - LeadIn - HeaderSize);
    std::vector<SubBlock> blocks;
    for (std::uint32_t i = 0; i < getU16(data, 0); ++i) {
        // The 16-bit entry count stands at offset 0 and the entries follow from TableStart. The
        // block's offset is 4 bytes into its entry: for i = 2 it is read at TableStart + 2 *
        // EntrySize + 4. The span runs on to the end of the file, so the block's length must come
        // from its header.
        const std::span<const std::uint8_t> block = data.subspan(getU32(data, TableStart + EntrySize * i + 4));
        // Byte 12 of the block header tells the packing, and 1 is what zlibUnpack below needs.
        // Main does not catch the exception, so a block saved otherwise ends the program before it
        // writes a seed.
        if (block[12] != 1)
            throw std::runtime_error("a saved block is not packed");
        SubBlock b;
        b.id = getU32(block, 0);
        // The header gives the packed size at offset 4, which bounds the input, and the unpacked
        // size at offset 8, which zlibUnpack is told to expect.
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

// The literals in this file are UTF-8 while the table's text is code page 1251, so names are
// converted on the way in. A new name should use only characters that 1251 has, as the Cyrillic
// ones here do.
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
    // Filters are cleared and controls detached before the tables are touched; AttachControls() at
    // the end of the fill is the other half of this and has to stay paired with it.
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
    // In tenths of a degree these are 192, -1 and -32768: an ordinary value, the smallest step
    // below zero, and the least number a signed 16-bit integer holds.
    const double usals[] = {19.2, -0.1, -3276.8};
    // The first two point at the LNB records added above, rows 0 and 1. There is no row 255, so
    // the third satellite refers to no LNB record.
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
    // The satellite row of each transponder. The services below look it up again through their
    // transponder, so a change here moves both together.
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
        // 4095 is twelve one bits.
        tp.setInt(TrF::ResBit, 4095);
        setText(tp, TrF::NetName, netNames[i]);
        tp.post();
    }

    struct Svc
    {
        const char *name;
        // typCh is 1 for TV and 0 for radio, and tp is a row of the transponder table. favIdx is a
        // mask with one bit for each group: 0x8001 is groups 0 and 15, 0x4 is group 2, and 0x10000
        // is bit 16, just past the sixteen groups.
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
        // The increment happens here, so the lines below see a number one higher than the service
        // id. The first service gets id 100, logical number 101 and PMT PID 0x100 + 101 = 0x165.
        // Moving this line would shift the values derived from it.
        svc.setInt(SvcF::SvcId, id++);
        svc.setInt(SvcF::LogicalChNum, id);
        svc.setInt(SvcF::PmtPid, 0x100 + id);
        svc.setInt(SvcF::PcrPid, 0x200 + id);
        svc.setInt(SvcF::VideoPid, s.typCh == 1 ? 0x300 + id : 0);
        // After the increment, 101 means the first service. It gets 8191, the greatest value of a
        // 13-bit PID, and the next line marks the same service as AC3.
        svc.setInt(SvcF::AudioPid, id == 101 ? 8191 : 0x400 + id);
        svc.setBool(SvcF::IsAc3, id == 101);
        svc.setInt(SvcF::TpIdx, s.tp);
        // Taken from the transponder rather than listed again, so that service and transponder
        // name the same satellite: a service on transponder 3 gets satellite 2.
        svc.setInt(SvcF::SatIdx, tpSat[s.tp]);
        svc.setInt(SvcF::TypCh, s.typCh);
        svc.setInt(SvcF::FavIdx, s.favIdx);
        // 0xCA000000 is above the greatest signed 32-bit value. The cast keeps its bits and makes
        // it negative, which is how it fits setInt.
        svc.setInt(SvcF::CaSystemId, static_cast<std::int32_t>(s.caSystemId));
        svc.setBool(SvcF::IsCas, s.caSystemId != 0);
        // The ids run from 101 to 106 here, which gives the modes 5, 6, 7, 0, 1 and 2.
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
        // Start and duration are in seconds, service is a row of the service table, and days is a
        // bit mask. The first timer starts at 77400, which is 21:30, and lasts 6300, an hour and
        // three quarters. The second starts at 23:00 and runs for two hours, to 01:00 the next
        // day, on row 4, a radio service.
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
    // Marks every 37th byte with the low byte of its own offset, so a shifted or lost part of the
    // area shows: offset 74 holds 74, and offset 259 holds 3.
    for (std::size_t i = 0; i < doc.PreservedArea.size(); i += 37)
        doc.PreservedArea[i] = static_cast<std::uint8_t>(i);
}

// What apply and diff tell apart: services sharing a key, with one name
// and with two; a name on services of two keys; an onid-tsid-sid on two
// satellites, once TV and once radio; groups past the eighth, which a csv
// list cannot state; lock and skip; names with quotes, commas and
// semicolons, which the list layouts use.
void fillChannelDatabase(TDM_7zi &db, CFdu &doc)
{
    db.ClearFilters();
    db.DetachControls();
    db.ReopenTables();

    struct Sat
    {
        const char *name;
        double usals;
    };
    const Sat satellites[] = {{"Hot Bird", 13.0}, {"Eutelsat 5W", -5.0}, {"Astra", 19.2}};
    for (const Sat &s : satellites) {
        db.SatelliteTable.append();
        setText(db.SatelliteTable, SatF::Name, s.name);
        db.SatelliteTable.setFloat(SatF::USALS, s.usals);
        db.SatelliteTable.post();
    }
    struct Tp
    {
        int satellite, onid, tsid, freq;
    };
    // The last two share onid 1 and tsid 1019 on different satellites, so only the satellite part
    // of a key tells their services apart. Services refer to these rows by index, so new rows
    // belong at the end.
    const Tp transponders[] = {{0, 318, 12400, 10992}, {0, 318, 5400, 11034}, {1, 1, 1019, 11012}, {2, 1, 1019, 11700}};
    for (const Tp &t : transponders) {
        db.TrTable.append();
        db.TrTable.setInt(TrF::SatIdx, t.satellite);
        db.TrTable.setInt(TrF::Freq, t.freq);
        db.TrTable.setInt(TrF::Sr, 27500);
        db.TrTable.setInt(TrF::OrgNetId, t.onid);
        db.TrTable.setInt(TrF::TsId, t.tsid);
        db.TrTable.post();
    }
    struct Svc
    {
        const char *name;
        int transponder, sid;
        bool tv;
        // Bit g stands for group g counted from 0: 0x80 is the eighth group, 0x100 the ninth, and
        // 0xFF00 the ninth to the sixteenth.
        std::uint32_t favIdx;
        bool lock, skip;
    };
    // Keys are made of satellite, onid, tsid and sid. Row 2 with sid 7 gives S5.0W-1-1019-7 to
    // both "News" and to "News 24"; row 3 with sid 7 gives S19.2E-1-1019-7 to the radio "Mix" and
    // the TV "Kino". "Sport" has sid 202 on rows 1 and 3, so one name has two keys. The lists
    // written by hand in main use these names and keys and must follow changes here.
    const Svc services[] = {
        {"Rai 1", 0, 3401, true, 0x1, false, false}
        , {"Первый канал", 0, 3402, true, 0x3, true, false}
        , {"Arte \"HD\"", 1, 201, true, 0, false, true}
        , {"Radio Uno", 0, 3410, false, 0x100, false, false}
        , {"News", 2, 7, true, 0x80, false, false}
        , {"News", 2, 7, true, 0, false, false}
        , {"News 24", 2, 7, true, 0x2, false, false}
        , {"Jazz FM", 2, 50, false, 0x4, true, true}
        , {"Sport", 1, 202, true, 0x8001, false, false}
        , {"Sport", 3, 202, true, 0, false, false}
        , {"Mix; FM, \"live\"", 3, 7, false, 0x10, false, false}
        , {"Kino", 3, 7, true, 0, false, true}
        , {"Ёлка", 0, 3403, true, 0xFF00, true, true}
    };
    for (const Svc &s : services) {
        db.ServiceTable.append();
        setText(db.ServiceTable, SvcF::Name, s.name);
        db.ServiceTable.setInt(SvcF::SvcId, s.sid);
        db.ServiceTable.setInt(SvcF::TpIdx, s.transponder);
        db.ServiceTable.setInt(SvcF::SatIdx, transponders[s.transponder].satellite);
        db.ServiceTable.setInt(SvcF::TypCh, s.tv ? 1 : 0);
        db.ServiceTable.setInt(SvcF::FavIdx, static_cast<std::int32_t>(s.favIdx));
        db.ServiceTable.setBool(SvcF::IsLock, s.lock);
        db.ServiceTable.setBool(SvcF::IsSkip, s.skip);
        db.ServiceTable.post();
    }
    for (int g = 0; g < 16; ++g) {
        db.GroupFavTable.append();
        // Names count from 1 and mask bits from 0, so bit 8 belongs to "Group 9".
        db.GroupFavTable.setText(GroupF::Name, "Group " + std::to_string(g + 1));
        db.GroupFavTable.post();
    }
    db.AttachControls();
    doc.VersionText = "7R0 1.08";
}

// Turns the database as it stands into the bytes of a file. Filters are cleared and controls
// detached while the image is built, and the controls are attached again afterwards. It serves a
// new database, a filled one and one changed by apply alike.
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
    // A stream that did not open is already in a failed state and ignores the write, so this one
    // test covers both a failed open and a failed write.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s  %zu bytes\n", path.c_str(), bytes.size());
    return true;
}

// The lines of text in the opposite order.
std::string reversedLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Without a final line feed, end is npos and the count is huge, which substr cuts to the
        // rest of the text. A final line feed adds no empty line, because the loop stops at the
        // end of the text: "a\nb\n" and "a\nb" both become "b\na\n".
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    std::reverse(lines.begin(), lines.end());
    std::string out;
    for (const std::string &line : lines)
        out += line + "\n";
    return out;
}

// Every line feed made a carriage return and a line feed.
std::string crlf(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        // A carriage return already in front of the line feed is not looked for, so the text
        // should come in with bare line feeds.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Keys without their satellite part, as lists of other receivers give them.
std::string withoutPositions(std::string text)
{
    // A comma directly followed by S is taken for the start of a key, wherever it stands. The
    // erasure runs from the S through the next dash and leaves the comma: ",S13.0E-318-12400-3401"
    // becomes ",318-12400-3401". The search then goes on behind that comma.
    for (std::size_t at = text.find(",S"); at != std::string::npos; at = text.find(",S", at + 1)) {
        const std::size_t dash = text.find('-', at);
        if (dash != std::string::npos)
            text.erase(at + 1, dash + 1 - (at + 1));
    }
    return text;
}

Bytes bytesOf(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

// Puts two files into one seed for diff, with DiffSeparator between them, the first file in front.
Bytes joined(const Bytes &a, const Bytes &b)
{
    Bytes both = a;
    both.insert(both.end(), vantrelfuzz::DiffSeparator.begin(), vantrelfuzz::DiffSeparator.end());
    both.insert(both.end(), b.begin(), b.end());
    return both;
}

// The document works on the database beside it. Members are initialised in the order they are
// declared, so db has to stay above doc.
struct Loaded
{
    TDM_7zi db;
    CFdu doc{db};
};

bool load(Loaded &into, const std::string &path)
{
    const FduLoadOutcome outcome = OpenFduFile(into.db, into.doc, path);
    if (!outcome.loaded())
        std::fprintf(stderr, "%s does not load: %s\n", path.c_str(), outcome.message.c_str());
    return outcome.loaded();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    // Existing folders are accepted and missing parents are made, so the program can be run again
    // on the same DIR; seeds of the same name are then overwritten.
    for (const char *target : {"fdu_load", "list_csv", "list_txt", "list_json", "apply", "diff"})
        std::filesystem::create_directories(root + "/" + target);
    const std::string dir = root + "/fdu_load";

    TDM_7zi emptyDb;
    CFdu emptyDoc(emptyDb);
    const Bytes empty = savedImage(emptyDb, emptyDoc);

    TDM_7zi db;
    CFdu doc(db);
    fillSmallDatabase(db, doc);
    const Bytes full = savedImage(db, doc);
    const std::vector<SubBlock> blocks = subBlocks(full);

    TDM_7zi channelDb;
    CFdu channelDoc(channelDb);
    fillChannelDatabase(channelDb, channelDoc);
    const Bytes channels = savedImage(channelDb, channelDoc);

    std::vector<Bytes> stored;
    std::vector<Bytes> withCrc;
    std::vector<Bytes> nestedInner;
    Bytes version;
    Bytes satellites;
    for (const SubBlock &b : blocks) {
        stored.push_back(blockBytes(b, formFor(b, Form::Stored)));
        withCrc.push_back(blockBytes(b, formFor(b, Form::StoredWithCrc)));
        // The version block is kept out of the inner container and stands beside it in the root of
        // nested-small.fdu. The other blocks go inside, in the form just pushed to stored.
        if (b.id == VersionBlockId)
            version = blockBytes(b, Form::Stored);
        else
            nestedInner.push_back(stored.back());
        // This block also serves alone as the root of root-satellites.fdu, with no container
        // around it. It is stored whatever formFor() would say.
        if (b.id == 0xFD030200)
            satellites = blockBytes(b, Form::Stored);
    }

    bool ok = writeSeed(dir, "saved-empty.fdu", empty);
    // The call stands before "&& ok" here and below so that it is made even after a failure. The
    // other way round, one failed seed would skip the rest.
    ok = writeSeed(dir, "saved-small.fdu", full) && ok;
    const Bytes storedSmall = fdutest::fduFile(container(stored));
    ok = writeSeed(dir, "stored-small.fdu", storedSmall) && ok;
    ok = writeSeed(dir, "crc-small.fdu", fdutest::fduFile(container(withCrc))) && ok;
    ok = writeSeed(dir, "nested-small.fdu", fdutest::fduFile(container({version, container(nestedInner)}))) && ok;
    ok = writeSeed(dir, "root-satellites.fdu", fdutest::fduFile(satellites)) && ok;
    ok = writeSeed(dir, "saved-channels.fdu", channels) && ok;
    // The next step reads two of these files back, so there is no point in going on without them.
    if (!ok)
        return 1;

    // The lists are made from the files as they load, as export makes them.
    Loaded small;
    Loaded listed;
    if (!load(small, dir + "/saved-small.fdu") || !load(listed, dir + "/saved-channels.fdu"))
        return 1;
    const auto exported = [](const Loaded &from, ExportFormat format) {
        return exportServices(from.db, format);
    };
    // The three lists are taken now because applying a list further down changes listed.db in
    // place. The seeds made from them have to show the channels as saved-channels.fdu holds them.
    const std::string csv = exported(listed, ExportFormat::Csv);
    const std::string txt = exported(listed, ExportFormat::Txt);
    const std::string json = exported(listed, ExportFormat::Json);

    const std::string csvDir = root + "/list_csv";
    ok = writeSeed(csvDir, "export-channels.csv", bytesOf(csv)) && ok;
    ok = writeSeed(csvDir, "export-small.csv", bytesOf(exported(small, ExportFormat::Csv))) && ok;
    // The byte order mark is added last. Put on before the reversal, it would move to the end with
    // the first line.
    ok = writeSeed(csvDir, "reversed-crlf-bom.csv", bytesOf("\xEF\xBB\xBF" + crlf(reversedLines(csv)))) && ok;
    ok = writeSeed(csvDir, "cp1251-no-positions.csv", bytesOf(utf8ToCp1251(withoutPositions(csv)))) && ok;
    // Among the rows are a name without a key, blanks around fields, a key without its satellite,
    // doubled quotes with a field too many, a number that is not one, a direction letter Q, blank
    // lines and a quote left open at the end.
    ok = writeSeed(csvDir, "hand-edited.csv",
                   bytesOf(",1,,,\"Named only\",DST0\n"
                           ",2,, S13.0E-318-12400-3401 ,\"Rai 1\", DST0 , 1 L\n"
                           ",3,,1-1019-50,\"Jazz, \"\"FM\"\"\",DSR0,38LS,extra\n"
                           ",4,,S5.0W-1-1019-7,News,DST0,\n"
                           ",x,,S13.0E-1-2-3,\"Bad number\",DST0,\n"
                           ",5,,S13.0Q-1-2-5,\"Bad key\",DSX0,9Z\n"
                           "\n  \t\n"
                           ",6,,S19.2E-1-1019-7,\"Open quote,DSR0,\n"))
         && ok;

    const std::string txtDir = root + "/list_txt";
    ok = writeSeed(txtDir, "export-channels.txt", bytesOf(txt)) && ok;
    ok = writeSeed(txtDir, "export-small.txt", bytesOf(exported(small, ExportFormat::Txt))) && ok;
    ok = writeSeed(txtDir, "reversed-crlf-bom.txt", bytesOf("\xEF\xBB\xBF" + crlf(reversedLines(txt)))) && ok;
    ok = writeSeed(txtDir, "cp1251.txt", bytesOf(utf8ToCp1251(txt))) && ok;
    // The second name contains the separator itself. Then come lines with no key or an empty one,
    // the number 0, 2147483648, which is one more than a signed 32-bit integer holds, a key of two
    // parts, and a line without a separator.
    ok = writeSeed(txtDir, "hand-edited.txt",
                   bytesOf("1;Rai 1;S13.0E-318-12400-3401\n"
                           " 2 ;Mix; FM;1-1019-7\n"
                           "3;Named only\n"
                           "4;No key either;\n"
                           "0;Zero;1-2-3\n"
                           "2147483648;Too big;1-2-3\n"
                           "5;Bad key;1-2\n"
                           "no separator\n"))
         && ok;

    const std::string jsonDir = root + "/list_json";
    ok = writeSeed(jsonDir, "export-channels.json", bytesOf(json)) && ok;
    ok = writeSeed(jsonDir, "export-small.json", bytesOf(exported(small, ExportFormat::Json))) && ok;
    ok = writeSeed(jsonDir, "export-empty.json", bytesOf(exportServices(emptyDb, ExportFormat::Json))) && ok;
    const std::string smallJson = exported(small, ExportFormat::Json);
    // Cut by bytes at half the length, so the end leaves the outer brackets open and may fall
    // inside a string or a multibyte character.
    ok = writeSeed(jsonDir, "cut-short.json", bytesOf(smallJson.substr(0, smallJson.size() / 2))) && ok;
    ok = writeSeed(jsonDir, "hand-edited.json",
                   bytesOf("\xEF\xBB\xBF{\"groups\": [\"Fav\", null],\r\n\"services\": [\r\n"
                           "{\"kind\": \"tv\", \"N\": 1, \"key\": \"S13.0E-318-12400-3401\", \"favouriteGroups\": [0, 15],"
                           " \"service\": {\"Name\": \"Rai \\u0031\", \"IsLock\": false, \"IsSkip\": true}},\r\n"
                           "{\"kind\": \"radio\", \"N\": 2, \"key\": \"1-1019-50\", \"service\": {\"Name\": \"Jazz\"},"
                           " \"transponder\": {\"Freq\": 11012}},\r\n"
                           "{\"kind\": \"data\", \"N\": 3, \"key\": null, \"service\": {\"Name\": \"Ёлка\"}},\r\n"
                           "{\"N\": \"4\", \"key\": \"S13.0Q-1-2-3\"}, 5, [],\r\n"
                           "{\"N\": 6, \"favouriteGroups\": [16], \"service\": {\"IsLock\": 1, \"IsSkip\": false}}\r\n"
                           "]}\r\n"))
         && ok;

    // apply's lists are taken to saved-channels.fdu.
    const std::string applyDir = root + "/apply";
    ok = writeSeed(applyDir, "reversed.csv", bytesOf(reversedLines(csv))) && ok;
    // Without positions the keys of "News" on 5.0W and "Kino" on 19.2E are both 1-1019-7, so one
    // key fits services on two satellites.
    ok = writeSeed(applyDir, "reversed-no-positions.csv", bytesOf(withoutPositions(reversedLines(csv)))) && ok;
    ok = writeSeed(applyDir, "reversed.txt", bytesOf(reversedLines(txt))) && ok;
    ok = writeSeed(applyDir, "export.json", bytesOf(json)) && ok;
    // "Sport" is in groups 0 and 15 and unlocked in the database, so groups 1 and 15 with a lock
    // differ from it in both. The other entries have an empty key with a name, a name without kind
    // or key, and a key without a name.
    ok = writeSeed(applyDir, "hand-edited.json",
                   bytesOf("{\"services\": [\n"
                           "{\"kind\": \"tv\", \"N\": 1, \"key\": \"S13.0E-318-5400-202\", \"favouriteGroups\": [1, 15],"
                           " \"service\": {\"Name\": \"Sport\", \"IsLock\": true, \"IsSkip\": false}},\n"
                           "{\"kind\": \"radio\", \"N\": 1, \"key\": \"\", \"service\": {\"Name\": \"Jazz FM\"}},\n"
                           "{\"N\": 2, \"service\": {\"Name\": \"Kino\"}},\n"
                           "{\"kind\": \"tv\", \"N\": 3, \"key\": \"1-1019-7\"}\n"
                           "]}\n"))
         && ok;
    // "Sport" and "News" each fit two services and "Nobody" fits none. The number 1 comes three
    // times, for one TV and two radio services.
    ok = writeSeed(applyDir, "names-only.txt",
                   bytesOf("1;Sport\n2;Kino\n3;News\n4;Ёлка\n1;Jazz FM\n5;Nobody\n1;Radio Uno\n"))
         && ok;
    ok = writeSeed(applyDir, "small.fdu", full) && ok;
    // Stored blocks leave the names open to the fuzzer.
    ok = writeSeed(applyDir, "stored-small.fdu", storedSmall) && ok;

    // The channels with the reversed list applied, for diff to find moves
    // and new flags in.
    const ApplySummary reorder = applyChannelList(listed.db, listed.doc,
                                                  readChannelList(",1,,S13.0E-318-5400-202,\"Sport\",DST0,2\n"
                                                                  + reversedLines(csv)));
    // Unchanged channels would give diff two halves with nothing to find between them, so this
    // counts as a failure.
    if (!reorder.changed) {
        std::fprintf(stderr, "the reversed list changed nothing\n");
        return 1;
    }
    const Bytes reordered = savedImage(listed.db, listed.doc);
    ok = writeSeed(applyDir, "reordered-channels.fdu", reordered) && ok;
    const std::string diffDir = root + "/diff";
    ok = writeSeed(diffDir, "channels-reordered.bin", joined(channels, reordered)) && ok;
    ok = writeSeed(diffDir, "small-channels.bin", joined(full, channels)) && ok;
    ok = writeSeed(diffDir, "empty-small.bin", joined(empty, full)) && ok;
    ok = writeSeed(diffDir, "channels-alone.fdu", channels) && ok;
    // Both halves hold the same sub-blocks, stored in the first and packed in the second, so the
    // bytes differ while the records agree.
    ok = writeSeed(diffDir, "stored-small-saved-small.bin", joined(storedSmall, full)) && ok;
    return ok ? 0 : 1;
}
