#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>

namespace vantrel
{

class RecordView;
class Table;

enum class FieldType : std::uint8_t
{
    AutoInc  // 32-bit integer given out by the table on insertion
    , Integer
    , Float
    , Boolean
    , Text  // Windows-1251 bytes, at most FieldDef::size characters
    , Time  // seconds since midnight; a whole day (86400) is allowed for durations
    , Date  // days since 1970-01-01
};

enum class FieldKind : std::uint8_t
{
    Data  // stored in the record
    , Lookup  // result field of the record of another table whose key matches
    , Calculated  // computed by FieldDef::calculate whenever it is read
};

enum class Alignment : std::uint8_t
{
    Left
    , Centre
};

// A field value. Integer, AutoInc, Time and Date fields hold int32; Float holds
// double; Boolean holds bool; Text holds Windows-1251 bytes.
using Value = std::variant<std::int32_t, double, bool, std::string>;

using CalcFunction = std::function<Value(const RecordView &)>;

struct FieldDef
{
    std::string name;
    FieldType type = FieldType::Integer;
    int size = 0;  // characters, for Text
    FieldKind kind = FieldKind::Data;

    // Presentation metadata read by grids. Labels are UTF-8 (they are not table data).
    bool shown = false;
    std::string label;  // column title; empty means the field name
    int width = 0;  // default column width in characters; 0 = grid default
    Alignment alignment = Alignment::Left;
    std::string editMask;
    bool readOnly = false;

    // Lookup fields: this table's keyField is compared with lookupKeyField of
    // lookupTable (all its posted records, whatever its filter); the value is
    // lookupResultField of the first match, or the type's empty value.
    const Table *lookupTable = nullptr;
    std::string keyField;
    std::string lookupKeyField;
    std::string lookupResultField;

    // Calculated fields.
    CalcFunction calculate;
};

// Raised for misuse of a table (no current record, wrong state, unknown field,
// duplicate key) and for filter or sort texts that do not parse. what() is a
// message fit to show to a user.
class TableError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vantrel
