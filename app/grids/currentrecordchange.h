#pragma once

#include "table.h"

// Whether a change of a table can alter what a control showing the table's
// current record displays: another record current, the view rebuilt, a row
// added or deleted (deleting the last record leaves no current record
// without a CurrentChanged), or the current record itself updated.
inline bool changesCurrentRecord(const vantrel::Table &table, const vantrel::TableChange &change)
{
    using Kind = vantrel::TableChange::Kind;
    switch (change.kind) {
    case Kind::CurrentChanged:
    case Kind::Reset:
    case Kind::Removed:
    case Kind::Inserted:
        return true;
    case Kind::Updated: {
        const vantrel::RecordView current = table.current();
        return !current.isNull() && current.asInt(0) == change.code;
    }
    case Kind::Moved:
    case Kind::Reordered:  // the Reset that follows tells
        break;
    }
    return false;
}
