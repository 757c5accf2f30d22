/*
 * Checks that WorkerPool runs its jobs on threads of its own, side by side, and finishes queued
 * work before it goes. Each test keeps the pool in an inner block: the destructor waits for the
 * jobs, so results are read after it, and whatever the jobs capture by reference is declared
 * outside to outlive them.
 */
#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

using namespace tallyfern::core;

namespace {

TEST(WorkerPool, RunsEveryJobOffThePostingThread) {
    std::atomic<int> runs{0};
    std::mutex ids_mutex;
    std::set<std::thread::id> ids;
    {
        WorkerPool pool(3);
        for (int i = 0; i < 200; ++i) {
            pool.post([&] {
                ++runs;
                // The counter is atomic, but the set is not, and three threads insert into it.
                std::lock_guard lock(ids_mutex);
                ids.insert(std::this_thread::get_id());
            });
        }
    }
    EXPECT_EQ(runs, 200);
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
}

TEST(WorkerPool, DestructorRunsJobsStillQueued) {
    std::atomic<int> runs{0};
    std::promise<void> gate;
    {
        WorkerPool pool(1);
        // Blocks the only thread until the gate opens, so none of the 100 jobs can run while they
        // are being posted.
        pool.post([opened = gate.get_future().share()] { opened.wait(); });
        for (int i = 0; i < 100; ++i) pool.post([&] { ++runs; });
        gate.set_value();
    }
    EXPECT_EQ(runs, 100);
}

TEST(WorkerPool, JobsRunSideBySide) {
    constexpr int kThreads = 4;
    std::latch all_running(kThreads);
    {
        WorkerPool pool(kThreads);
        // Each job waits for all the others, so this finishes only if they run at once.
        for (int i = 0; i < kThreads; ++i) pool.post([&] { all_running.arrive_and_wait(); });
    }
    // Getting here is the result: with fewer than four threads at work the jobs would wait for
    // each other without end.
    SUCCEED();
}

TEST(WorkerPool, ZeroThreadsStillRunsJobs) {
    std::atomic<int> runs{0};
    {
        WorkerPool pool(0);
        // With no worker at all this job would stay in the queue, so a size of 0 must still give
        // one.
        pool.post([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
