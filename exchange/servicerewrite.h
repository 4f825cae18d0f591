#pragma once

#include <cstdint>
#include <vector>

#include "table.h"

namespace vantrel
{

class CFdu;
class TDM_7zi;

// A service in its new place, with the flags it takes there.
struct ServicePlacement
{
    RecordView record;
    int position = 0;  // its stored position before the new order, from 1
    std::uint32_t favIdx = 0;
    bool lock = false;
    bool skip = false;
};

// Gives the service table the stored order `order` (every service exactly
// once, by its present position; TableError and nothing changed
// otherwise) and the flags it carries, numbering N within TV and radio again.
// Codes stay, so favourite entries and timers still name their services.
// The favourites lists are then made again from the masks as the loader
// makes them: entries in service order, FavCounts the size of each group,
// each entry's N its place in its group.
void rewriteServices(TDM_7zi &db, CFdu &doc, const std::vector<ServicePlacement> &order);

}  // namespace vantrel
