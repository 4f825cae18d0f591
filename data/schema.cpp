/*
 * Holds the column lists of the tables as compact rows and expands them into field definitions.
 * Each public function passes its rows to build(), which copies them one by one in the given
 * order. That order is a contract: code elsewhere addresses fields by the numbers of the enums in
 * schema.h, so a row and its enum entry must be added, moved or removed together. RecordLayout
 * also requires the first row to be a stored integer, which is why the lists start with Code.
 */
#include "schema.h"

namespace vantrel
{

namespace
{

// One row of a column list. Rows are filled by position, so the order of these members is the
// order of values in each row. The defaults let a row stop early: {"ResByte", Int} is a hidden,
// stored, left-aligned column.
struct Col
{
    const char *name;
    FieldType type;
    // The layout uses this only for stored text, as the number of characters without the length
    // byte.
    int size = 0;
    bool shown = false;
    const char *label = "";
    int width = 0;
    Alignment alignment = Alignment::Left;
    FieldKind kind = FieldKind::Data;
    const char *editMask = "";
};

std::vector<FieldDef> build(std::initializer_list<Col> cols)
{
    std::vector<FieldDef> defs;
    defs.reserve(cols.size());
    for (const Col &c : cols) {
        FieldDef d;
        d.name = c.name;
        d.type = c.type;
        d.size = c.size;
        d.kind = c.kind;
        d.shown = c.shown;
        d.label = c.label;
        d.width = c.width;
        d.alignment = c.alignment;
        d.editMask = c.editMask;
        // Lookup and calculated values are worked out on reading and have no bytes to write to, so
        // they are marked read-only whatever the row says.
        d.readOnly = c.kind != FieldKind::Data;
        defs.push_back(std::move(d));
    }
    return defs;
}

// Short spellings that keep a row on one line. Data seldom appears because it is the default kind;
// it is written out only where an edit mask has to follow it.
constexpr FieldType AutoInc = FieldType::AutoInc;
constexpr FieldType Int = FieldType::Integer;
constexpr FieldType Float = FieldType::Float;
constexpr FieldType Bool = FieldType::Boolean;
constexpr FieldType Text = FieldType::Text;
constexpr FieldType Time = FieldType::Time;
constexpr FieldType Date = FieldType::Date;
constexpr Alignment Centre = Alignment::Centre;
constexpr Alignment Left = Alignment::Left;
constexpr FieldKind Data = FieldKind::Data;
constexpr FieldKind Lookup = FieldKind::Lookup;
constexpr FieldKind Calc = FieldKind::Calculated;
constexpr const char *TimeMask = "!90:00;1;_";

}  // namespace

// Columns: name, type, size, shown, label, width, alignment, kind, edit mask.
std::vector<FieldDef> satelliteFields()
{
    // Name keeps 32 characters, so a longer satellite name is cut when it is written.
    return build({
        {"Code", AutoInc, 0, false, "N", 8},
        {"N", Int, 0, true, "", 6, Centre},
        {"Name", Text, 32, true, "", 27},
        {"USALS", Float, 0, true, "", 10},
        {"Position", Int, 0, false, "", 12},
        {"Lnb_Index", Int, 0, false, "", 12},
    });
}

std::vector<FieldDef> lnbFields()
{
    // The two Diseqc name columns spell out Left only because the kind comes after the alignment.
    // The doubled backslash in a label is a C++ escape for a single one.
    return build({
        {"Code", AutoInc, 0, false, "N"},
        {"N", Int, 0, true, "", 3, Centre},
        {"Type", Int, 0, false, "type"},
        {"ResByte", Int},
        {"Freq", Int, 0, true, "Freq\\Single", 5},
        {"LowFreq", Int, 0, true, "LowFreq\\Universal", 10},
        {"HighFreq", Int, 0, true, "HighFreq\\Universal", 4},
        {"Diseqc10Name", Text, 10, true, "Diseqc 1.0 ", 6, Left, Lookup},
        {"Diseqc11Name", Text, 10, true, "Diseqc 1.1", 6, Left, Lookup},
        {"Diseqc10", Int},
        {"Diseqc11", Int},
        {"Legacy", Int},
        {"SkewHor", Int},
        {"SkewVer", Int},
        {"LnbPower", Bool, 0, true, "", 5},
        {"V12", Bool, 0, true, "", 3},
        {"Kh22", Bool, 0, true, "", 4},
        {"Positioner", Int},
        {"Used", Bool, 0, true, "", 3},
        {"ResBit", Int},
        {"PositionerIdx", Int},
    });
}

std::vector<FieldDef> transponderFields()
{
    // Polar_Lookup and SatName take no space in the record, whatever their size says. The stored
    // fields are twelve integers (48 bytes), NetName (33) and Used (1): 82 bytes, rounded up to
    // 88.
    return build({
        {"Code", AutoInc},
        {"N", Int, 0, true, "", 3, Centre},
        {"NetName", Text, 32, true, "", 5},
        {"Freq", Int, 0, true, "", 5},
        {"Sr", Int, 0, true, "", 4},
        {"OrgNetId", Int},
        {"TsId", Int, 0, true, "", 4},
        {"SatIdx", Int},
        {"NameIndex", Int},
        {"Polar", Int},
        {"EchoEit", Int},
        {"BellEit", Int},
        {"ResBit", Int},
        {"Polar_Lookup", Text, 1, true, "Polar", 4, Left, Lookup},
        {"SatName", Text, 32, true, "", 7, Left, Calc},
        {"Used", Bool},
    });
}

std::vector<FieldDef> serviceFields()
{
    // FavIdx is a bit mask with one bit for each of the groups 0 to 15. With the value 10 (bits 1
    // and 3), deleting the entry of group 3 leaves 2. SatName is calculated through SatIdx, so the
    // name itself is not stored with the service.
    return build({
        {"Code", AutoInc, 0, false, "", 6},
        {"N", Int, 0, true, "", 4, Centre},
        {"LogicalChNum", Int, 0, false, "N", 3},
        {"CodePage", Int},
        {"Name", Text, 32, true, "", 8},
        {"SvcId", Int, 0, true, "", 5},
        {"PmtPid", Int, 0, true, "", 6},
        {"PcrPid", Int, 0, true, "", 5},
        {"VideoPid", Int, 0, true, "", 7},
        {"AudioPid", Int, 0, true, "", 6},
        {"SatName", Text, 32, true, "", 8, Left, Calc},
        {"TpName", Int, 0, true, "", 7, Left, Calc},
        {"IsAc3", Bool, 0, false, "Ac3", 3},
        {"AudioAuto", Int},
        {"AudioRes", Int},
        {"NameIndex", Int},
        {"TpIdx", Int},
        {"FavIdx", Int},
        {"CaSystemId", Int},
        {"CurCaSystem", Int},
        {"TunerNum", Int},
        {"IsSkip", Bool, 0, false, "Skip", 4},
        {"IsCas", Bool, 0, false, "Cas", 3},
        {"IsLock", Bool, 0, false, "Lock", 4},
        {"IsRenamed", Int},
        {"IsEitAvail", Int},
        {"SoundMode", Int},
        {"SoundLevel", Int},
        {"MarkBit", Int},
        {"DelCheck", Int},
        {"ResBit", Int},
        {"TypCh", Int},
        {"SatIdx", Int},
        {"CaSystem", Text, 10, true, "", 7},
    });
}

std::vector<FieldDef> groupFavFields()
{
    // Name takes 128 bytes with its length byte, which makes the record 136 bytes, already a
    // multiple of 8.
    return build({
        {"Code", AutoInc},
        {"N", Int, 0, true, "", 0, Centre},
        {"Name", Text, 127, true},
    });
}

std::vector<FieldDef> favFields()
{
    // The delete rule of the services filters this table by the text "Service_Code", so that
    // column cannot be renamed here alone. SatName is stored, unlike the column of the same name
    // in the services: it is filled in when an entry is inserted.
    return build({
        {"Code", AutoInc, 0, true, "", 10},
        {"N", Int, 0, true, "", 0, Centre},
        {"GroupFav_Code", Int, 0, true, "", 16},
        {"Service_Code", Int, 0, true, "", 20},
        {"TypCh", Int, 0, true},
        {"SeviceName", Text, 32, true, "Sevice Name", 0, Left, Lookup},
        {"SatName", Text, 32, true},
    });
}

std::vector<FieldDef> alarmFields()
{
    // Times and dates are stored as 4-byte integers. The type, service type and mode each have a
    // hidden number column followed by a visible lookup column for its text; the days work the
    // same way with a calculated column. Rows with an edit mask must spell out alignment and kind,
    // since the mask is the last member.
    return build({
        {"Code", AutoInc, 0, false, "", 8},
        {"STime", Time, 0, true, "Время начала", 9, Left, Data, TimeMask},
        {"ETime", Time, 0, true, "Время конца", 9, Left, Data, TimeMask},
        {"LongTime", Time, 0, true, "Длит.", 10, Left, Data, TimeMask},
        {"SDate", Date, 0, true, "Дата начала", 8, Left, Data, "!99/99/00;1;_"},
        {"alarmDays", Int, 0, false, "", 10},
        {"alarmDaysName", Text, 50, true, "Дни недели", 0, Left, Calc},
        {"alarmType", Int, 0, false, "Тип", 9},
        {"alarmTypeName", Text, 10, true, "Тип", 0, Left, Lookup},
        {"alarmSvcType", Int, 0, false, "", 10},
        {"SvcTypeName", Text, 10, true, "", 0, Left, Lookup},
        {"alarmMode", Int, 0, false, "Режим", 10},
        {"alarmModeName", Text, 20, true, "Режим", 0, Left, Lookup},
        {"SvcIdx", Int, 0, false, "", 10},
        {"SvcName", Text, 32, true, "Канал", 0, Left, Lookup},
    });
}

// nameSize is not checked here; a value outside 0 to 255 is refused when a RecordLayout is built
// from the list. With 10, a record needs 4 + 11 = 15 bytes and takes 16.
std::vector<FieldDef> valueListFields(int nameSize)
{
    // Codes of a value list are plain integers, written when the list is filled.
    return build({
        {"Code", Int, 0, true},
        {"Name", Text, nameSize, true},
    });
}

}  // namespace vantrel
