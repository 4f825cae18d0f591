#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table.h"

namespace vantrel::test
{

// A transponder-like table: enough field types for every behaviour.
enum TrField : int
{
    Code
    , N
    , Name
    , Freq
    , Sat
    , Used
    , Usals
};

inline FieldDef field(std::string name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data)
{
    FieldDef def;
    def.name = std::move(name);
    def.type = type;
    def.size = size;
    def.kind = kind;
    return def;
}

inline std::unique_ptr<Table> makeTrTable(bool filtered = true, std::string indexName = "TrIndex")
{
    std::vector<FieldDef> fields(7);
    fields[Code] = field("Code", FieldType::AutoInc);
    fields[N] = field("N", FieldType::Integer);
    fields[Name] = field("Name", FieldType::Text, 12);
    fields[Freq] = field("Freq", FieldType::Integer);
    fields[Sat] = field("Sat", FieldType::Integer);
    fields[Used] = field("Used", FieldType::Boolean);
    fields[Usals] = field("Usals", FieldType::Float);
    TableOptions options;
    options.codeIndexName = std::move(indexName);
    options.filtered = filtered;
    return std::make_unique<Table>("TrTable", std::move(fields), options);
}

// Appends and posts one record; returns its Code.
inline std::int32_t addTr(Table &t, std::string_view name, std::int32_t freq = 0, std::int32_t sat = 0)
{
    t.append();
    t.setText(Name, name);
    t.setInt(Freq, freq);
    t.setInt(Sat, sat);
    const std::int32_t code = t.asInt(Code);
    t.post();
    return code;
}

// Codes of the rows, in view order.
inline std::vector<std::int32_t> viewCodes(const Table &t)
{
    std::vector<std::int32_t> codes;
    for (int row = 0; row < t.recordCount(); ++row)
        codes.push_back(t.row(row).asInt(Code));
    return codes;
}

// Codes of all posted records, in stored order.
inline std::vector<std::int32_t> storedCodes(const Table &t)
{
    std::vector<std::int32_t> codes;
    for (int pos = 1; pos <= t.totalRecordCount(); ++pos)
        codes.push_back(t.atPosition(pos).asInt(Code));
    return codes;
}

// Codes visited by a first()/next() walk.
inline std::vector<std::int32_t> walkCodes(Table &t)
{
    std::vector<std::int32_t> codes;
    for (t.first(); !t.eof(); t.next())
        codes.push_back(t.asInt(Code));
    return codes;
}

// Keeps every notification with what the table looked like at that moment.
class NotificationLog : public TableObserver
{
public:
    struct Entry
    {
        bool about = false;
        TableChange change;
        int recordCount = 0;
    };

    void tableAboutToChange(const Table &t, const TableChange &c) override
    {
        entries.push_back({true, c, t.recordCount()});
    }
    void tableChanged(const Table &t, const TableChange &c) override
    {
        entries.push_back({false, c, t.recordCount()});
    }
    void tableDetached(const Table &) override { detachedAt.push_back(entries.size()); }

    // The completed changes of one kind.
    std::vector<TableChange> done(TableChange::Kind kind) const
    {
        std::vector<TableChange> out;
        for (const Entry &e : entries) {
            if (!e.about && e.change.kind == kind)
                out.push_back(e.change);
        }
        return out;
    }

    std::vector<Entry> entries;
    // For each tableDetached, how many entries had come before it.
    std::vector<std::size_t> detachedAt;
};

}  // namespace vantrel::test
