// The threads that run host commands off the main thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallyfern::core {

// A fixed set of threads running posted jobs in arrival order. Jobs must not throw. A job goes
// to the thread that went idle last, whose caches still hold the last command's data, and the
// others stay asleep while one thread keeps up.
class WorkerPool {
  public:
    // At least one thread is started, whatever `threads` says.
    explicit WorkerPool(std::size_t threads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Runs every job still queued, then joins the threads.
    ~WorkerPool();

    void post(std::function<void()> job);

  private:
    // A thread waiting for work, woken on its own.
    struct Idle {
        std::condition_variable wake;
        bool woken = false;
    };

    void work();
    void stop_and_join();

    std::mutex mutex_;
    std::vector<Idle*> idle_;  // the thread idle longest first
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace tallyfern::core
