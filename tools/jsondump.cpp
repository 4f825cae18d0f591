/*
 * Writes the loaded tables as JSON text straight to the stream, using nlohmann::json just to quote
 * strings and format doubles. writeJsonDump opens the object with two plain members and passes
 * each table to writeTable, which walks the records by position and lets fieldJson turn each value
 * into a literal. No document tree is built, so the order of the writes is the order of the
 * members, and commas and brackets have to be placed by hand.
 */
#include "jsondump.h"

#include <string>

#include <nlohmann/json.hpp>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "text1251.h"
#include "timetext.h"

namespace vantrel
{

namespace
{

// The conversion has to come first, because dump() throws on text that is not valid UTF-8.
std::string jsonString(const std::string &cp1251)
{
    return nlohmann::json(cp1251ToUtf8(cp1251)).dump();
}

// Times and dates are held as plain 32-bit integers, so the field type is checked before the
// value's own type; otherwise they would come out as bare numbers.
std::string fieldJson(const FieldDef &def, const RecordView &record, int field)
{
    const Value v = record.value(field);
    switch (def.type) {
    case FieldType::Time:
        return '"' + formatTime(std::get<std::int32_t>(v)) + '"';
    case FieldType::Date:
        return '"' + formatDate(std::get<std::int32_t>(v)) + '"';
    default:
        break;
    }
    if (const auto *i = std::get_if<std::int32_t>(&v))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&v))
        return nlohmann::json(*d).dump();
    if (const auto *b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    return jsonString(std::get<std::string>(v));
}

void writeTable(std::ostream &out, const Table &table)
{
    // The leading comma relies on writeJsonDump having written a member before the first table.
    out << ",\n  \"" << table.name() << "\": [";
    const int fields = table.fieldCount();
    // Keys are quoted once per table instead of once per record.
    std::vector<std::string> keys;
    for (int f = 0; f < fields; ++f)
        keys.push_back(nlohmann::json(table.fieldDef(f).name).dump() + ": ");
    // Stored order, whatever the view shows.
    const int total = table.totalRecordCount();
    // Positions count from 1, so the last record is at total itself.
    for (int p = 1; p <= total; ++p) {
        const RecordView record = table.atPosition(p);
        out << (p == 1 ? "\n    {" : ",\n    {");
        for (int f = 0; f < fields; ++f) {
            out << (f == 0 ? "" : ", ") << keys[static_cast<std::size_t>(f)]
                << fieldJson(table.fieldDef(f), record, f);
        }
        out << '}';
    }
    out << (total == 0 ? "]" : "\n  ]");
}

}  // namespace

void writeJsonDump(std::ostream &out, const CFdu &doc, const TDM_7zi &db)
{
    out << "{\n  \"fileSize\": " << doc.FileSize << ",\n  \"versionText\": " << jsonString(doc.VersionText);
    for (const Table *t : {&db.SatelliteTable, &db.LnbTable, &db.TrTable, &db.ServiceTable, &db.GroupFavTable,
                           &db.FavTable, &db.AlarmTable})
        writeTable(out, *t);
    out << "\n}\n";
}

}  // namespace vantrel
