#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "servicekey.h"
#include "table.h"

namespace vantrel
{

class TDM_7zi;

// Sixteen favourite groups fit FavIdx; bits above them mean nothing to the receiver.
inline constexpr int FavouriteGroupCount = 16;
inline constexpr std::uint32_t FavouriteGroupBits = 0xFFFFu;

// One service as the list functions see it, read once from the tables.
struct ServiceInfo
{
    RecordView record;
    std::int32_t code = 0;
    bool tv = true;
    int number = 0;  // 1-based place among the services of its kind, in stored order
    ServiceKey key;
    bool hasTransponder = false;  // TpIdx names a transponder
    bool hasSatellite = false;  // the satellite the key's position comes from exists
    std::string name;  // Windows-1251, as the table holds it; empty when the catalogue leaves names out
    std::uint32_t favIdx = 0;
    bool lock = false;
    bool skip = false;
};

enum class CatalogNames
{
    Copied
    , Left  // for a caller that reads few names, from the records themselves
};

// Every service of the database in stored order.
std::vector<ServiceInfo> catalogServices(const TDM_7zi &db, CatalogNames names = CatalogNames::Copied);

}  // namespace vantrel
