#include "inflateahead.h"

#include <algorithm>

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

}  // namespace

InflateAhead::InflateAhead(std::vector<Job> jobs)
    : m_jobs(std::move(jobs))
    , m_buffers(buffersOfThisThread())
    , m_errors(m_jobs.size())
{
    std::size_t entries = 0;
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
        }
        const Job &job = m_jobs[i];
        std::exception_ptr error;
        try {
            InflateLimited(job.packed, job.limit, m_buffers[job.entry]);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_errors[i] = error;
            m_done = i + 1;
        }
        m_finished.notify_one();
    }
}

bool InflateAhead::has(std::size_t entry) const
{
    return std::any_of(m_jobs.begin(), m_jobs.end(), [entry](const Job &job) { return job.entry == entry; });
}

const InflateBuffer &InflateAhead::take(std::size_t entry)
{
    const auto job = static_cast<std::size_t>(
        std::find_if(m_jobs.begin(), m_jobs.end(), [entry](const Job &j) { return j.entry == entry; })
        - m_jobs.begin());
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_done > job; });
    if (m_errors[job])
        std::rethrow_exception(m_errors[job]);
    return m_buffers[entry];
}

}  // namespace vantrel
