#pragma once

#include <ostream>

namespace vantrel
{

class CFdu;
class TDM_7zi;

// Writes the loaded tables as one JSON document: fileSize, versionText and
// the seven record tables, each record with every field in table order
// (lookup and calculated fields included) as the editor shows it. Streams
// record by record, so memory stays near the size of the tables.
void writeJsonDump(std::ostream &out, const CFdu &doc, const TDM_7zi &db);

}  // namespace vantrel
