#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// next_in is then const, so packed bytes need no cast to be handed to zlib.
#ifndef ZLIB_CONST
#define ZLIB_CONST
#endif
#include <zlib.h>

namespace vantrel
{

// Owns one z_stream set up for inflating; inflateEnd runs however the owner
// leaves (return, rejection or exception). Throws FduError("error") when zlib
// cannot set the stream up.
class InflateStream
{
public:
    InflateStream();
    ~InflateStream();
    InflateStream(const InflateStream &) = delete;
    InflateStream &operator=(const InflateStream &) = delete;

    z_stream &get() { return m_stream; }

private:
    z_stream m_stream{};
};

// Allocates like std::allocator, but leaves bytes it adds to a vector
// uninitialised: a buffer that is filled before it is read need not be
// zeroed first.
template <typename T>
struct UninitializedAllocator : std::allocator<T>
{
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U> &) noexcept
    {
    }
    template <typename U>
    struct rebind
    {
        using other = UninitializedAllocator<U>;
    };
    template <typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// Output of inflating, reused from one block to the next.
using InflateBuffer = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

// Inflates the whole zlib stream in packed and returns at most limit bytes of
// its output; output past limit is inflated into scratch space and dropped so
// that the stream's end and its Adler-32 are still checked. Memory grows with
// the packed bytes and the output that actually arrives, never beyond limit.
// Bytes after the end of the stream are ignored. Throws FduError("error") on
// any zlib failure, including a stream that the packed bytes cut short.
std::vector<std::uint8_t> InflateLimited(std::span<const std::uint8_t> packed, std::size_t limit);
// The same into out, whose contents it replaces; the room out already has is
// used first, so inflating block after block into one buffer allocates only
// when a block is larger than any before it.
void InflateLimited(std::span<const std::uint8_t> packed, std::size_t limit, InflateBuffer &out);

// Packs data as one zlib stream at level 9 with zlib's defaults, in a single
// compress2 call. Throws FduError("error") when zlib fails.
std::vector<std::uint8_t> DeflateLevel9(std::span<const std::uint8_t> data);

}  // namespace vantrel
