// The job pool: every job once, never more in flight than workers, progress ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tools/job_pool.h"

namespace {
TEST(RunJobs, RunsEveryJobOnceWithAtMostWorkersInFlight)
{
    // Runs once with a single worker, where no overlap may occur, and once with three, where
    // overlap must show.
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        constexpr std::size_t kJobs = 40;
        std::vector<std::atomic<int>> runs(kJobs);
        std::atomic<int> inFlight {0};
        std::atomic<int> most {0};
        std::atomic<int> ticks {0};
        RunJobs(
                kJobs, workers,
                [&](std::size_t k) {
                    const int now = ++inFlight;
                    // Raises most to now when now is larger; a failed compare_exchange_weak
                    // reloads seen, so the loop retries until most already holds now or more.
                    for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) { }
                    // At 2 ms each, 40 jobs take about 27 ms even on three workers, several 5 ms
                    // tick intervals.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    ++runs[k];
                    --inFlight;
                },
                [&] { ++ticks; }, std::chrono::milliseconds(5));
        for (std::size_t k = 0; k < kJobs; ++k)
            EXPECT_EQ(runs[k], 1) << "job " << k;
        EXPECT_LE(most, workers);
        if (workers > 1) {
            EXPECT_GT(most, 1) << "jobs ran side by side";
        }
        EXPECT_GE(ticks, 2) << "ticks while waiting and one at the end";
    }
}

TEST(RunJobs, NoJobsStillTicksOnce)
{
    int ticks = 0;
    // With zero jobs the job callback must never be called, yet the progress callback still runs
    // once.
    RunJobs(
            0, 4, [](std::size_t) { FAIL() << "no job to run"; }, [&] { ++ticks; },
            std::chrono::milliseconds(5));
    EXPECT_EQ(ticks, 1);
}
}  // namespace
