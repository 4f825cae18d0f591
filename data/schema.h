#pragma once

#include <vector>

#include "fielddef.h"

namespace vantrel
{

// Field numbers of the record tables, in the order the tables present them
// (also the default column order of a grid).
namespace SatF {
enum : int { Code, N, Name, USALS, Position, Lnb_Index, Count };
}
namespace LnbF {
enum : int {
    Code, N, Type, ResByte, Freq, LowFreq, HighFreq, Diseqc10Name, Diseqc11Name, Diseqc10, Diseqc11, Legacy,
    SkewHor, SkewVer, LnbPower, V12, Kh22, Positioner, Used, ResBit, PositionerIdx, Count
};
}
namespace TrF {
enum : int {
    Code, N, NetName, Freq, Sr, OrgNetId, TsId, SatIdx, NameIndex, Polar, EchoEit, BellEit, ResBit, Polar_Lookup,
    SatName, Used, Count
};
}
namespace SvcF {
enum : int {
    Code, N, LogicalChNum, CodePage, Name, SvcId, PmtPid, PcrPid, VideoPid, AudioPid, SatName, TpName, IsAc3,
    AudioAuto, AudioRes, NameIndex, TpIdx, FavIdx, CaSystemId, CurCaSystem, TunerNum, IsSkip, IsCas, IsLock,
    IsRenamed, IsEitAvail, SoundMode, SoundLevel, MarkBit, DelCheck, ResBit, TypCh, SatIdx, CaSystem, Count
};
}
namespace GroupF {
enum : int { Code, N, Name, Count };
}
namespace FavF {
enum : int { Code, N, GroupFav_Code, Service_Code, TypCh, SeviceName, SatName, Count };
}
namespace AlarmF {
enum : int {
    Code, STime, ETime, LongTime, SDate, alarmDays, alarmDaysName, alarmType, alarmTypeName, alarmSvcType,
    SvcTypeName, alarmMode, alarmModeName, SvcIdx, SvcName, Count
};
}
// Value lists: Code (integer) and Name.
namespace ListF {
enum : int { Code, Name, Count };
}

// Field definitions of each table, lookups and calculations left unbound
// (the data module binds them to its own tables and rules).
std::vector<FieldDef> satelliteFields();
std::vector<FieldDef> lnbFields();
std::vector<FieldDef> transponderFields();
std::vector<FieldDef> serviceFields();
std::vector<FieldDef> groupFavFields();
std::vector<FieldDef> favFields();
std::vector<FieldDef> alarmFields();
std::vector<FieldDef> valueListFields(int nameSize);

}  // namespace vantrel
