#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "receivertext.h"

using vantrel::AppendReceiverText;
using vantrel::DecodeReceiverText;
using vantrel::EncodeReceiverText;

namespace
{

using Bytes = std::vector<std::uint8_t>;

std::string chars(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s.push_back(static_cast<char>(c));
    return s;
}

// The letter table written out once more, row by row, as the receiver's
// documentation lists it.
int expectedEditorByte(int receiver)
{
    switch (receiver) {
    case 0xA4: return 0xAA;
    case 0xA6: return 0xB2;
    case 0xA7: return 0xAF;
    case 0xF4: return 0xBA;
    case 0xF6: return 0xB3;
    case 0xF7: return 0xBF;
    default: break;
    }
    if (receiver >= 0xB0 && receiver <= 0xEF)
        return receiver + 0x10;
    return receiver;
}

bool inEditorColumn(int editor)
{
    return editor == 0xAA || editor == 0xB2 || editor == 0xAF || editor == 0xBA || editor == 0xB3 || editor == 0xBF
        || editor >= 0xC0;
}

TEST(ReceiverTextDecode, EveryByteValueFollowsTheLetterTable)
{
    for (int b = 1; b < 256; ++b) {
        const Bytes in{static_cast<std::uint8_t>(b)};
        const std::string out = DecodeReceiverText(in, 32);
        if (b == 0x86 || b == 0x87) {
            EXPECT_TRUE(out.empty()) << "byte " << b;
            continue;
        }
        ASSERT_EQ(out.size(), 1U) << "byte " << b;
        EXPECT_EQ(static_cast<unsigned char>(out[0]), expectedEditorByte(b)) << "byte " << b;
    }
}

struct DecodeCase
{
    const char *name;
    Bytes bytes;
    std::size_t n;
    std::string expected;
};

class ReceiverTextDecodeCases : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(ReceiverTextDecodeCases, Decodes)
{
    const DecodeCase &c = GetParam();
    EXPECT_EQ(DecodeReceiverText(c.bytes, c.n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiverTextDecodeCases,
    testing::Values(
        DecodeCase{"capitals", {0xB0, 0xB1, 0xB2}, 32, chars({0xC0, 0xC1, 0xC2})}
        , DecodeCase{"last_small_letter", {0xEF}, 32, chars({0xFF})}
        , DecodeCase{"emphasis_codes_dropped", {0x86, 0x41, 0x87}, 32, "A"}
        , DecodeCase{"yo_capital_unchanged", {0xA1}, 32, chars({0xA1})}
        , DecodeCase{"yo_small_unchanged", {0xF1}, 32, chars({0xF1})}
        , DecodeCase{"other_controls_kept", {0x01, 0x1F, 0x80, 0x85, 0x88, 0x9F}, 32,
                     chars({0x01, 0x1F, 0x80, 0x85, 0x88, 0x9F})}
        , DecodeCase{"zero_ends_text", {'A', 'B', 'C', 'D', 'E', 0, 'F', 'G'}, 32, "ABCDE"}
        , DecodeCase{"leading_zero_is_empty", {0, 'A'}, 32, ""}
        , DecodeCase{"n_limits", {'A', 'B', 'C', 'D'}, 2, "AB"}
        , DecodeCase{"dropped_codes_count_toward_n", {0x86, 0x86, 'A', 'B'}, 3, "A"}
        , DecodeCase{"blanks_not_trimmed", {' ', 'A', ' '}, 32, " A "}
        , DecodeCase{"empty_span", {}, 32, ""}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

TEST(ReceiverTextDecode, FullFieldWithoutTerminatorReadsWhole)
{
    Bytes field(32, 'x');
    field.push_back('!');  // the byte after the field is not part of it
    EXPECT_EQ(DecodeReceiverText(std::span(field).first(32), 32), std::string(32, 'x'));
}

TEST(ReceiverTextDecode, NeverReadsPastTheSpan)
{
    // The span ends before n bytes and before any zero; the bytes after it
    // in memory must not show up.
    const Bytes buffer{'A', 'B', 'C', 'D', 'E', 'F'};
    EXPECT_EQ(DecodeReceiverText(std::span(buffer).first(3), 32), "ABC");
}

// The decoding as the receiver's documentation states it, one byte after
// the other; the decoder takes whole words where it can and must agree.
std::string decodedByteByByte(std::span<const std::uint8_t> bytes, std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < std::min(n, bytes.size()) && bytes[i] != 0; ++i) {
        if (bytes[i] != 0x86 && bytes[i] != 0x87)
            text.push_back(static_cast<char>(expectedEditorByte(bytes[i])));
    }
    return text;
}

TEST(ReceiverTextDecode, AgreesWithTheByteByByteReadingWhereverTextAndLimitsFall)
{
    // Mostly ASCII with terminators, emphasis codes and letters mixed in,
    // so that each kind of byte lands at every place of an eight-byte word,
    // next to the limit and the end of the span, in texts longer than a
    // name as well (favourite group names hold 128 bytes).
    constexpr std::array<std::uint8_t, 10> rare{0, 0, 0x86, 0x87, 0xB0, 0xEF, 0xA4, 0xF7, 0x80, 0xFF};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes(random() % 150);
        const unsigned rareOneIn = 2 + random() % 40;
        for (std::uint8_t &b : bytes)
            b = random() % rareOneIn == 0 ? rare[random() % rare.size()] : static_cast<std::uint8_t>(0x20 + random() % 0x5F);
        const std::size_t n = random() % 160;
        const std::size_t spanEnd = bytes.empty() ? 0 : random() % (bytes.size() + 1);
        const std::span<const std::uint8_t> span = std::span(bytes).first(spanEnd);

        std::string out = "kept ";
        AppendReceiverText(out, span, n);
        ASSERT_EQ(out, "kept " + decodedByteByByte(span, n)) << "round " << round << ", n " << n;
    }
}

TEST(ReceiverTextEncode, MapsLetterColumnBackAndLeavesTheRest)
{
    EXPECT_EQ(EncodeReceiverText(chars({0xC0, 0xFF, 0xAA, 0xB2, 0xAF, 0xBA, 0xB3, 0xBF})),
              chars({0xB0, 0xEF, 0xA4, 0xA6, 0xA7, 0xF4, 0xF6, 0xF7}));
    // ё of Windows-1251 and the emphasis codes are outside the table.
    EXPECT_EQ(EncodeReceiverText(chars({0xB8, 0x86, 0x87, 'A', 0x01})), chars({0xB8, 0x86, 0x87, 'A', 0x01}));
    EXPECT_EQ(EncodeReceiverText(""), "");
}

TEST(ReceiverTextRoundTrip, OnlyBytesOfTheReceiverColumnAloneChange)
{
    for (int e = 1; e < 256; ++e) {
        if (e == 0x86 || e == 0x87)
            continue;
        const std::string stored = EncodeReceiverText(chars({e}));
        ASSERT_EQ(stored.size(), 1U);
        const std::string back = DecodeReceiverText(Bytes{static_cast<std::uint8_t>(stored[0])}, 32);
        // A byte outside the editor column is stored as it is, and then reads
        // as whatever the receiver column makes of it.
        const int expected = inEditorColumn(e) ? e : expectedEditorByte(e);
        EXPECT_EQ(back, chars({expected})) << "editor byte " << e;
    }
}

TEST(ReceiverTextRoundTrip, LossyCasesOfTheTable)
{
    // ё (0xB8) is written as is and reads back as И (0xC8).
    const std::string yo = EncodeReceiverText(chars({0xB8}));
    EXPECT_EQ(DecodeReceiverText(Bytes(yo.begin(), yo.end()), 32), chars({0xC8}));
    // Emphasis codes typed into a name vanish once the file is read again.
    const std::string emphasis = EncodeReceiverText(chars({0x86, 'A', 0x87}));
    EXPECT_EQ(DecodeReceiverText(Bytes(emphasis.begin(), emphasis.end()), 32), "A");
}

TEST(ReceiverTextRoundTrip, FavouriteNameOf127Characters)
{
    std::string name;
    for (int i = 0; i < 127; ++i)
        name.push_back(static_cast<char>(0xC0 + i % 64));
    const std::string stored = EncodeReceiverText(name);
    ASSERT_EQ(stored.size(), 127U);
    Bytes field(stored.begin(), stored.end());
    field.push_back(0);
    EXPECT_EQ(DecodeReceiverText(field, 128), name);
}

}  // namespace
