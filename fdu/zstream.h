#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// Inflates the whole zlib stream in packed and returns at most limit bytes of
// its output; output past limit is inflated into scratch space and dropped so
// that the stream's end and its Adler-32 are still checked. Memory grows with
// the packed bytes and the output that actually arrives, never beyond limit.
// Bytes after the end of the stream are ignored. Throws FduError("error") on
// any zlib failure, including a stream that the packed bytes cut short.
std::vector<std::uint8_t> InflateLimited(std::span<const std::uint8_t> packed, std::size_t limit);

// Packs data as one zlib stream at level 9 with zlib's defaults, in a single
// compress2 call. Throws FduError("error") when zlib fails.
std::vector<std::uint8_t> DeflateLevel9(std::span<const std::uint8_t> data);

}  // namespace vantrel
