#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fielddef.h"

namespace vantrel
{

class RecordView;
class TDM_7zi;

// The tables whose fields the file holds as a user can change them.
enum class LimitedTable : std::uint8_t
{
    Satellite
    , Lnb
    , Transponder
    , Service
    , Timer
    , Group
};

enum class LimitKind : std::uint8_t
{
    Number  // an integer from min to max
    , Tenths  // a number stored in tenths: min to max tenths, one decimal at most
    , TimeOfDay  // seconds from min to max, stored as hour and minute
    , Name  // receiver text of at most max characters
};

// What one field of the file can hold: the one table that the save's check,
// the file check and the editor's cells all read.
struct FieldLimit
{
    int field = 0;
    LimitKind kind = LimitKind::Number;
    std::int64_t min = 0;
    std::int64_t max = 0;
};

// The limits of the fields of table that the file stores as the table holds
// them. Fields the save rewrites (N, NameIndex), derives or never writes
// (CaSystem, Used of a transponder) and links between tables have none.
std::span<const FieldLimit> FieldLimitsOf(LimitedTable table);

// The limit of one field, or null when the field has none (see FieldLimitsOf).
const FieldLimit *FieldLimitOf(LimitedTable table, int field);

// The limited table that a table of the channel database is, by the table's
// name ("SatelliteTable", "TrTable", ...); none for the others.
std::optional<LimitedTable> LimitedTableNamed(std::string_view tableName);

// Whether the file keeps field otherwise than as a user sees it: N and
// NameIndex are renumbered by the save (an LNB's N is not stored at all),
// CaSystem follows CaSystemId. An edit of such a field would be gone after
// the save.
bool SaveRewrites(LimitedTable table, int field);

// Whether the receiver gives the Windows-1251 character c back as it was
// written: false for a zero byte, the dropped emphasis codes and the
// letters the receiver reads as others (ё comes back as И).
bool ReceiverKeeps(char c);

// Why the file cannot hold value in field of table, for the record whose
// other fields record holds (a service name depends on its code page; record
// may be null for a value alone). Empty when it can. UTF-8, fit for a user,
// naming the offending character or value and what the field holds.
std::string WhyNotStorable(LimitedTable table, int field, const Value &value, RecordView record);

// Why a value entered by a user would not come back from the file as
// entered: what WhyNotStorable says, and besides a value the file stores but
// the load reads otherwise (a blank service name comes back as "SVC_" and
// the service's id, with code page 0). The save lets the latter through as
// the load's own change; an edit is refused it.
std::string WhyNotKept(LimitedTable table, int field, const Value &value, RecordView record);

// A value in the tables that the file cannot hold, named as the user knows
// its record.
struct UnstorableValue
{
    std::string table;  // the caption of the page or panel that shows the table
    int number = 0;     // the row's N (for timers, the row's place)
    std::string name;   // UTF-8; empty for records without a name
    std::string field;  // the column title
    std::string reason;  // from WhyNotStorable
    // Where the record lies, for a lead to it: the table's own name, its
    // 1-based stored position and its Code.
    std::string tableName;
    int position = 0;
    std::int32_t code = 0;

    // One line fit for a user.
    std::string message() const;
};

// The values of db that the file cannot hold, in table order, at most limit
// of them; none when every value can be stored as it is.
std::vector<UnstorableValue> FindUnstorableValues(const TDM_7zi &db, std::size_t limit = 1);

}  // namespace vantrel
