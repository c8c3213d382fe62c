#include "analysis/WorkerTeam.h"

#include <algorithm>
#include <system_error>

unsigned WorkerCount(unsigned threads, std::size_t count) {
    unsigned workers = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
    if (count < workers) workers = static_cast<unsigned>(std::max<std::size_t>(count, 1));
    return workers;
}

WorkerTeam::WorkerTeam(unsigned workers) {
    m_threads.reserve(workers > 1 ? workers - 1 : 0);
    try {
        for (unsigned worker = 1; worker < workers; ++worker)
            m_threads.emplace_back([this, worker] { Serve(worker); });
    } catch (const std::system_error&) {
        // No further thread to be had: the threads there are do all the work.
    }
}

WorkerTeam::~WorkerTeam() {
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void WorkerTeam::Run(std::size_t count, const Body& body) {
    if (count == 0) return;
    // Each worker takes the next run of indices still open, so that a worker the system holds
    // back (on a busy machine) leaves its share to the others instead of keeping them all
    // waiting. Runs of neighbouring indices (about 16 per worker in all) keep the workers apart
    // in memory: neighbouring indices write neighbouring results.
    const std::size_t grain = std::max<std::size_t>(1, count / (std::size_t{16} * Size()));
    const bool helped = !m_threads.empty() && count > grain;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_body = &body;
        m_count = count;
        m_grain = grain;
        m_next.store(0, std::memory_order_relaxed);
        m_failed.store(false, std::memory_order_relaxed);
        m_failure = nullptr;
        if (helped) {
            ++m_loop;
            m_working = static_cast<unsigned>(m_threads.size());
        }
    }
    if (helped) m_wake.notify_all();
    Work(0);
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_finished.wait(hold, [this] { return m_working == 0; });
        m_body = nullptr;
        failure = m_failure;
    }
    if (failure) std::rethrow_exception(failure);
}

void WorkerTeam::Serve(unsigned worker) {
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [&] { return m_ending || m_loop != seen; });
            if (m_ending) return;
            seen = m_loop;
        }
        Work(worker);
        bool last = false;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            last = --m_working == 0;
        }
        if (last) m_finished.notify_one();
    }
}

void WorkerTeam::Work(unsigned worker) {
    const Body& body = *m_body;
    try {
        for (std::size_t first; !m_failed.load(std::memory_order_relaxed) &&
                                (first = m_next.fetch_add(m_grain, std::memory_order_relaxed)) < m_count;) {
            const std::size_t last = std::min(m_count, first + m_grain);
            for (std::size_t index = first; index < last; ++index) body(index, worker);
        }
    } catch (...) {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (!m_failure) m_failure = std::current_exception();
        m_failed = true;
    }
}
