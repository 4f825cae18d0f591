#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel
{

// The zero-filled image a save is built in. It starts at the size the file
// will have and grows (zero-filled) when a block needs more room, so a large
// channel list never runs past its end.
class WorkArea
{
public:
    explicit WorkArea(std::size_t size)
        : m_bytes(size, 0)
    {
    }

    std::size_t size() const { return m_bytes.size(); }

    // n bytes at offset, growing the area first when needed. The span stays
    // valid until the next call of span().
    std::span<std::uint8_t> span(std::size_t offset, std::size_t n)
    {
        if (offset + n > m_bytes.size())
            m_bytes.resize(offset + n, 0);
        return std::span<std::uint8_t>(m_bytes).subspan(offset, n);
    }

    const std::vector<std::uint8_t> &bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace vantrel
