#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel
{

inline constexpr std::size_t NoService = static_cast<std::size_t>(-1);

// Services grouped by a key: each key leads to its first service in stored
// order, and each service links to the next one with the same key. The keys
// sit in one open-addressed array, so grouping tens of thousands of
// services allocates twice, not once per key.
template <typename Key, typename Hash = std::hash<Key>, typename Equal = std::equal_to<Key>>
class ServiceChains
{
public:
    template <typename KeyOf>
    ServiceChains(std::size_t count, KeyOf keyOf)
        : m_next(count, NoService)
    {
        const std::size_t slots = std::bit_ceil(std::max<std::size_t>(2 * count, 16));
        m_shift = 64 - std::countr_zero(slots);
        m_slots.resize(slots);
        for (std::size_t i = count; i-- > 0;) {
            Slot &slot = m_slots[slotOf(keyOf(i))];
            if (slot.first == NoService)
                slot.key = keyOf(i);
            else
                m_next[i] = slot.first;
            slot.first = i;
        }
    }

    std::size_t first(const Key &key) const { return m_slots[slotOf(key)].first; }
    std::size_t next(std::size_t i) const { return m_next[i]; }

private:
    struct Slot
    {
        Key key{};
        std::size_t first = NoService;
    };

    // The slot holding key, or the empty slot where it would go.
    std::size_t slotOf(const Key &key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        // Fibonacci hashing spreads hashes whose low bits repeat.
        std::size_t at = static_cast<std::size_t>((static_cast<std::uint64_t>(Hash()(key)) * 0x9E3779B97F4A7C15ULL)
                                                  >> m_shift);
        while (m_slots[at].first != NoService && !Equal()(m_slots[at].key, key))
            at = (at + 1) & mask;
        return at;
    }

    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_next;
    int m_shift = 0;
};

}  // namespace vantrel
