#pragma once
// A fixed number of worker threads over a list of jobs: each worker takes the next job
// when it has finished its last, so no more than that many jobs are ever in flight.
#include <chrono>
#include <cstddef>
#include <functional>

// Runs job(0) ... job(count - 1) on workers threads (at least 1; no more than count) and
// returns when all have run. Meanwhile the calling thread calls tick() about every
// interval, and once more at the end. job must not throw; it may run on any thread.
void RunJobs(std::size_t count, int workers, const std::function<void(std::size_t)>& job,
             const std::function<void()>& tick, std::chrono::milliseconds interval);
