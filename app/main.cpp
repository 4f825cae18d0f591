// Console demonstration: loads an FDU file into the channel database and
// prints the first rows of every table.
#include <iostream>
#include <string>
#include <variant>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "text1251.h"
#include "timetext.h"

using namespace vantrel;

namespace
{

void printTable(const Table &table, int maxRows)
{
    std::cout << "\n== " << table.name() << " (" << table.recordCount() << " records)\n";
    for (int f = 0; f < table.fieldCount(); ++f) {
        if (table.fieldDef(f).shown)
            std::cout << table.fieldDef(f).name << '\t';
    }
    std::cout << '\n';
    for (int r = 0; r < table.recordCount() && r < maxRows; ++r) {
        const RecordView record = table.row(r);
        for (int f = 0; f < table.fieldCount(); ++f) {
            if (!table.fieldDef(f).shown)
                continue;
            const Value v = record.value(f);
            const FieldType type = table.fieldDef(f).type;
            if (type == FieldType::Time)
                std::cout << formatTime(std::get<std::int32_t>(v));
            else if (type == FieldType::Date)
                std::cout << formatDate(std::get<std::int32_t>(v));
            else if (const auto *s = std::get_if<std::string>(&v))
                std::cout << cp1251ToUtf8(*s);
            else if (const auto *i = std::get_if<std::int32_t>(&v))
                std::cout << *i;
            else if (const auto *d = std::get_if<double>(&v))
                std::cout << *d;
            else
                std::cout << (std::get<bool>(v) ? "x" : "-");
            std::cout << '\t';
        }
        std::cout << '\n';
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "Usage: vantrel FILE.fdu\n";
        return 2;
    }
    TDM_7zi db;
    CFdu doc(db);
    const FduLoadOutcome outcome = OpenFduFile(db, doc, argv[1]);
    if (!outcome.loaded()) {
        std::cerr << argv[1] << ": " << outcome.message << '\n';
        return 1;
    }
    std::cout << argv[1] << " — version " << cp1251ToUtf8(doc.VersionText) << ", " << doc.FileSize << " bytes\n";
    for (const Table *t : {&db.SatelliteTable, &db.LnbTable, &db.TrTable, &db.ServiceTable, &db.GroupFavTable,
                           &db.FavTable, &db.AlarmTable})
        printTable(*t, 8);
    return 0;
}
