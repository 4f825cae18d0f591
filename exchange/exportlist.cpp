/*
 * Writes the services of a database as csv, txt or json text. exportServices reads the catalogue
 * once and goes through it twice, first for TV and then for radio. Csv and txt get one short line
 * per service, while json adds the full service, transponder and satellite records, found through
 * maps by Code. The helpers append to one output string and keep no state between calls. Names are
 * held in Windows-1251 and leave as UTF-8.
 */
#include "exportlist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "DataModule_7zi.h"
#include "listflags.h"
#include "servicecatalog.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

// Editor text (Windows-1251) as a JSON string in UTF-8. Written here rather
// than through a JSON library: the json export of a full file writes some
// two million values.
void appendJsonString(std::string &out, std::string_view cp1251)
{
    // Plain ASCII is the same in both encodings, so the common case needs no converted copy. When
    // there is one, it has to live as long as the view into it.
    const bool ascii = std::all_of(cp1251.begin(), cp1251.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string converted = ascii ? std::string() : cp1251ToUtf8(cp1251);
    const std::string_view text = ascii ? cp1251 : std::string_view(converted);
    out += '"';
    for (char c : text) {
        // Without the cast, bytes of multi-byte UTF-8 characters could be negative and be taken
        // for control characters. They pass through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static constexpr char Hex[] = "0123456789abcdef";
            out += "\\u00";
            out += Hex[u >> 4];
            out += Hex[u & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendNumber(std::string &out, double d)
{
    // JSON has no way to write infinity or NaN as a number.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buffer[32];
    // Gives the shortest text that reads back as the same double, with a point whatever the
    // locale. So 0.1 stays 0.1, while 27500 comes out without a point and gets .0 below.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    out += text;
    // A whole number still reads back as a floating-point value.
    if (ec == std::errc() && text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

// Tries the alternatives in turn and takes what remains as text. A further type in Value needs its
// own branch, or std::get throws here.
void appendValue(std::string &out, const Value &v)
{
    if (const auto *i = std::get_if<std::int32_t>(&v))
        out += std::to_string(*i);
    else if (const auto *d = std::get_if<double>(&v))
        appendNumber(out, *d);
    else if (const auto *b = std::get_if<bool>(&v))
        out += *b ? "true" : "false";
    else
        appendJsonString(out, std::get<std::string>(v));
}

// The fields of one table as the json export writes them, with their keys
// made once.
struct JsonField
{
    int field;
    FieldType type;
    bool stored;  // a data field, read in place; lookups and calculations go through value()
    std::string key;  // "Name": 
};

std::vector<JsonField> jsonFields(const Table &table)
{
    std::vector<JsonField> fields;
    for (int f = 0; f < table.fieldCount(); ++f) {
        const FieldDef &def = table.fieldDef(f);
        // The field name goes into the key as it is, so it must not contain characters that JSON
        // needs escaped.
        fields.push_back({f, def.type, def.kind == FieldKind::Data, "\"" + def.name + "\": "});
    }
    return fields;
}

// A null record is written as null, so a service without a transponder or satellite still has
// those members in its object.
void appendRecord(std::string &out, const RecordView &record, const std::vector<JsonField> &fields)
{
    if (record.isNull()) {
        out += "null";
        return;
    }
    out += '{';
    bool first = true;
    for (const JsonField &f : fields) {
        if (!first)
            out += ", ";
        first = false;
        out += f.key;
        if (!f.stored) {
            appendValue(out, record.value(f.field));
            continue;
        }
        switch (f.type) {
        case FieldType::Float: appendNumber(out, record.asFloat(f.field)); break;
        case FieldType::Boolean: out += record.asBool(f.field) ? "true" : "false"; break;
        case FieldType::Text: appendJsonString(out, record.asText(f.field)); break;
        // Types without a case of their own are read as integers, and a new field type would land
        // here too.
        default: out += std::to_string(record.asInt(f.field)); break;
        }
    }
    out += '}';
}

// Relies on field 0 being the Code in the tables passed in. If a Code occurs twice, emplace keeps
// the record stored first.
std::unordered_map<std::int32_t, RecordView> byCode(const Table &table)
{
    std::unordered_map<std::int32_t, RecordView> map;
    for (int p = 1; p <= table.totalRecordCount(); ++p) {
        const RecordView r = table.atPosition(p);
        map.emplace(r.asInt(0), r);
    }
    return map;
}

// An unknown Code gives a null record, which callers test for or pass on to appendRecord.
RecordView find(const std::unordered_map<std::int32_t, RecordView> &map, std::int32_t code)
{
    const auto it = map.find(code);
    return it == map.end() ? RecordView() : it->second;
}

// A list line cannot hold a line break, which a name from a file may have:
// it is written as a space, so that the line stays one line and the
// others keep their places.
char listChar(char c)
{
    return c == '\n' || c == '\r' ? ' ' : c;
}

// Service 12 starts as ",12,,", then come the key, the quoted name, the kind and the flags. The
// leading comma matters, because readChannelList knows a csv list by it. A quote inside the name
// is doubled, so A"B is written as "A""B".
void appendCsvLine(std::string &out, const ServiceInfo &s)
{
    out += ",";
    out += std::to_string(s.number);
    out += ",,";
    // The view points into a temporary, which lives until the end of this statement. Keeping the
    // view in a variable would leave it dangling.
    out += KeyText(s.key, true).view();
    out += ",\"";
    for (char c : cp1251ToUtf8(s.name)) {
        if (c == '"')
            out += '"';
        out += listChar(c);
    }
    out += "\",";
    out += s.tv ? "DST0" : "DSR0";
    out += ',';
    out += formatListFlags(s.favIdx, s.lock, s.skip);
    out += '\n';
}

// The line is number, name and key separated by semicolons. Nothing in it states TV or radio, so
// only the order of the export separates the two.
void appendTxtLine(std::string &out, const ServiceInfo &s)
{
    out += std::to_string(s.number);
    out += ';';
    for (char c : cp1251ToUtf8(s.name))
        out += listChar(c);
    out += ';';
    out += KeyText(s.key, false).view();
    out += '\n';
}

std::string exportJson(const TDM_7zi &db, const std::vector<ServiceInfo> &services)
{
    const std::vector<JsonField> serviceFields = jsonFields(db.ServiceTable);
    const std::vector<JsonField> transponderFields = jsonFields(db.TrTable);
    const std::vector<JsonField> satelliteFields = jsonFields(db.SatelliteTable);
    // Built once for the whole export, so that each service costs a few hash lookups rather than a
    // search through the tables.
    const auto satellites = byCode(db.SatelliteTable);
    const auto transponders = byCode(db.TrTable);
    const auto groups = byCode(db.GroupFavTable);
    std::string out;
    // About a kilobyte a service: growing a string of tens of megabytes step
    // by step would copy it over and over.
    out.reserve(4096 + services.size() * 1152);
    out += "{\n  \"groups\": [";
    // A missing group is written as null rather than left out, so that a position in the array
    // remains the group number used in favouriteGroups.
    for (int g = 0; g < FavouriteGroupCount; ++g) {
        out += g == 0 ? "" : ", ";
        const RecordView group = find(groups, g);
        if (group.isNull())
            out += "null";
        else
            appendJsonString(out, group.asText(GroupF::Name));
    }
    out += "],\n  \"services\": [";
    bool first = true;
    for (const bool tv : {true, false}) {
        for (const ServiceInfo &s : services) {
            if (s.tv != tv)
                continue;
            out += first ? "\n    {" : ",\n    {";
            first = false;
            out += "\"kind\": ";
            out += tv ? "\"tv\"" : "\"radio\"";
            out += ", \"N\": " + std::to_string(s.number) + ", \"key\": \"" + formatKey(s.key, true) + '"';
            out += ", \"favouriteGroups\": [";
            bool firstGroup = true;
            for (int g = 0; g < FavouriteGroupCount; ++g) {
                // One bit stands for one group: a favIdx of 0x5 is written as "0, 2".
                if (s.favIdx & (1u << g)) {
                    out += firstGroup ? "" : ", ";
                    out += std::to_string(g);
                    firstGroup = false;
                }
            }
            out += "],\n     \"service\": ";
            appendRecord(out, s.record, serviceFields);
            const RecordView tp = find(transponders, s.record.asInt(SvcF::TpIdx));
            // The transponder decides which satellite is written. The service's own SatIdx is used
            // only when its transponder cannot be found.
            const RecordView sat
                = find(satellites, tp.isNull() ? s.record.asInt(SvcF::SatIdx) : tp.asInt(TrF::SatIdx));
            out += ",\n     \"transponder\": ";
            appendRecord(out, tp, transponderFields);
            out += ",\n     \"satellite\": ";
            appendRecord(out, sat, satelliteFields);
            out += '}';
        }
    }
    // Without services the array closes on the line it was opened on, giving []. Otherwise the
    // bracket goes on a line of its own.
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace

// Names match exactly, so "CSV" in capitals gives no format.
std::optional<ExportFormat> exportFormatNamed(std::string_view name)
{
    if (name == "csv")
        return ExportFormat::Csv;
    if (name == "txt")
        return ExportFormat::Txt;
    if (name == "json")
        return ExportFormat::Json;
    return std::nullopt;
}

std::string exportServices(const TDM_7zi &db, ExportFormat format)
{
    const std::vector<ServiceInfo> services = catalogServices(db);
    if (format == ExportFormat::Json)
        return exportJson(db, services);
    std::string out;
    // A guess at the line length that saves regrowing; longer lines still fit, as the string
    // grows.
    out.reserve(services.size() * 64);
    // Two passes put TV before radio and keep the catalogue order within each kind, as the json
    // export does.
    for (const bool tv : {true, false}) {
        for (const ServiceInfo &s : services) {
            if (s.tv != tv)
                continue;
            // Json has already returned above, so whatever is not csv here is txt. A new format
            // would need its own branch.
            if (format == ExportFormat::Csv)
                appendCsvLine(out, s);
            else
                appendTxtLine(out, s);
        }
    }
    return out;
}

}  // namespace vantrel
