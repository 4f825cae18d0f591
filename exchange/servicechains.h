#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace vantrel
{

inline constexpr std::size_t NoService = static_cast<std::size_t>(-1);

// Services grouped by a key without a vector per key: each key maps to its
// first service in stored order, and each service links to the next one
// with the same key.
template <typename Key, typename Hash = std::hash<Key>, typename Equal = std::equal_to<Key>>
class ServiceChains
{
public:
    template <typename KeyOf>
    ServiceChains(std::size_t count, KeyOf keyOf)
        : m_next(count, NoService)
    {
        m_first.reserve(count);
        for (std::size_t i = count; i-- > 0;) {
            const auto [it, inserted] = m_first.try_emplace(keyOf(i), i);
            if (!inserted) {
                m_next[i] = it->second;
                it->second = i;
            }
        }
    }

    std::size_t first(const Key &key) const
    {
        const auto it = m_first.find(key);
        return it == m_first.end() ? NoService : it->second;
    }
    std::size_t next(std::size_t i) const { return m_next[i]; }

private:
    std::unordered_map<Key, std::size_t, Hash, Equal> m_first;
    std::vector<std::size_t> m_next;
};

}  // namespace vantrel
