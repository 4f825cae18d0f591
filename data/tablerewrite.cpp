// Passes that rewrite every row of a table in place.

#include "tableimpl.h"

namespace vantrel
{

void Table::rewriteRows(const std::function<bool(Editor &)> &edit)
{
    // Observers that follow each change need an Updated change with the
    // image before, a sort or a filter may move the record, and a pending
    // edit must take the change too: all of that is modifyRows' work.
    if (d->followed() || d->state != State::Browse || d->sorter || d->filterActive()) {
        modifyRows(edit);
        return;
    }
    const std::uint32_t codeOffset = d->layout.slot(0).offset;
    bool wrote = false;
    for (std::size_t row = 0; row < d->view.size(); ++row) {
        std::byte *const target = d->view[row];
        const std::int32_t code = RecordLayout::readInt(target, codeOffset);
        Editor editor(*this, target);
        wrote = edit(editor) || wrote;
        if (RecordLayout::readInt(target, codeOffset) != code) {
            // The unique index and the view are keyed on the Code written
            // where the record lies.
            RecordLayout::writeInt(target, codeOffset, code);
            throw TableError("Table '" + d->name + "': a rewrite of its rows may not change a Code");
        }
    }
    if (wrote && d->disableCount > 0)
        d->changedWhileDisabled = true;
}

}  // namespace vantrel
