#include "zstream.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Fdu.h"

namespace vantrel
{

namespace
{

[[noreturn]] void throwZlibError()
{
    // The receiver's tools report every zlib failure with this one word.
    throw FduError("error");
}

// The first step of the output buffer; it then doubles as output arrives.
constexpr std::size_t InitialOutput = 64 * 1024;
// The receiver's blocks pack to between a half and a twentieth of their
// size, so a first step of this many times the packed bytes mostly holds the
// whole output, sparing the copies of growing; it is still bounded by the
// bytes actually handed in, not by the length a header claims.
constexpr std::size_t ExpectedRatio = 16;

}  // namespace

InflateStream::InflateStream()
{
    if (inflateInit(&m_stream) != Z_OK)
        throwZlibError();
}

InflateStream::~InflateStream()
{
    inflateEnd(&m_stream);
}

namespace
{

template <typename Buffer>
void inflateInto(std::span<const std::uint8_t> packed, std::size_t limit, Buffer &out)
{
    if (packed.size() > std::numeric_limits<uInt>::max())
        throwZlibError();

    InflateStream guard;
    z_stream &z = guard.get();
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());

    // Room the buffer has from before counts as room; beyond it the output
    // grows from a first step sized by the packed bytes.
    const std::size_t first = std::max(InitialOutput, packed.size() * ExpectedRatio);
    out.resize(std::min(limit, std::max(out.size(), first)));
    std::size_t produced = 0;
    std::array<std::uint8_t, 4096> scratch{};

    for (;;) {
        bool intoScratch = produced >= limit;
        if (!intoScratch) {
            if (produced == out.size())
                out.resize(std::min(limit, out.size() * 2));
            const std::size_t room = std::min<std::size_t>(out.size() - produced, std::numeric_limits<uInt>::max());
            z.next_out = out.data() + produced;
            z.avail_out = static_cast<uInt>(room);
        } else {
            z.next_out = scratch.data();
            z.avail_out = static_cast<uInt>(scratch.size());
        }
        const uInt before = z.avail_out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (!intoScratch)
            produced += before - z.avail_out;
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with output room means the packed bytes ran out before
        // the stream ended; every other code is a damaged or unusable stream.
        if (rc != Z_OK)
            throwZlibError();
    }

    out.resize(produced);
}

}  // namespace

std::vector<std::uint8_t> InflateLimited(std::span<const std::uint8_t> packed, std::size_t limit)
{
    std::vector<std::uint8_t> out;
    inflateInto(packed, limit, out);
    return out;
}

void InflateLimited(std::span<const std::uint8_t> packed, std::size_t limit, InflateBuffer &out)
{
    inflateInto(packed, limit, out);
}

std::vector<std::uint8_t> DeflateLevel9(std::span<const std::uint8_t> data)
{
    uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throwZlibError();
    packed.resize(packedSize);
    return packed;
}

}  // namespace vantrel
