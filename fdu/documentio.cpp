#include "documentio.h"

#include "DataModule_7zi.h"

namespace vantrel
{

FduLoadOutcome OpenFduFile(TDM_7zi &db, CFdu &doc, const std::string &path)
{
    db.ClearFilters();
    db.DetachControls();
    db.ReopenTables();
    doc.Reset();
    const FduLoadOutcome outcome = doc.Load(path);
    db.AttachControls();
    return outcome;
}

FduSaveOutcome SaveFduFile(TDM_7zi &db, CFdu &doc, const std::string &path)
{
    db.ClearFilters();
    db.DetachControls();
    doc.Reset();
    const FduSaveOutcome outcome = doc.Save(path);
    db.AttachControls();
    return outcome;
}

}  // namespace vantrel
