#pragma once

#include <string>

#include "Fdu.h"

namespace vantrel
{

class TDM_7zi;

// The core of the editor's Open: filters cleared, controls detached, tables
// emptied, document reset, the load, controls attached again.
FduLoadOutcome OpenFduFile(TDM_7zi &db, CFdu &doc, const std::string &path);

// The core of the editor's Save: filters cleared, controls detached, document
// reset, the save (to path), controls attached again.
FduSaveOutcome SaveFduFile(TDM_7zi &db, CFdu &doc, const std::string &path);

}  // namespace vantrel
