#include "datasource.h"

#include <algorithm>

#include "table.h"

namespace vantrel
{

DataSource::DataSource(std::string name, Table *table)
    : m_name(std::move(name))
    , m_table(table)
{
    if (m_table != nullptr)
        m_table->addObserver(this);
}

DataSource::~DataSource()
{
    if (m_table != nullptr)
        m_table->removeObserver(this);
}

void DataSource::unbind()
{
    if (!m_bound)
        return;
    const bool wasFollowing = isFollowing();
    m_bound = false;
    if (wasFollowing)
        stopFollowing();
    // Unbound, it passes nothing on and bind() starts over with a Reset, so
    // the table need not tell it of changes meanwhile (a load posts
    // thousands of records between the two).
    m_wasSuspended = true;
    if (m_table != nullptr)
        m_table->removeObserver(this);
}

void DataSource::bind()
{
    if (m_bound)
        return;
    m_bound = true;
    if (m_table == nullptr)
        return;
    // Joining while the table's updates are suspended makes the table owe
    // it the Reset of their resumption, which it passes on.
    m_table->addObserver(this);
    if (passing(*m_table))
        sendReset();
}

void DataSource::addListener(TableObserver *listener)
{
    if (listener != nullptr
        && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void DataSource::removeListener(TableObserver *listener)
{
    std::erase(m_listeners, listener);
}

bool DataSource::isFollowing() const
{
    return m_table != nullptr && passing(*m_table);
}

bool DataSource::passing(const Table &table) const
{
    return m_bound && !table.controlsDisabled();
}

void DataSource::tableAboutToChange(const Table &table, const TableChange &change)
{
    if (!passing(table)) {
        m_wasSuspended = true;
        return;
    }
    // Listeners that missed changes get a Reset instead (sent with the
    // matching tableChanged), never a step they cannot apply.
    if (m_wasSuspended)
        return;
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->tableAboutToChange(table, change);
}

void DataSource::tableChanged(const Table &table, const TableChange &change)
{
    if (!passing(table)) {
        m_wasSuspended = true;
        return;
    }
    if (m_wasSuspended) {
        sendReset();
        return;
    }
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->tableChanged(table, change);
}

void DataSource::tableDetached(const Table &)
{
    // Unbound, the listeners stopped following already.
    if (m_bound)
        stopFollowing();
}

void DataSource::stopFollowing()
{
    m_wasSuspended = true;
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->tableDetached(*m_table);
}

void DataSource::sendReset()
{
    m_wasSuspended = false;
    TableChange reset;
    reset.kind = TableChange::Kind::Reset;
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->tableAboutToChange(*m_table, reset);
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->tableChanged(*m_table, reset);
}

}  // namespace vantrel
