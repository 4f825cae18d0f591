// NameBlocks: service names (0xFD040000) and transponder network names
// (0xFD040001), an offset table followed by zero-terminated receiver text.
#include <algorithm>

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

constexpr std::size_t MaxNameBytes = 32;

// The bytes of name entry i, to the end of the block's data; empty when the
// entry's offset lies outside the data.
std::span<const std::uint8_t> entryBytes(ByteReader &in, std::uint32_t i)
{
    const std::uint32_t offset = in.u32(RecordsOffset + 4 * static_cast<std::size_t>(i));
    return in.tail(offset);
}

void readServiceName(std::string &out, std::span<const std::uint8_t> s)
{
    // A leading zero byte is skipped; a code-page marker takes one byte more,
    // so a 32-character name behind its marker survives a load and a save.
    if (!s.empty() && s[0] == 0)
        s = s.subspan(1);
    const bool marker = !s.empty() && s[0] >= 1 && s[0] <= 9;
    AppendReceiverText(out, s, marker ? MaxNameBytes + 1 : MaxNameBytes);
}

void writeNameBlock(WorkArea &area, std::size_t blockOffset, std::uint32_t id,
                    const std::vector<std::string> &names, bool emptyTakesTwoZeros)
{
    const std::size_t n = names.size();
    const std::size_t head = (RecordsOffset + 4 * n + 3) & ~std::size_t{3};
    std::vector<std::string> encoded;
    encoded.reserve(n);
    std::size_t length = head;
    for (const std::string &name : names) {
        encoded.push_back(EncodeReceiverText(name));
        const std::size_t zeros = encoded.back().empty() && emptyTakesTwoZeros ? 2 : 1;
        length += encoded.back().size() + zeros;
    }
    WriteBlockHeader(area, blockOffset, id, static_cast<std::uint32_t>(length));
    ByteWriter out(area.span(blockOffset + BlockHeaderSize, length));
    out.u16(0, static_cast<std::uint32_t>(n));
    std::size_t cur = head;
    for (std::size_t i = 0; i < n; ++i) {
        out.u32(RecordsOffset + 4 * i, static_cast<std::uint32_t>(cur));
        const std::string &bytes = encoded[i];
        out.put(cur, std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
        // An empty service name is two zero bytes: a single one would read
        // back as a leading zero and take the next entry's text.
        cur += bytes.size() + (bytes.empty() && emptyTakesTwoZeros ? 2 : 1);
    }
}

// The entries of a name block: only offset entries that lie inside the data are read.
std::uint32_t entryCount(ByteReader &in, std::span<const std::uint8_t> data)
{
    const std::uint32_t available
        = data.size() < RecordsOffset ? 0 : static_cast<std::uint32_t>((data.size() - RecordsOffset) / 4);
    return std::min<std::uint32_t>(in.u16(0), available);
}

}  // namespace

void DecodeServiceNames(std::span<const std::uint8_t> data, NameList &names)
{
    ByteReader in(data);
    const std::uint32_t n = entryCount(in, data);
    // Room for names as long as the block, the usual upper bound.
    names.reserve(names.size() + n, names.bytes() + data.size());
    for (std::uint32_t i = 0; i < n; ++i)
        names.append([&](std::string &out) { readServiceName(out, entryBytes(in, i)); });
}

bool ReadNameBlock(CFdu &doc, const Block &block)
{
    TDM_7zi &db = doc.db();
    ByteReader in(block.data);
    const std::uint32_t n = entryCount(in, block.data);

    if (block.id == ServiceNameBlockId) {
        if (block.serviceNames != nullptr)
            doc.ServiceNames.append(*block.serviceNames);
        else
            DecodeServiceNames(block.data, doc.ServiceNames);
    } else {
        // Network names go straight into the transponders already read.
        db.TrTable.rewriteRows([&](Table::Editor &e) {
            const std::int32_t index = e.view().asInt(TrF::NameIndex);
            if (index < 0 || static_cast<std::uint32_t>(index) >= n)
                return false;
            e.setText(TrF::NetName, DecodeReceiverText(entryBytes(in, static_cast<std::uint32_t>(index)), MaxNameBytes));
            return true;
        });
    }
    db.ServiceTable.setFilter("");
    db.ServiceTable.first();
    db.TrTable.first();
    return true;
}

void WriteServiceNameBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    writeNameBlock(area, blockOffset, ServiceNameBlockId, doc.ServiceNamesOut, true);
}

void WriteNetworkNameBlock(CFdu &doc, WorkArea &area, std::size_t blockOffset)
{
    writeNameBlock(area, blockOffset, NetworkNameBlockId, doc.NetworkNamesOut, false);
}

}  // namespace vantrel
