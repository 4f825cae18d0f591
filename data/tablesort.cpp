#include "tablesort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "fieldvalue.h"
#include "recordlayout.h"
#include "table.h"

namespace vantrel
{

namespace
{

// Upper-case partner of every Windows-1251 byte: ASCII letters, the Russian
// alphabet 0xE0-0xFF, and the letters of the other Cyrillic alphabets that
// the code page places in 0x80-0xBF.
constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> t{};
    for (unsigned i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (unsigned c = 'a'; c <= 'z'; ++c)
        t[c] = static_cast<unsigned char>(c - 'a' + 'A');
    for (unsigned c = 0xE0; c <= 0xFF; ++c)
        t[c] = static_cast<unsigned char>(c - 0x20);
    constexpr unsigned char pairs[][2] = {
        {0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
        {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5}, {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD},
        {0xBF, 0xAF},
    };
    for (const auto &p : pairs)
        t[p[0]] = p[1];
    return t;
}

constexpr std::array<unsigned char, 256> foldTable = makeFoldTable();

unsigned char byteAt(std::string_view s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

std::uint64_t intKey(std::int32_t v)
{
    return static_cast<std::uint32_t>(v) ^ 0x80000000u;
}

std::uint64_t floatKey(double v)
{
    if (v == 0.0)
        v = 0.0;  // -0.0 and 0.0 are one value
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

int sign(bool less, bool greater)
{
    return less ? -1 : (greater ? 1 : 0);
}

std::uint64_t bigEndian(const unsigned char (&bytes)[8])
{
#if defined(__GNUC__)
    std::uint64_t v;
    std::memcpy(&v, bytes, sizeof v);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
#else
    std::uint64_t v = 0;
    for (const unsigned char b : bytes)
        v = (v << 8) | b;
    return v;
#endif
}

// Eight bytes of a text from `start` on, most significant first, zero past
// its end: as they are, or folded to upper case.
std::uint64_t rawChunk(std::string_view s, std::size_t start)
{
    unsigned char bytes[8] = {};
    if (start < s.size())
        std::memcpy(bytes, s.data() + start, std::min<std::size_t>(8, s.size() - start));
    return bigEndian(bytes);
}

std::uint64_t foldedChunk(std::string_view s, std::size_t start)
{
    unsigned char bytes[8] = {};
    if (start + 8 <= s.size()) {
        for (std::size_t i = 0; i < 8; ++i)
            bytes[i] = foldTable[byteAt(s, start + i)];
    } else {
        for (std::size_t i = start; i < s.size(); ++i)
            bytes[i - start] = foldTable[byteAt(s, i)];
    }
    return bigEndian(bytes);
}

std::uint64_t load64(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Position of the first of eight bytes that differ in x, the XOR of two
// loaded words (not zero).
std::size_t firstDifference(std::uint64_t x)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(x)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(x)) / 8;
}

}  // namespace

int compareText(std::string_view a, std::string_view b)
{
    // Folded bytes can only differ where the bytes themselves do, so the
    // search for a difference skips equal stretches eight bytes at a time
    // (the last eight of the shorter text for its end): texts next to each
    // other in a sorted list share long beginnings.
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n) {
        if (n >= 8) {
            const std::size_t at = std::min(i, n - 8);
            std::uint64_t x = load64(a.data() + at) ^ load64(b.data() + at);
            // Bytes before i are known not to differ after folding.
            if constexpr (std::endian::native == std::endian::little)
                x >>= 8 * (i - at);
            else
                x <<= 8 * (i - at);
            if (x == 0) {
                i = at + 8;
                continue;
            }
            i += firstDifference(x);
        } else if (a[i] == b[i]) {
            ++i;
            continue;
        }
        const unsigned char fx = foldTable[byteAt(a, i)];
        const unsigned char fy = foldTable[byteAt(b, i)];
        if (fx != fy)
            return fx < fy ? -1 : 1;
        ++i;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    return sign(c < 0, c > 0);
}

TableSort::TableSort(const Table &table, const RecordLayout &layout, std::vector<int> fields, bool descending)
    : m_table(table)
    , m_layout(layout)
    , m_fields(std::move(fields))
    , m_descending(descending)
{
    // compareText as steps: the folded bytes eight at a time (zero past the
    // end, which no folded byte is, so a shorter text sorts first), the
    // length for texts that differ only by trailing zero bytes, then the
    // bytes themselves for texts equal without case.
    for (const int field : m_fields) {
        m_firstStep.push_back(m_steps.size());
        const FieldSlot &slot = layout.slot(field);
        if (slot.type != FieldType::Text) {
            m_steps.push_back({StepKind::Value, field, 0});
        } else if (slot.kind != FieldKind::Data) {
            m_steps.push_back({StepKind::ComputedText, field, 0});
        } else {
            const std::uint32_t chunks = (slot.capacity + 7) / 8;
            for (std::uint32_t c = 0; c < chunks; ++c)
                m_steps.push_back({StepKind::FoldedText, field, c});
            m_steps.push_back({StepKind::TextLength, field, 0});
            for (std::uint32_t c = 0; c < chunks; ++c)
                m_steps.push_back({StepKind::RawText, field, c});
        }
    }
    m_firstStep.push_back(m_steps.size());
}

Value TableSort::computedValue(int field, const std::byte *record) const
{
    const FieldType type = m_layout.slot(field).type;
    try {
        return convertValue(RecordView(&m_table, record).value(field), type, {});
    } catch (const TableError &) {
        // A value that does not convert to the field's type sorts as empty
        // rather than breaking the sort.
        return emptyValue(type);
    }
}

void TableSort::loadKeys(const Step &step, std::byte *const *records, std::size_t begin, std::size_t end,
                         std::uint64_t *keys) const
{
    // One loop per kind of step, the kind decided once per run.
    const FieldSlot &slot = m_layout.slot(step.field);
    const std::uint64_t flip = m_descending ? ~std::uint64_t{0} : 0;
    const std::size_t start = std::size_t{8} * step.chunk;
    switch (step.kind) {
    case StepKind::FoldedText:
        for (std::size_t i = begin; i < end; ++i)
            keys[i] = foldedChunk(RecordLayout::readText(records[i], slot), start) ^ flip;
        return;
    case StepKind::TextLength:
        for (std::size_t i = begin; i < end; ++i)
            keys[i] = RecordLayout::readText(records[i], slot).size() ^ flip;
        return;
    case StepKind::RawText:
        for (std::size_t i = begin; i < end; ++i)
            keys[i] = rawChunk(RecordLayout::readText(records[i], slot), start) ^ flip;
        return;
    case StepKind::ComputedText:
        return;  // compared as whole texts, see orderRunOnText
    case StepKind::Value:
        break;
    }
    if (slot.kind != FieldKind::Data) {
        for (std::size_t i = begin; i < end; ++i) {
            const Value v = computedValue(step.field, records[i]);
            std::uint64_t key;
            if (const auto *n = std::get_if<std::int32_t>(&v))
                key = intKey(*n);
            else if (const auto *d = std::get_if<double>(&v))
                key = floatKey(*d);
            else
                key = std::get<bool>(v) ? 1 : 0;
            keys[i] = key ^ flip;
        }
        return;
    }
    switch (slot.type) {
    case FieldType::Float:
        for (std::size_t i = begin; i < end; ++i)
            keys[i] = floatKey(RecordLayout::readFloat(records[i], slot.offset)) ^ flip;
        return;
    case FieldType::Boolean:
        for (std::size_t i = begin; i < end; ++i)
            keys[i] = (RecordLayout::readBool(records[i], slot.offset) ? 1 : 0) ^ flip;
        return;
    default:
        for (std::size_t i = begin; i < end; ++i)
            keys[i] = intKey(RecordLayout::readInt(records[i], slot.offset)) ^ flip;
        return;
    }
}

int TableSort::compareField(std::size_t f, const std::byte *a, const std::byte *b) const
{
    const int field = m_fields[f];
    const FieldSlot &slot = m_layout.slot(field);
    int c = 0;
    if (slot.kind == FieldKind::Data) {
        switch (slot.type) {
        case FieldType::Float: {
            const std::uint64_t x = floatKey(RecordLayout::readFloat(a, slot.offset));
            const std::uint64_t y = floatKey(RecordLayout::readFloat(b, slot.offset));
            c = sign(x < y, x > y);
            break;
        }
        case FieldType::Boolean: {
            const bool x = RecordLayout::readBool(a, slot.offset);
            const bool y = RecordLayout::readBool(b, slot.offset);
            c = sign(!x && y, x && !y);
            break;
        }
        case FieldType::Text:
            c = compareText(RecordLayout::readText(a, slot), RecordLayout::readText(b, slot));
            break;
        default: {
            const std::int32_t x = RecordLayout::readInt(a, slot.offset);
            const std::int32_t y = RecordLayout::readInt(b, slot.offset);
            c = sign(x < y, x > y);
            break;
        }
        }
    } else {
        const Value x = computedValue(field, a);
        const Value y = computedValue(field, b);
        if (slot.type == FieldType::Text) {
            c = compareText(std::get<std::string>(x), std::get<std::string>(y));
        } else {
            // Same encoding as the sort keys, so that a full sort and the
            // insertion of a single record agree.
            const auto key = [](const Value &v) -> std::uint64_t {
                if (const auto *i = std::get_if<std::int32_t>(&v))
                    return intKey(*i);
                if (const auto *d = std::get_if<double>(&v))
                    return floatKey(*d);
                return std::get<bool>(v) ? 1 : 0;
            };
            const std::uint64_t kx = key(x);
            const std::uint64_t ky = key(y);
            c = sign(kx < ky, kx > ky);
        }
    }
    return m_descending ? -c : c;
}

int TableSort::compare(const std::byte *a, const std::byte *b) const
{
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        if (const int c = compareField(f, a, b))
            return c;
    }
    return 0;
}

// Working memory of a sort, indexed like the records being sorted.
struct SortScratch
{
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> otherKeys;
    std::vector<std::byte *> otherRecords;

    void fit(std::size_t n)
    {
        if (keys.size() < n) {
            keys.resize(n);
            otherKeys.resize(n);
            otherRecords.resize(n);
        }
    }
};

namespace
{

// The fresh pages of the working memory for a large table cost about as
// much as the sort itself, so the memory is kept from one sort to the next.
// A sort started while another one runs (by a calculated field) brings its
// own.
thread_local SortScratch keptScratch;
thread_local bool keptScratchBusy = false;

class ScratchLease
{
public:
    explicit ScratchLease(std::size_t n)
        : m_kept(!keptScratchBusy)
    {
        if (m_kept)
            keptScratchBusy = true;
        scratch().fit(n);
    }
    ~ScratchLease()
    {
        if (m_kept)
            keptScratchBusy = false;
    }
    ScratchLease(const ScratchLease &) = delete;
    ScratchLease &operator=(const ScratchLease &) = delete;

    SortScratch &scratch() { return m_kept ? keptScratch : m_own; }

private:
    bool m_kept;
    SortScratch m_own;
};

// Sorts records[begin, end) on keys[begin, end), keeping the order of equal
// keys. Radix sort a byte at a time from the highest byte in which the keys
// differ, passing over the bytes they share (the high bytes of small
// numbers, the common beginnings of texts) and stopping where a group is
// down to one record; short groups by insertion.
void stableSortByKey(std::uint64_t *keys, std::byte **records, std::size_t begin, std::size_t end,
                     std::uint64_t *otherKeys, std::byte **otherRecords)
{
    const std::size_t n = end - begin;
    if (n <= 32) {
        for (std::size_t i = begin + 1; i < end; ++i) {
            const std::uint64_t key = keys[i];
            std::byte *const record = records[i];
            std::size_t j = i;
            for (; j > begin && keys[j - 1] > key; --j) {
                keys[j] = keys[j - 1];
                records[j] = records[j - 1];
            }
            keys[j] = key;
            records[j] = record;
        }
        return;
    }
    std::uint64_t differing = 0;
    for (std::size_t i = begin + 1; i < end; ++i)
        differing |= keys[i] ^ keys[begin];
    if (differing == 0)
        return;
    const unsigned shift = static_cast<unsigned>(63 - std::countl_zero(differing)) / 8 * 8;
    std::array<std::uint32_t, 256> next{};
    for (std::size_t i = begin; i < end; ++i)
        ++next[(keys[i] >> shift) & 0xFF];
    std::uint32_t sum = 0;
    for (std::uint32_t &c : next) {
        const std::uint32_t here = c;
        c = sum;
        sum += here;
    }
    for (std::size_t i = begin; i < end; ++i) {
        const std::size_t to = begin + next[(keys[i] >> shift) & 0xFF]++;
        otherKeys[to] = keys[i];
        otherRecords[to] = records[i];
    }
    std::copy(otherKeys + begin, otherKeys + end, keys + begin);
    std::copy(otherRecords + begin, otherRecords + end, records + begin);
    if (shift == 0)
        return;
    for (std::size_t i = begin; i < end;) {
        const std::size_t groupEnd = begin + next[(keys[i] >> shift) & 0xFF];
        if (groupEnd - i >= 2)
            stableSortByKey(keys, records, i, groupEnd, otherKeys, otherRecords);
        i = groupEnd;
    }
}

}  // namespace

void TableSort::orderRun(std::byte **records, std::size_t begin, std::size_t end, std::size_t step,
                         SortScratch &scratch) const
{
    // Each step orders the records the earlier ones left equal, and hands
    // on the groups it leaves equal in turn; most records are alone in
    // their group after a step or two, and the later steps never see them.
    while (end - begin >= 2 && step < m_steps.size()) {
        const Step &s = m_steps[step];
        if (s.kind == StepKind::ComputedText) {
            orderRunOnText(records, begin, end, step, scratch);
            return;
        }
        std::uint64_t *keys = scratch.keys.data();
        loadKeys(s, records, begin, end, keys);
        stableSortByKey(keys, records, begin, end, scratch.otherKeys.data(), scratch.otherRecords.data());
        ++step;
        if (keys[begin] == keys[end - 1])
            continue;  // all equal: the next step takes the whole run
        for (std::size_t i = begin; i < end;) {
            std::size_t j = i + 1;
            while (j < end && keys[j] == keys[i])
                ++j;
            if (j - i >= 2)
                orderRun(records, i, j, step, scratch);
            i = j;
        }
        return;
    }
}

void TableSort::orderRunOnText(std::byte **records, std::size_t begin, std::size_t end, std::size_t step,
                               SortScratch &scratch) const
{
    const int field = m_steps[step].field;
    const std::size_t n = end - begin;
    std::vector<std::string> texts(n);
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        texts[i] = std::get<std::string>(computedValue(field, records[begin + i]));
        order[i] = static_cast<std::uint32_t>(i);
    }
    const auto textOrder = [&](std::uint32_t a, std::uint32_t b) {
        const int c = compareText(texts[a], texts[b]);
        return m_descending ? -c : c;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return textOrder(a, b) < 0; });
    std::byte **placed = scratch.otherRecords.data() + begin;
    for (std::size_t i = 0; i < n; ++i)
        placed[i] = records[begin + order[i]];
    std::copy(placed, placed + n, records + begin);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && textOrder(order[i], order[j]) == 0)
            ++j;
        if (j - i >= 2)
            orderRun(records, begin + i, begin + j, step + 1, scratch);
        i = j;
    }
}

void TableSort::sort(std::vector<std::byte *> &records) const
{
    if (records.size() < 2)
        return;
    ScratchLease lease(records.size());
    orderRun(records.data(), 0, records.size(), 0, lease.scratch());
}

bool TableSort::refine(std::vector<std::byte *> &records, std::size_t orderedFields,
                       const std::function<std::int32_t(const std::byte *)> &storedIndex) const
{
    orderedFields = std::min(orderedFields, m_fields.size());
    const std::size_t n = records.size();
    const auto compareOrdered = [&](const std::byte *a, const std::byte *b) {
        for (std::size_t f = 0; f < orderedFields; ++f) {
            if (const int c = compareField(f, a, b))
                return c;
        }
        return 0;
    };
    // The groups of records equal on the ordered fields, found while making
    // sure that the records are in order on them. The records are read in
    // sorted order, scattered over memory; the first field of the ones a
    // few steps ahead is fetched early.
    const FieldSlot &first = m_layout.slot(m_fields[0]);
    const bool fetchAhead = first.kind == FieldKind::Data && orderedFields > 0;
    constexpr std::size_t ahead = 8;
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::size_t groupStart = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        int c = -1;
        if (i < n) {
#if defined(__GNUC__)
            if (fetchAhead && i + ahead < n)
                __builtin_prefetch(records[i + ahead] + first.offset);
#endif
            c = compareOrdered(records[i - 1], records[i]);
            if (c > 0)
                return false;
        }
        if (c != 0) {
            if (i - groupStart >= 2)
                groups.emplace_back(groupStart, i);
            groupStart = i;
        }
    }
    if (groups.empty())
        return true;

    // Within a group the order starts from the stored one, as in sort(); the
    // rows may hold a group in another (reversed after a change of
    // direction, or on the fields that followed in the list before).
    ScratchLease lease(n);
    std::vector<std::pair<std::int32_t, std::byte *>> byIndex;
    for (const auto &[begin, end] : groups) {
        byIndex.clear();
        for (std::size_t i = begin; i < end; ++i)
            byIndex.emplace_back(storedIndex(records[i]), records[i]);
        if (!std::is_sorted(byIndex.begin(), byIndex.end())) {
            std::sort(byIndex.begin(), byIndex.end());
            for (std::size_t i = begin; i < end; ++i)
                records[i] = byIndex[i - begin].second;
        }
        orderRun(records.data(), begin, end, m_firstStep[orderedFields], lease.scratch());
    }
    return true;
}

}  // namespace vantrel
