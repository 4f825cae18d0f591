#include "receivertext.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vantrel
{

namespace
{

// Only the Cyrillic letters sit at different places in the receiver's
// character set (ISO 8859-5) and in Windows-1251; every other byte is the
// same in both. The pairing is deliberately partial: letters outside it (Ё,
// ё, №, …) keep their byte value and so change meaning across the boundary,
// exactly as the receiver's own tools treat them.
struct LetterPair
{
    std::uint8_t receiver;
    std::uint8_t editor;
};

constexpr std::array<LetterPair, 6> SingleLetters{{
    {0xA4, 0xAA}  // Є
    , {0xA6, 0xB2}  // І
    , {0xA7, 0xAF}  // Ї
    , {0xF4, 0xBA}  // є
    , {0xF6, 0xB3}  // і
    , {0xF7, 0xBF}  // ї
}};

struct Tables
{
    std::array<std::uint8_t, 256> toEditor{};
    std::array<std::uint8_t, 256> toReceiver{};
};

constexpr Tables makeTables()
{
    Tables t;
    for (int i = 0; i < 256; ++i) {
        t.toEditor[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        t.toReceiver[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    // А..я: one contiguous run of 64 letters in both sets.
    for (int r = 0xB0; r <= 0xEF; ++r) {
        t.toEditor[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(r + 0x10);
        t.toReceiver[static_cast<std::size_t>(r + 0x10)] = static_cast<std::uint8_t>(r);
    }
    for (const LetterPair &p : SingleLetters) {
        t.toEditor[p.receiver] = p.editor;
        t.toReceiver[p.editor] = p.receiver;
    }
    return t;
}

constexpr Tables LetterTables = makeTables();

// DVB emphasis on/off: formatting the grids cannot show.
constexpr bool isEmphasisCode(std::uint8_t b)
{
    return b == 0x86 || b == 0x87;
}

}  // namespace

void AppendReceiverText(std::string &out, std::span<const std::uint8_t> bytes, std::size_t n)
{
    const std::size_t limit = std::min(n, bytes.size());
    const std::uint8_t *const from = bytes.data();
    const void *const zero = limit > 0 ? std::memchr(from, 0, limit) : nullptr;
    const std::size_t length = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(zero) - from)
                                               : limit;
    // Emphasis codes are rare: text without them is translated in place in
    // one straight pass.
    const std::size_t start = out.size();
    out.resize(start + length);
    char *const to = out.data() + start;
    bool emphasis = false;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = from[i];
        to[i] = static_cast<char>(LetterTables.toEditor[b]);
        emphasis |= isEmphasisCode(b);
    }
    if (!emphasis)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (!isEmphasisCode(from[i]))
            to[kept++] = static_cast<char>(LetterTables.toEditor[from[i]]);
    }
    out.resize(start + kept);
}

std::string DecodeReceiverText(std::span<const std::uint8_t> bytes, std::size_t n)
{
    std::string text;
    AppendReceiverText(text, bytes, n);
    return text;
}

std::string EncodeReceiverText(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (char c : text)
        bytes.push_back(static_cast<char>(LetterTables.toReceiver[static_cast<unsigned char>(c)]));
    return bytes;
}

}  // namespace vantrel
