/*
 * Two threads share one list of inflate jobs, and a job belongs to whichever claims it first.
 * run() goes through the jobs in order on the worker, while take() on the calling thread either
 * inflates a block still waiting or sleeps until the worker has finished it. Claims and results
 * change under m_mutex, but inflating runs outside it, so both threads can work on different
 * blocks at once. Buffers and names belong to the calling thread and outlive the object, so one
 * thread must not have two such objects alive together.
 */
#include "inflateahead.h"

#include <algorithm>

#include "sections.h"

namespace vantrel
{

namespace
{

std::vector<InflateBuffer> &buffersOfThisThread()
{
    // Kept from one load to the next for the reason unpackBuffer keeps its
    // own: fresh memory is faulted in and zeroed page by page.
    thread_local std::vector<InflateBuffer> buffers;
    return buffers;
}

NameList &namesOfThisThread()
{
    thread_local NameList names;
    return names;
}

constexpr std::size_t NoEntry = static_cast<std::size_t>(-1);

}  // namespace

InflateAhead::InflateAhead(std::vector<Job> jobs)
    : m_jobs(std::move(jobs))
    , m_buffers(buffersOfThisThread())
    , m_names(namesOfThisThread())
    , m_namesEntry(NoEntry)
    , m_errors(m_jobs.size())
    , m_progress(m_jobs.size(), Progress::Waiting)
{
    m_names.clear();
    std::size_t entries = 0;
    // Sized for the highest entry (8 buffers for entries 3 and 7) and before the thread starts,
    // because a later resize could move buffers that run() is filling or a caller still reads.
    for (const Job &job : m_jobs)
        entries = std::max(entries, job.entry + 1);
    if (m_buffers.size() < entries)
        m_buffers.resize(entries);
    if (!m_jobs.empty())
        m_thread = std::thread([this] { run(); });
}

InflateAhead::~InflateAhead()
{
    {
        // The lock must be released before join(): run() needs it to see m_stop and could
        // otherwise never end.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    if (m_thread.joinable())
        m_thread.join();
}

void InflateAhead::run()
{
    for (std::size_t i = 0; i < m_jobs.size(); ++i) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            if (m_progress[i] != Progress::Waiting)
                continue;  // the reader came first
            m_progress[i] = Progress::Taken;
        }
        const Job &job = m_jobs[i];
        std::exception_ptr error;
        try {
            InflateLimited(job.packed, job.limit, m_buffers[job.entry]);
        } catch (...) {
            error = std::current_exception();
        }
        // Only data that the block will be read from, and only for one
        // block; anything else is left to the reader.
        const InflateBuffer &out = m_buffers[job.entry];
        std::size_t namesEntry = NoEntry;
        if (!error && job.serviceNames && m_names.empty() && !out.empty() && out.size() >= job.limit) {
            try {
                DecodeServiceNames(std::span<const std::uint8_t>(out.data(), out.size()), m_names);
                namesEntry = job.entry;
            } catch (...) {
                // A failure here is no error of the load: the partial list is dropped, namesEntry
                // stays NoEntry and serviceNames() gives null.
                m_names.clear();
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            m_errors[i] = error;
            if (namesEntry != NoEntry)
                m_namesEntry = namesEntry;
            m_progress[i] = Progress::Done;
        }
        m_finished.notify_one();
    }
}

const NameList *InflateAhead::serviceNames(std::size_t entry) const
{
    // take(entry) saw the job done under the lock, which published its names.
    return entry == m_namesEntry ? &m_names : nullptr;
}

bool InflateAhead::has(std::size_t entry) const
{
    return std::any_of(m_jobs.begin(), m_jobs.end(), [entry](const Job &job) { return job.entry == entry; });
}

const InflateBuffer &InflateAhead::take(std::size_t entry)
{
    // An entry without a job would give m_jobs.size(), an index past the vectors, so has() must
    // accept it first.
    const auto job = static_cast<std::size_t>(
        std::find_if(m_jobs.begin(), m_jobs.end(), [entry](const Job &j) { return j.entry == entry; })
        - m_jobs.begin());
    std::unique_lock lock(m_mutex);
    if (m_progress[job] == Progress::Waiting) {
        // A job claimed here never becomes Done, so a second take() of the same entry would wait
        // for ever.
        m_progress[job] = Progress::Taken;
        lock.unlock();
        InflateLimited(m_jobs[job].packed, m_jobs[job].limit, m_buffers[entry]);
        return m_buffers[entry];
    }
    m_finished.wait(lock, [&] { return m_progress[job] == Progress::Done; });
    if (m_errors[job])
        std::rethrow_exception(m_errors[job]);
    return m_buffers[entry];
}

}  // namespace vantrel
