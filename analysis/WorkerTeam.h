#pragma once
// A team of threads that splits loops over indices 0 .. count-1 for one calculation. The calling
// thread is worker 0; the other workers are started once and wait between loops, so that a
// calculation made of many short blocks does not pay for starting threads again for each.
// The body must write its results per index, never into a shared sum: the caller combines them
// afterwards in index order, which keeps every result independent of the number of threads and
// of which worker computed what. Threads started here inherit the scheduling priority of the
// thread that builds the team.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The number of workers a calculation asked for `threads` runs on (0: one per core), never more
// than there are indices.
unsigned WorkerCount(unsigned threads, std::size_t count);

class WorkerTeam {
public:
    using Body = std::function<void(std::size_t index, unsigned worker)>;

    // A team of `workers` (at least one); fewer when the system has no more threads to give.
    explicit WorkerTeam(unsigned workers);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    unsigned Size() const { return static_cast<unsigned>(m_threads.size()) + 1; }

    // Runs body(index, worker) for every index, worker < Size(), and returns when all are done.
    // An exception of the body ends the loop at each worker's next run of indices and is thrown
    // here.
    void Run(std::size_t count, const Body& body);

private:
    void Serve(unsigned worker);
    void Work(unsigned worker);

    std::mutex m_lock;
    std::condition_variable m_wake;      // a loop started, or the team ends
    std::condition_variable m_finished;  // the last helper left the loop
    const Body* m_body = nullptr;
    std::size_t m_count = 0;
    std::size_t m_grain = 1;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_failure;
    unsigned m_loop = 0;     // counts the loops, so that a helper joins each once
    unsigned m_working = 0;  // helpers still in the current loop
    bool m_ending = false;
    std::vector<std::thread> m_threads;  // the helpers, workers 1 ..
};
