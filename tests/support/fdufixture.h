#pragma once

// A channel database and document that load FDU images built in the test and
// save them back, with the saved sub-blocks unpacked for inspection.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "documentio.h"
#include "fdubuilder.h"

namespace fdutest
{

class FduFixture : public ::testing::Test
{
protected:
    vantrel::TDM_7zi db;
    vantrel::CFdu doc{db};
    TempDir dir;

    // Loads a file whose root container holds these blocks, in this order.
    vantrel::FduLoadOutcome loadBlocks(std::initializer_list<Bytes> blocks)
    {
        ContainerBuilder c;
        for (const Bytes &b : blocks)
            c.add(b);
        return loadImage(fduFile(c.block()));
    }

    vantrel::FduLoadOutcome loadImage(const Bytes &image)
    {
        const std::string path = dir.file("in.fdu");
        writeFile(path, image);
        return vantrel::OpenFduFile(db, doc, path);
    }

    // Saves as the editor does and returns the saved file.
    Bytes save()
    {
        const std::string path = dir.file("out.fdu");
        const vantrel::FduSaveOutcome outcome = vantrel::SaveFduFile(db, doc, path);
        EXPECT_TRUE(outcome.saved()) << outcome.error;
        return readFile(path);
    }

    // The unpacked data of every sub-block of a saved file, by identifier.
    static std::map<std::uint32_t, Bytes> blocksOf(const Bytes &file)
    {
        std::map<std::uint32_t, Bytes> blocks;
        const std::span<const std::uint8_t> data(file.data() + LeadIn + HeaderSize, file.size() - LeadIn - HeaderSize);
        const std::uint32_t count = getU16(data, 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t offset = getU32(data, TableStart + EntrySize * i + 4);
            const std::span<const std::uint8_t> header = data.subspan(offset, HeaderSize);
            const std::uint32_t length = getU32(header, 4);
            const std::uint32_t check = getU32(header, 8);
            blocks[getU32(header, 0)] = zlibUnpack(data.subspan(offset + HeaderSize, length), check);
        }
        return blocks;
    }

    Bytes saveAndGetBlock(std::uint32_t id) { return blocksOf(save()).at(id); }
};

}  // namespace fdutest
