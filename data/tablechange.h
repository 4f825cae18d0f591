#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel
{

class Table;

// One change of a table, as seen by its observers. Every notification carries
// enough to reverse the change, so an undo stack can be built on it without
// knowing the record rules.
struct TableChange
{
    enum class Kind : std::uint8_t
    {
        Inserted  // a new record was posted: newPosition, newRow
        , Removed  // a record was deleted: oldPosition, oldRow, before
        , Updated  // a posted record changed: oldRow, newRow (differ when the
                   // change moved it in a sorted view or across the filter), before
        , Moved  // a record changed place in the stored order: positions and rows
        , Reordered  // the stored order was permuted: order; a Reset of the view follows
        , Reset  // the view was rebuilt (filter, sort, refresh, open, close)
        , CurrentChanged  // another record became current: newRow
    };

    Kind kind = Kind::Reset;
    std::int32_t code = -1;  // the record's Code (its first field)
    int oldPosition = 0;  // 1-based place in the stored order, 0 = none
    int newPosition = 0;
    int oldRow = -1;  // 0-based row in the current view, -1 = not visible
    int newRow = -1;
    std::vector<std::byte> before;  // record image before an Updated or Removed change
    std::vector<int> order;  // Reordered: the old stored position of the record now at each place
};

// Receives every change of a table, including those made while its control
// updates are suspended. tableAboutToChange is sent before the table changes
// (views use it for begin...Rows), tableChanged after.
class TableObserver
{
public:
    virtual ~TableObserver() = default;
    virtual void tableAboutToChange(const Table &, const TableChange &) {}
    virtual void tableChanged(const Table &, const TableChange &) = 0;
    // The controls stop following the table: sent once by a table when its
    // control updates become suspended, and by a data source when it stops
    // passing changes on. It comes before the table changes; from then until
    // the Reset that ends it, a view shows no rows, because the rows it
    // showed may be gone without a step it could apply.
    virtual void tableDetached(const Table &) {}
    // Whether the observer wants to hear each change as it happens. One
    // that would only wait for the next Reset (nobody listens behind it, or
    // the table's controls are suspended) says no, and where no observer
    // says yes a pass over many records may write them in place unheard.
    virtual bool followsEachChange() const { return true; }
};

}  // namespace vantrel
