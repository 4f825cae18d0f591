/*
 * Builds the bytes of single satellite, transponder, service and timer records and of name tables,
 * so tests can state section contents field by field. Each builder starts from a zeroed buffer of
 * the record's fixed size and writes little-endian values at fixed offsets, so bytes without a
 * field stay zero. The structs carry defaults, and a test sets just the fields it cares about. The
 * results are joined with records and then wrapped by the helpers of fdubuilder.h.
 */
#pragma once

// Record images of the FDU sections, written out by hand for tests.

#include <string>
#include <string_view>
#include <vector>

#include "fdubuilder.h"

namespace fdutest
{

// The name field is 32 bytes: a longer name is cut there and then has no terminating zero, a
// shorter one is followed by zeros.
inline Bytes satelliteRecord(std::string_view name, std::int16_t usals = 0, std::uint16_t position = 0,
                             std::uint8_t lnb = 0)
{
    Bytes r(48, 0);
    for (std::size_t i = 0; i < name.size() && i < 32; ++i)
        r[i] = static_cast<std::uint8_t>(name[i]);
    // The cast keeps the two's complement bits, so -5 is stored as FB FF.
    putU16(r, 32, static_cast<std::uint16_t>(usals));
    putU16(r, 34, position);
    r[36] = lnb;
    return r;
}

struct TpRecord
{
    std::uint16_t freq = 11766, sr = 27500, onid = 1, tsid = 1, sat = 0, nameIndex = 0, flags = 0;
};
inline Bytes transponderRecord(const TpRecord &t)
{
    Bytes r(16, 0);
    putU16(r, 0, t.freq);
    putU16(r, 2, t.sr);
    putU16(r, 4, t.onid);
    putU16(r, 6, t.tsid);
    putU16(r, 8, t.sat);
    putU16(r, 10, t.nameIndex);
    putU16(r, 12, t.flags);
    return r;
}

struct SvcRecord
{
    std::uint16_t svcId = 100, lcn = 0, pmt = 256, pcr = 257, video = 258, audioWord = 0, nameIndex = 0, tpIdx = 0;
    std::uint32_t favIdx = 0, caSystemId = 0;
    std::uint16_t curCa = 0;
    std::uint8_t serviceFlags = 0, soundFlags = 0;
    std::uint16_t resBit = 0;
};
inline Bytes serviceRecord(const SvcRecord &s)
{
    Bytes r(40, 0);
    putU16(r, 0, s.svcId);
    putU16(r, 2, s.lcn);
    putU16(r, 4, s.pmt);
    putU16(r, 6, s.pcr);
    putU16(r, 8, s.video);
    putU16(r, 10, s.audioWord);
    putU16(r, 12, s.nameIndex);
    putU16(r, 14, s.tpIdx);
    putU32(r, 16, s.favIdx);
    putU32(r, 20, s.caSystemId);
    putU16(r, 24, s.curCa);
    r[26] = s.serviceFlags;
    r[27] = s.soundFlags;
    putU16(r, 28, s.resBit);
    return r;
}

struct TimerRecord
{
    std::uint8_t startMinute = 0, startHour = 20;
    std::uint16_t startDate = 54466;  // 2008-01-01
    std::uint8_t endMinute = 0, endHour = 21;
    std::uint16_t serviceNumber = 0;
    std::uint8_t modeKind = 0x10, type = 1, days = 0;
};
inline Bytes timerRecord(const TimerRecord &t)
{
    Bytes r(20, 0);
    r[0] = t.startMinute;
    r[1] = t.startHour;
    putU16(r, 2, t.startDate);
    r[4] = t.endMinute;
    r[5] = t.endHour;
    // The end date repeats the start date, so a timer built here ends on the day it starts.
    putU16(r, 6, t.startDate);
    putU16(r, 8, 255);
    putU16(r, 10, t.serviceNumber);
    r[16] = t.modeKind;
    r[17] = t.type;
    r[18] = t.days;
    r[19] = 1;
    return r;
}

// Concatenates record images.
inline Bytes records(const std::vector<Bytes> &parts)
{
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// NameBlock data from raw entries (each entry's bytes already include their terminator).
inline Bytes nameData(const std::vector<Bytes> &entries)
{
    const std::size_t n = entries.size();
    Bytes d((16 + 4 * n + 3) & ~std::size_t{3}, 0);
    putU16(d, 0, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        // The offset is taken before the entry is appended and counts from the start of the data.
        // With entries of 2 and 3 bytes the offsets are 24 and 26, as nothing pads the entries.
        putU32(d, 16 + 4 * i, static_cast<std::uint32_t>(d.size()));
        d.insert(d.end(), entries[i].begin(), entries[i].end());
    }
    return d;
}

// An empty string gives a single zero byte, which is still a complete entry for nameData.
inline Bytes zstr(std::string_view s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

}  // namespace fdutest
