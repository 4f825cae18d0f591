// The verified save: a file replaces the user's only once it is known to
// load back to the tables that were saved.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "atomicwrite.h"
#include "container.h"
#include "fieldlimits.h"
#include "oneline.h"
#include "savecompare.h"
#include "savefiles.h"

namespace vantrel
{

namespace
{

constexpr std::size_t LeadInSize = 1024;
constexpr std::size_t VersionTextBytes = 16;

// What the read-back must match: the bytes written, then the tables those
// bytes load to.
void checkWritten(CFdu &doc, SaveFiles &files, const std::vector<std::uint8_t> &image, const std::string &written)
{
    std::vector<std::uint8_t> back;
    if (const int e = files.readAll(written, back); e != 0)
        throw FduError("Cannot read back \"" + written + "\": " + std::strerror(e));
    if (back != image) {
        const auto [a, b] = std::mismatch(image.begin(), image.end(), back.begin(), back.end());
        const std::size_t at = static_cast<std::size_t>(a - image.begin());
        throw FduError("The saved file reads back different from what was written: " + std::to_string(back.size())
                       + " bytes of " + std::to_string(image.size()) + ", first difference at byte "
                       + std::to_string(at));
    }

    TDM_7zi scratch;
    CFdu loaded(scratch);
    bool accepted = false;
    try {
        accepted = back.size() > LeadInSize
                   && ParseBlock(loaded, std::span<const std::uint8_t>(back).subspan(LeadInSize), 0);
    } catch (const std::exception &e) {
        throw FduError("The saved file does not load back: " + oneLine(e.what()));
    }
    if (!accepted)
        throw FduError("The saved file does not load back: its root block is rejected");
    // The block holds the first 16 characters of the version text.
    if (loaded.VersionText != std::string_view(doc.VersionText).substr(0, VersionTextBytes))
        throw FduError("The saved file does not load back as saved: the version text differs");
    const std::vector<SaveMismatch> mismatches = CompareSavedTables(doc.db(), scratch);
    if (!mismatches.empty())
        throw FduError(mismatches.front().message());
}

}  // namespace

FduSaveOutcome CFdu::SaveVerified(const std::string &path, SaveFiles &files)
{
    FduSaveOutcome outcome;
    // A value the file cannot hold would come back changed or not at all:
    // it is named before anything is written.
    if (const std::vector<UnstorableValue> unstorable = FindUnstorableValues(m_db); !unstorable.empty()) {
        outcome.error = unstorable.front().message();
        return outcome;
    }
    std::vector<std::uint8_t> image;
    if (!buildImageInto(image, outcome))
        return outcome;
    try {
        WriteAtomically(files, path, image,
                        [&](const std::string &written) { checkWritten(*this, files, image, written); });
    } catch (const std::bad_alloc &) {
        outcome.result = FduInsufficientMemory;
    } catch (const FduAfterReplaceError &e) {
        outcome.error = oneLine(e.what());
        outcome.replaced = true;
    } catch (const std::exception &e) {
        outcome.error = oneLine(e.what());
    }
    return outcome;
}

}  // namespace vantrel
