#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "Fdu.h"
#include "zstream.h"

namespace vantrel
{

// Inflates the packed blocks of one container on a second thread, in the
// order of its table, while the caller reads the blocks before them: a load
// then waits for zlib only where reading is faster than inflating. The
// output is what InflateLimited gives, and an error is thrown to the caller
// where the block would have been inflated, so a load gives the same tables
// and the same errors as one that inflates each block as it reaches it.
class InflateAhead
{
public:
    struct Job
    {
        std::size_t entry = 0;  // place in the container's table
        std::span<const std::uint8_t> packed;
        std::size_t limit = 0;
        // A service-name block: its names are decoded on the thread too,
        // once its data came out whole.
        bool serviceNames = false;
    };

    // jobs in table order, each entry at most once. The packed bytes must
    // stay unchanged until the object is gone. Output buffers are kept per
    // calling thread and entry from one load to the next.
    explicit InflateAhead(std::vector<Job> jobs);
    // Stops after the block being inflated and waits for the thread.
    ~InflateAhead();
    InflateAhead(const InflateAhead &) = delete;
    InflateAhead &operator=(const InflateAhead &) = delete;

    // Whether entry was handed over as a job.
    bool has(std::size_t entry) const;
    // The output of entry, valid until the object is gone: inflated here
    // when the thread has not begun it (so a busy machine that runs the
    // thread late costs no waiting), else awaited. Throws or rethrows what
    // inflating it threw. Only for an entry has() accepts.
    const InflateBuffer &take(std::size_t entry);
    // After take(entry): the names of a service-name job; null when they
    // are to be decoded by the reader (no such job, data cut short, or
    // decoding failed here).
    const NameList *serviceNames(std::size_t entry) const;

private:
    void run();

    enum class Progress : std::uint8_t
    {
        Waiting
        , Taken  // by the thread or by take()
        , Done  // by the thread
    };

    std::vector<Job> m_jobs;
    std::vector<InflateBuffer> &m_buffers;  // by entry
    NameList &m_names;  // of the one service-name job decoded here
    std::size_t m_namesEntry;  // its entry; none when past every entry
    std::vector<std::exception_ptr> m_errors;  // by job
    std::vector<Progress> m_progress;  // by job
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::thread m_thread;
};

}  // namespace vantrel
