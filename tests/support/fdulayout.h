/*
 * Walks a saved image from the lead-in through the root header and the 64 table entries to the
 * last byte, comparing each part with what the layout demands. A failed EXPECT_EQ is recorded and
 * the walk goes on, so a returned list alone does not show that the layout passed. Failures that
 * would make later reads leave the image or the container end the walk early.
 */
#pragma once

// Checks the layout every saved root container must have and hands back its
// sub-blocks unpacked, for tests to look into.

#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "fdubuilder.h"

namespace fdutest
{

struct SubBlock
{
    std::uint32_t id = 0;
    Bytes data;  // unpacked
};

// image holds the whole file (or work area): lead-in, root container, rest.
// Returns the sub-blocks in table order; empty when the layout is broken
// (the failures are recorded with gtest).
inline std::vector<SubBlock> checkSavedLayout(std::span<const std::uint8_t> image, std::size_t expectedCount)
{
    std::vector<SubBlock> blocks;
    // 1024 + 16 + 5896 = 6936 bytes cover the whole entry table, so the entry loop below can index
    // the image without further checks.
    if (image.size() < LeadIn + HeaderSize + FirstSubBlock) {
        ADD_FAILURE() << "image of " << image.size() << " bytes is too short";
        return blocks;
    }
    for (std::size_t i = 0; i < LeadIn; ++i) {
        if (image[i] != 0) {
            ADD_FAILURE() << "lead-in byte " << i << " is not zero";
            return blocks;
        }
    }
    EXPECT_EQ(getU32(image, LeadIn), 0xFD010000U);
    const std::uint32_t length = getU32(image, LeadIn + 4);
    EXPECT_EQ(getU32(image, LeadIn + 8), 0U) << "root check";
    // One 32-bit read covers the packed byte and the three reserved bytes after it; the root
    // container is stored, not packed.
    EXPECT_EQ(getU32(image, LeadIn + 12), 0U) << "root packed and reserved";
    const std::size_t data = LeadIn + HeaderSize;
    if (data + length > image.size()) {
        ADD_FAILURE() << "root container ends past the image";
        return blocks;
    }
    EXPECT_EQ(getU16(image, data), expectedCount);
    for (std::size_t i = 2; i < TableStart; ++i)
        EXPECT_EQ(image[data + i], 0) << "container reserved byte " << i;

    std::size_t next = FirstSubBlock;
    // The table has room for exactly 64 entries: 8 + 64 * 92 = 5896, where the first sub-block
    // starts.
    for (std::size_t e = 0; e < 64; ++e) {
        const std::size_t entry = data + TableStart + EntrySize * e;
        if (e >= expectedCount) {
            for (std::size_t k = 0; k < EntrySize; ++k) {
                if (image[entry + k] != 0xFF) {
                    ADD_FAILURE() << "free entry " << e << " byte " << k << " is not 0xFF";
                    break;
                }
            }
            continue;
        }
        for (std::size_t k = 12; k < EntrySize; ++k) {
            if (image[entry + k] != 0xFF) {
                ADD_FAILURE() << "entry " << e << " reserved byte " << k << " is not 0xFF";
                break;
            }
        }
        // Offsets count from the start of the container's data, not of the image, and sub-blocks
        // must follow each other in table order without gaps beyond the fill.
        const std::uint32_t offset = getU32(image, entry + 4);
        EXPECT_EQ(offset, next) << "entry " << e;
        EXPECT_EQ(offset % 4, 0U) << "entry " << e;
        const std::size_t block = data + offset;
        if (block + HeaderSize > data + length) {
            ADD_FAILURE() << "entry " << e << " lies past the container";
            // Drops the sub-blocks gathered so far, since the header reads below would run outside
            // the container.
            return {};
        }
        const std::uint32_t packedLength = getU32(image, block + 4);
        const std::uint32_t check = getU32(image, block + 8);
        EXPECT_EQ(getU32(image, entry), getU32(image, block)) << "entry " << e << " id";
        EXPECT_EQ(getU32(image, entry + 8), HeaderSize + packedLength) << "entry " << e << " size";
        EXPECT_EQ(image[block + 12], 1) << "entry " << e << " packed";
        // The value is little-endian, so the shift drops the packed byte and leaves header bytes
        // 13 to 15.
        EXPECT_EQ(getU32(image, block + 12) >> 8, 0U) << "entry " << e << " reserved header bytes";
        if (block + HeaderSize + packedLength > data + length) {
            ADD_FAILURE() << "entry " << e << " data run past the container";
            return {};
        }
        SubBlock sub;
        sub.id = getU32(image, block);
        // check is the unpacked length: zlib must give exactly that many bytes.
        sub.data = zlibUnpack(image.subspan(block + HeaderSize, packedLength), check);
        // zlibUnpack throws when the data needs more than check bytes but returns fewer bytes
        // without complaint, which is caught here.
        EXPECT_EQ(sub.data.size(), check) << "entry " << e;
        EXPECT_EQ(zlibPack(sub.data), Bytes(image.begin() + static_cast<std::ptrdiff_t>(block + HeaderSize),
                                            image.begin() + static_cast<std::ptrdiff_t>(block + HeaderSize + packedLength)))
            << "entry " << e << " is not what compress2 at level 9 gives";
        blocks.push_back(std::move(sub));

        const std::size_t end = offset + HeaderSize + packedLength;
        // Rounds up to a multiple of 4: an end of 5917 gives 5920 with three fill bytes, while
        // 5920 stays as it is.
        next = (end + 3) / 4 * 4;
        for (std::size_t k = end; k < next && data + k < image.size(); ++k)
            EXPECT_EQ(image[data + k], 0) << "fill after entry " << e;
    }
    // The container's length includes the fill after the last sub-block; with no sub-blocks it is
    // 5896.
    EXPECT_EQ(length, next) << "container length";
    for (std::size_t k = data + length; k < image.size(); ++k) {
        if (image[k] != 0) {
            ADD_FAILURE() << "byte " << k << " after the container is not zero";
            break;
        }
    }
    return blocks;
}

}  // namespace fdutest
