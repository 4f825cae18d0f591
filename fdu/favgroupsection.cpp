// FavGroupBlock (0xFD030500): sixteen 128-byte name slots, carried through
// the document's FavGroupNames so bytes after a name's terminator and slots
// holding no group reach the saved file unchanged.
#include <algorithm>
#include <cstring>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "bytecursor.h"
#include "receivertext.h"
#include "sectionutil.h"
#include "sections.h"
#include "workarea.h"

namespace vantrel
{

namespace
{

constexpr std::size_t SlotSize = 128;
constexpr std::size_t SlotCount = 16;
constexpr std::uint32_t WrittenLength = FavGroupNamesSize + 19;

}  // namespace

bool ReadFavGroupBlock(CFdu &doc, const Block &block)
{
    Table &groups = doc.db().GroupFavTable;
    ByteReader in(block.data);
    const std::size_t count = std::min<std::size_t>(in.u16(0), FavGroupNamesSize);
    const std::span<const std::uint8_t> area = in.slice(RecordsOffset, count);
    std::copy(area.begin(), area.end(), doc.FavGroupNames.begin());
    for (std::size_t g = 0; g < area.size() / SlotSize; ++g) {
        groups.appendRecord([&](Table::Editor &e) {
            e.setText(GroupF::Name, DecodeReceiverText(area.subspan(g * SlotSize, SlotSize), SlotSize));
        });
    }
    groups.first();
    return true;
}

void WriteFavGroupBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    for (RecordView group : viewRows(doc.db().GroupFavTable)) {
        const std::int32_t code = group.asInt(GroupF::Code);
        if (code < 0 || static_cast<std::size_t>(code) >= SlotCount)
            continue;
        // At most 127 characters, so the terminator always fits in the slot;
        // the bytes after it keep what the receiver stored there.
        const std::string name = EncodeReceiverText(group.asText(GroupF::Name)).substr(0, SlotSize - 1);
        std::uint8_t *slot = doc.FavGroupNames.data() + SlotSize * static_cast<std::size_t>(code);
        std::memcpy(slot, name.data(), name.size());
        slot[name.size()] = 0;
    }
    WriteBlockHeader(area, blockOffset, FavGroupBlockId, WrittenLength);
    ByteWriter out(area.span(blockOffset + BlockHeaderSize, WrittenLength));
    out.u16(0, FavGroupNamesSize);
    out.put(RecordsOffset, doc.FavGroupNames);
}

}  // namespace vantrel
