#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel
{

class RecordView;
class SaveFiles;
class TDM_7zi;

// A list of texts kept end to end in one buffer, so that a list of many
// short names costs no allocation per name.
class NameList
{
public:
    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::size_t bytes() const { return m_text.size(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_text).substr(begin, m_ends[i] - begin);
    }
    void clear()
    {
        m_text.clear();
        m_ends.clear();
    }
    void reserve(std::size_t names, std::size_t bytes)
    {
        m_ends.reserve(names);
        m_text.reserve(bytes);
    }
    void push_back(std::string_view text)
    {
        m_text.append(text);
        m_ends.push_back(m_text.size());
    }
    // Appends every text of other.
    void append(const NameList &other)
    {
        const std::size_t base = m_text.size();
        m_text.append(other.m_text);
        m_ends.reserve(m_ends.size() + other.m_ends.size());
        for (const std::size_t end : other.m_ends)
            m_ends.push_back(base + end);
    }
    // Appends a text that fill writes at the end of the buffer it is given.
    template <typename Fill>
    void append(Fill &&fill)
    {
        fill(m_text);
        m_ends.push_back(m_text.size());
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

// Result codes of reading and saving a file.
using FduResult = std::uint32_t;
inline constexpr FduResult FduOk = 0;
inline constexpr FduResult FduInsufficientMemory = 5;
inline constexpr FduResult FduFileCrashed = 7;
inline constexpr FduResult FduInvalidFormat = 9;

// An error that ends a whole load or save: a zlib failure ("error"), a timer
// field that does not convert, a file that cannot be opened or created.
class FduError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An error after the new file was renamed over the old one.
class FduAfterReplaceError : public FduError
{
public:
    using FduError::FduError;
};

// Where Load shows its messages (a message box in the window, stderr in fdutool).
class FduMessages
{
public:
    virtual ~FduMessages() = default;
    virtual void showMessage(std::string_view text) = 0;
};

struct FduLoadOutcome
{
    enum class Status : std::uint8_t
    {
        Loaded
        , ReadFailed  // ReadFile gave a result code; its message was shown
        , RootRejected  // the root block did not parse; the tables were emptied
        , Error  // an error ended the load part way; message holds its text
    };
    Status status = Status::Loaded;
    FduResult result = FduOk;
    std::string message;  // one line, fit for a user; empty when loaded
    bool loaded() const { return status == Status::Loaded; }
};

struct FduSaveOutcome
{
    FduResult result = FduOk;
    std::string error;  // set when an error ended the save; the old file is whole then
    // The old file could not be kept as a backup, so nothing was written;
    // error says why.
    bool backupFailed = false;
    std::string backup;  // the backup made of the replaced file; empty when none
    // The new file did replace the old one, but an error followed (the
    // folder could not be synced): the old content lives on only in the backup.
    bool replaced = false;
    bool saved() const { return result == FduOk && error.empty(); }
};

// One entry of the root container's block table as the last load saw it.
struct RootBlockReport
{
    int index = 0;
    std::uint32_t id = 0;  // from the block's own header
    std::uint32_t offset = 0;  // from the start of the container's data
    std::uint32_t length = 0;  // stored length from the header; 0 when the header lies outside the data
    std::uint8_t packed = 0;
    bool accepted = false;
};

inline constexpr std::size_t PreservedAreaSize = 1836;
inline constexpr std::size_t FavGroupNamesSize = 16 * 128;

// The FDU document: turns a file into the tables of the channel database and
// the tables back into a file. One instance lives for the whole run; the
// members below are shared by the section readers and writers.
class CFdu
{
public:
    CFdu(TDM_7zi &db, FduMessages *messages = nullptr);
    virtual ~CFdu();
    CFdu(const CFdu &) = delete;
    CFdu &operator=(const CFdu &) = delete;

    TDM_7zi &db() { return m_db; }

    // Empties the name lists and zeroes the running counters; keeps FileName,
    // VersionText, FileSize, FavGroupNames and PreservedArea.
    void Reset();

    // Reads path into the tables (the caller has cleared filters, detached the
    // controls, reopened the tables and called Reset). Shows result messages
    // through the messages interface; every failure is in the outcome.
    FduLoadOutcome Load(const std::string &path);

    // First step of Load: reads the whole file. Throws FduError when it cannot
    // be opened. On success sets FileName and fills image.
    FduResult ReadFile(const std::string &path, std::vector<std::uint8_t> &image);

    // Gives every service its Name (and CodePage) from ServiceNames.
    void ResolveServiceNames();

    // Writes the tables to path through a synced temporary file and a rename;
    // the old file stays whole when anything fails. Nothing is read back.
    FduSaveOutcome Save(const std::string &path);

    // Save, and the new file replaces path only once it has been read back
    // through files and loaded into a scratch database whose tables match
    // what the writers store of these, record by record and field by field
    // (the format's own changes allowed: N renumbered, the version text cut
    // to 16, records past a block's limit and links to them dropped). A
    // mismatch is an error naming the table, record and field; a value the
    // file cannot hold (FindUnstorableValues) is an error before anything is
    // written. The old file stays whole on every error.
    FduSaveOutcome SaveVerified(const std::string &path, SaveFiles &files);

    // Builds the whole image Save writes, without writing it.
    std::vector<std::uint8_t> BuildImage();

    static std::string ResultMessage(FduResult code);

    // --- document state ---
    std::uint32_t FileSize = 0;
    std::array<std::uint8_t, FavGroupNamesSize> FavGroupNames{};
    std::vector<std::string> ServiceNamesOut;
    std::vector<std::string> NetworkNamesOut;
    NameList ServiceNames;
    int TvCount = 0;
    int RadioCount = 0;
    std::string FileName;
    std::string VersionText;  // raw bytes up to the first zero
    std::array<int, 16> FavCounts{};
    std::array<std::uint8_t, PreservedAreaSize> PreservedArea{};

    // The root container's block table as the last load walked it (free
    // entries left out); filled by the walk, cleared by Load.
    std::vector<RootBlockReport> RootBlocks;

    // Position maps of the section writers (and the slot-to-satellite map of
    // the transponder reader). They live as long as the document; a Code never
    // written reads as 0.
    std::unordered_map<std::int32_t, std::int32_t> SatelliteIndexMap;  // satellite Code -> position written
    std::unordered_map<std::int32_t, std::int32_t> TransponderSatellite;  // slot read -> satellite position
    std::unordered_map<std::int32_t, std::int32_t> TransponderPosition;  // transponder Code -> position written

private:
    // BuildImage for the saves: false, with the failure in outcome, when
    // the image cannot be made.
    bool buildImageInto(std::vector<std::uint8_t> &image, FduSaveOutcome &outcome);

    TDM_7zi &m_db;
    FduMessages *m_messages;
    // The file image of the last load, kept for the next one: reading into
    // memory that is already mapped spares faulting in and zeroing a fresh
    // copy of the file every time.
    std::vector<std::uint8_t> m_image;
};

// Appends s to list and returns its index from 0.
inline int AddName(std::vector<std::string> &list, std::string s)
{
    list.push_back(std::move(s));
    return static_cast<int>(list.size()) - 1;
}

// Reads a map entry; an entry never written is 0.
inline std::int32_t MapValue(const std::unordered_map<std::int32_t, std::int32_t> &map, std::int32_t key)
{
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

// Adds the FavTable entries of a posted service's favourite mask (groups
// 0-15), each numbered after its group's count in doc.FavCounts, as a load
// makes them.
void ExpandFavourites(CFdu &doc, RecordView service, std::uint32_t mask);

}  // namespace vantrel
