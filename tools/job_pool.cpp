/*
 * Runs a counted list of jobs on a small thread pool while the calling thread ticks at a steady
 * interval. Workers claim job indices from a shared atomic counter and count finished jobs under a
 * mutex; the caller waits on that count.
 */
#include "tools/job_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void RunJobs(std::size_t count, int workers, const std::function<void(std::size_t)>& job,
             const std::function<void()>& tick, std::chrono::milliseconds interval)
{
    std::atomic<std::size_t> next {0};
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t finished = 0;
    const auto work = [&] {
        // next++ hands out each index exactly once; a worker stops at its first index past the
        // end.
        for (std::size_t k = next++; k < count; k = next++) {
            job(k);
            const std::lock_guard lock(mutex);
            // Counted under the mutex, so the waiting predicate sees every finish.
            if (++finished == count)
                allDone.notify_one();
        }
    };
    // For example, workers 0 gives 1 thread, and 8 workers for 3 jobs give 3.
    const std::size_t threads = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)), 1,
                                                        std::max<std::size_t>(count, 1));
    std::vector<std::jthread> pool;
    try {
        for (std::size_t t = 0; t < threads && count > 0; ++t)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: those that started share the jobs.
    }
    // No thread could start: the caller runs every job itself before waiting.
    if (pool.empty())
        work();
    {
        std::unique_lock lock(mutex);
        while (!allDone.wait_for(lock, interval, [&] { return finished == count; })) {
            // The lock is released during tick(), so workers can record finishes meanwhile.
            lock.unlock();
            tick();
            lock.lock();
        }
    }
    pool.clear();  // joins
    tick();
}
