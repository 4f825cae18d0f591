#pragma once

// The system's files with faults on demand: a call of one kind fails with an
// errno value, writes take small pieces, or the storage keeps other bytes
// than it was given while it reports success.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "savefiles.h"

namespace fdutest
{

class FaultyFiles : public vantrel::SaveFiles
{
public:
    enum class Op
    {
        Create
        , Write
        , Sync
        , Close
        , Rename
        , Remove
        , SyncFolder
        , Read
        , Mode
        , MakeFolders
    };

    // The nth call (from 1) of op fails with error; 0 fails every call.
    void fail(Op op, int nth, int error) { m_faults[op] = {nth, error}; }
    // Each write takes at most this many bytes.
    std::size_t writePiece = 0;
    // The storage flips the byte at this offset of every file it writes
    // while reporting the write as done.
    std::ptrdiff_t corruptAt = -1;
    // The storage keeps nothing past this many bytes of a file while
    // reporting the writes as done.
    std::ptrdiff_t keepOnly = -1;

    int calls(Op op) const
    {
        const auto it = m_calls.find(op);
        return it == m_calls.end() ? 0 : it->second;
    }

    int createNew(const std::string &path, int &handle) override
    {
        if (const int e = fault(Op::Create))
            return e;
        const int r = sys().createNew(path, handle);
        m_written[handle] = 0;
        return r;
    }
    int setMode(int handle, unsigned mode) override { return sys().setMode(handle, mode); }
    int write(int handle, std::span<const std::uint8_t> bytes, std::size_t &written) override
    {
        if (const int e = fault(Op::Write))
            return e;
        if (writePiece > 0 && bytes.size() > writePiece)
            bytes = bytes.first(writePiece);
        std::vector<std::uint8_t> kept(bytes.begin(), bytes.end());
        const std::size_t at = m_written[handle];
        if (corruptAt >= 0 && static_cast<std::size_t>(corruptAt) >= at
            && static_cast<std::size_t>(corruptAt) < at + kept.size())
            kept[static_cast<std::size_t>(corruptAt) - at] ^= 0x5A;
        if (keepOnly >= 0) {
            const auto limit = static_cast<std::size_t>(keepOnly);
            kept.resize(at >= limit ? 0 : std::min(kept.size(), limit - at));
        }
        m_written[handle] = at + bytes.size();
        std::size_t done = 0;
        if (!kept.empty()) {
            if (const int e = sys().write(handle, kept, done))
                return e;
        }
        written = kept.size() < bytes.size() ? bytes.size() : done;
        return 0;
    }
    int sync(int handle) override { return fault(Op::Sync) ? m_error : sys().sync(handle); }
    int close(int handle) override
    {
        // The descriptor is released even when the close reports a failure,
        // as close(2) does.
        const int r = sys().close(handle);
        return fault(Op::Close) ? m_error : r;
    }
    int rename(const std::string &from, const std::string &to) override
    {
        return fault(Op::Rename) ? m_error : sys().rename(from, to);
    }
    int remove(const std::string &path) override { return fault(Op::Remove) ? m_error : sys().remove(path); }
    int syncFolder(const std::string &folder) override
    {
        return fault(Op::SyncFolder) ? m_error : sys().syncFolder(folder);
    }
    int readAll(const std::string &path, std::vector<std::uint8_t> &bytes) override
    {
        return fault(Op::Read) ? m_error : sys().readAll(path, bytes);
    }
    int fileMode(const std::string &path, unsigned &mode) override
    {
        return fault(Op::Mode) ? m_error : sys().fileMode(path, mode);
    }
    int makeFolders(const std::string &folder) override
    {
        return fault(Op::MakeFolders) ? m_error : sys().makeFolders(folder);
    }

private:
    struct Fault
    {
        int nth = -1;
        int error = 0;
    };

    static vantrel::SaveFiles &sys() { return vantrel::systemSaveFiles(); }

    int fault(Op op)
    {
        const int n = ++m_calls[op];
        const auto it = m_faults.find(op);
        m_error = 0;
        if (it != m_faults.end() && (it->second.nth == 0 || it->second.nth == n))
            m_error = it->second.error;
        return m_error;
    }

    std::map<Op, Fault> m_faults;
    std::map<Op, int> m_calls;
    std::map<int, std::size_t> m_written;
    int m_error = 0;
};

}  // namespace fdutest
