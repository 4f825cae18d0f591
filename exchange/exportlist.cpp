#include "exportlist.h"

#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "DataModule_7zi.h"
#include "listflags.h"
#include "servicecatalog.h"
#include "text1251.h"

namespace vantrel
{

namespace
{

void appendJsonString(std::string &out, const std::string &cp1251)
{
    out += nlohmann::json(cp1251ToUtf8(cp1251)).dump();
}

void appendField(std::string &out, const RecordView &record, int field)
{
    const Value v = record.value(field);
    if (const auto *i = std::get_if<std::int32_t>(&v))
        out += std::to_string(*i);
    else if (const auto *d = std::get_if<double>(&v))
        out += nlohmann::json(*d).dump();
    else if (const auto *b = std::get_if<bool>(&v))
        out += *b ? "true" : "false";
    else
        appendJsonString(out, std::get<std::string>(v));
}

void appendRecord(std::string &out, const RecordView &record)
{
    if (record.isNull()) {
        out += "null";
        return;
    }
    const Table &table = *record.table();
    out += '{';
    for (int f = 0; f < table.fieldCount(); ++f) {
        if (f > 0)
            out += ", ";
        out += '"';
        out += table.fieldDef(f).name;
        out += "\": ";
        appendField(out, record, f);
    }
    out += '}';
}

std::unordered_map<std::int32_t, RecordView> byCode(const Table &table)
{
    std::unordered_map<std::int32_t, RecordView> map;
    for (int p = 1; p <= table.totalRecordCount(); ++p) {
        const RecordView r = table.atPosition(p);
        map.emplace(r.asInt(0), r);
    }
    return map;
}

RecordView find(const std::unordered_map<std::int32_t, RecordView> &map, std::int32_t code)
{
    const auto it = map.find(code);
    return it == map.end() ? RecordView() : it->second;
}

void appendCsvLine(std::string &out, const ServiceInfo &s)
{
    out += ",";
    out += std::to_string(s.number);
    out += ",,";
    out += formatKey(s.key, true);
    out += ",\"";
    for (char c : cp1251ToUtf8(s.name)) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += "\",";
    out += s.tv ? "DST0" : "DSR0";
    out += ',';
    out += formatListFlags(s.favIdx, s.lock, s.skip);
    out += '\n';
}

void appendTxtLine(std::string &out, const ServiceInfo &s)
{
    out += std::to_string(s.number);
    out += ';';
    out += cp1251ToUtf8(s.name);
    out += ';';
    out += formatKey(s.key, false);
    out += '\n';
}

std::string exportJson(const TDM_7zi &db, const std::vector<ServiceInfo> &services)
{
    const auto satellites = byCode(db.SatelliteTable);
    const auto transponders = byCode(db.TrTable);
    const auto groups = byCode(db.GroupFavTable);
    std::string out = "{\n  \"groups\": [";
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
                if (s.favIdx & (1u << g)) {
                    out += firstGroup ? "" : ", ";
                    out += std::to_string(g);
                    firstGroup = false;
                }
            }
            out += "],\n     \"service\": ";
            appendRecord(out, s.record);
            const RecordView tp = find(transponders, s.record.asInt(SvcF::TpIdx));
            const RecordView sat
                = find(satellites, tp.isNull() ? s.record.asInt(SvcF::SatIdx) : tp.asInt(TrF::SatIdx));
            out += ",\n     \"transponder\": ";
            appendRecord(out, tp);
            out += ",\n     \"satellite\": ";
            appendRecord(out, sat);
            out += '}';
        }
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace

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
    out.reserve(services.size() * 64);
    for (const bool tv : {true, false}) {
        for (const ServiceInfo &s : services) {
            if (s.tv != tv)
                continue;
            if (format == ExportFormat::Csv)
                appendCsvLine(out, s);
            else
                appendTxtLine(out, s);
        }
    }
    return out;
}

}  // namespace vantrel
