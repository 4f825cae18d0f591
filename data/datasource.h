#pragma once

#include <string>
#include <vector>

#include "tablechange.h"

namespace vantrel
{

class Table;

// What controls bind to instead of a table. It follows the table while it is
// bound and the table's control updates are not suspended. When it stops
// following (unbind(), or the first disableControls() of the table), its
// listeners get tableDetached once, before the table changes, and are then
// told nothing; when it follows again (bind(), or the last enableControls())
// they get exactly one Reset. Unbinding and binding do not nest.
//
// Views cannot freeze: they repaint whenever an event loop runs (a message
// box during a load), so between the two they must show no rows rather than
// read rows the table may no longer have.
class DataSource final : private TableObserver
{
public:
    DataSource(std::string name, Table *table);
    ~DataSource() override;
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    const std::string &name() const { return m_name; }
    Table *table() const { return m_table; }  // the table, also while unbound
    bool isBound() const { return m_bound; }
    // Bound, and the table's control updates not suspended: listeners see
    // the table's rows only while this holds.
    bool isFollowing() const;
    void unbind();
    void bind();

    void addListener(TableObserver *listener);
    void removeListener(TableObserver *listener);

private:
    void tableAboutToChange(const Table &table, const TableChange &change) override;
    void tableChanged(const Table &table, const TableChange &change) override;
    void tableDetached(const Table &table) override;
    // Only while it passes changes on to someone; otherwise the Reset that
    // ends a suspension is all its listeners need.
    bool followsEachChange() const override { return m_table != nullptr && passing(*m_table) && !m_listeners.empty(); }
    bool passing(const Table &table) const;
    void stopFollowing();
    void sendReset();

    std::string m_name;
    Table *m_table;
    bool m_bound = true;
    // The listeners are not following the table (told tableDetached or
    // changes missed) and wait for a Reset.
    bool m_wasSuspended = false;
    std::vector<TableObserver *> m_listeners;
};

}  // namespace vantrel
