#pragma once

#include <string>
#include <vector>

#include "tablechange.h"

namespace vantrel
{

class Table;

// What controls bind to instead of a table. While unbound, or while the
// table's control updates are suspended, listeners are told nothing; binding
// again or the last enableControls() sends them one Reset. Unbinding and
// binding do not nest.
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
    void unbind();
    void bind();

    void addListener(TableObserver *listener);
    void removeListener(TableObserver *listener);

private:
    void tableAboutToChange(const Table &table, const TableChange &change) override;
    void tableChanged(const Table &table, const TableChange &change) override;
    bool passing(const Table &table) const;
    void sendReset();

    std::string m_name;
    Table *m_table;
    bool m_bound = true;
    bool m_wasSuspended = false;
    std::vector<TableObserver *> m_listeners;
};

}  // namespace vantrel
