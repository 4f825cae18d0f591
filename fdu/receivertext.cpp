#include "receivertext.h"

#include <algorithm>
#include <array>
#include <bit>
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

constexpr std::size_t WordBytes = 8;
constexpr std::uint64_t LowSevens = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t TopBits = 0x8080808080808080ULL;

// The top bit of every zero byte of word and of no other: adding 0x7F to the
// low seven bits of a byte carries into its top bit unless they are all zero.
constexpr std::uint64_t zeroBytes(std::uint64_t word)
{
    return ~(((word & LowSevens) + LowSevens) | word | LowSevens);
}

// Whether any of eight bytes is an emphasis code, 0x86 or 0x87: those and
// only those are zero once their lowest bit is cleared and 0x86 taken away.
constexpr bool hasEmphasisCode(std::uint64_t word)
{
    constexpr std::uint64_t lowBits = 0x0101010101010101ULL;
    constexpr std::uint64_t emphasis = 0x8686868686868686ULL;
    return zeroBytes((word & ~lowBits) ^ emphasis) != 0;
}

// Place in memory order of the first byte a zeroBytes mask marks.
std::size_t firstMarked(std::uint64_t mask)
{
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(mask) : std::countl_zero(mask);
    return static_cast<std::size_t>(bit) / 8;
}

// Translates bytes one at a time to the end of the span, the limit or a zero.
std::size_t translateBytes(const std::uint8_t *from, std::size_t count, char *to)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = from[i];
        if (b == 0)
            break;
        to[used] = static_cast<char>(LetterTables.toEditor[b]);
        used += isEmphasisCode(b) ? 0 : 1;
    }
    return used;
}

}  // namespace

void AppendReceiverText(std::string &out, std::span<const std::uint8_t> bytes, std::size_t n)
{
    const std::size_t limit = std::min(n, bytes.size());
    const std::uint8_t *const from = bytes.data();
    // Names are short: the text is made in a piece on the stack and joins
    // out with one copy, instead of out being grown, zeroed and cut back.
    std::array<char, 64> piece;
    std::size_t used = 0;
    std::size_t i = 0;
    // Eight bytes at a time while the span holds eight more (the bytes past
    // the limit or the terminator are read, never kept): the terminator is
    // found in the word at once, plain ASCII is copied as it is, and only
    // other bytes are looked up one by one.
    while (i < limit && bytes.size() - i >= WordBytes) {
        if (used + WordBytes > piece.size()) {
            out.append(piece.data(), used);
            used = 0;
        }
        std::uint64_t word;
        std::memcpy(&word, from + i, WordBytes);
        std::size_t take = std::min(WordBytes, limit - i);
        bool ends = take < WordBytes;
        if (const std::uint64_t zeros = zeroBytes(word); zeros != 0 && firstMarked(zeros) < take) {
            take = firstMarked(zeros);
            ends = true;
        }
        if ((word & TopBits) == 0) {
            std::memcpy(piece.data() + used, &word, WordBytes);
            used += take;
        } else if (!hasEmphasisCode(word)) {
            // Letters: all eight bytes are looked up, the ones kept counted.
            for (std::size_t k = 0; k < WordBytes; ++k)
                piece[used + k] = static_cast<char>(LetterTables.toEditor[from[i + k]]);
            used += take;
        } else {
            for (std::size_t k = 0; k < take; ++k) {
                const std::uint8_t b = from[i + k];
                piece[used] = static_cast<char>(LetterTables.toEditor[b]);
                used += isEmphasisCode(b) ? 0 : 1;
            }
        }
        i += take;
        if (ends) {
            out.append(piece.data(), used);
            return;
        }
    }
    if (i < limit) {
        // Fewer than eight bytes are left in the span.
        if (used + WordBytes > piece.size()) {
            out.append(piece.data(), used);
            used = 0;
        }
        used += translateBytes(from + i, limit - i, piece.data() + used);
    }
    out.append(piece.data(), used);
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
