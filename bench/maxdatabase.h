#pragma once

namespace vantrel
{
class TDM_7zi;
}

namespace vantrel::bench
{

// The largest database a receiver file holds: as many satellites, LNBs and
// transponders as the readers accept, and a full service list.
struct DatabaseShape
{
    int satellites = 250;
    int lnbs = 67;
    int transponders = 8000;
    int services = 60000;
    int groups = 16;
    int timers = 64;
};

// Empties the database and fills it through the record-by-record protocol
// of the readers (append, set fields, post, with the record rules on), with
// deterministic values: Cyrillic and Latin names, services on every
// transponder, group memberships, timers on existing services.
void fillDatabase(TDM_7zi &db, const DatabaseShape &shape = {});

}  // namespace vantrel::bench
