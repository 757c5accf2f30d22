/*
 * Runs queued jobs on threads that each sleep on their own condition variable. post queues a job
 * and wakes the thread at the back of idle_; work takes jobs from the front and runs them without
 * the lock. mutex_ guards jobs_, idle_ and stopping_.
 */
#include "worker_pool.h"

#include <algorithm>

namespace tallyfern::core {

WorkerPool::WorkerPool(std::size_t threads) {
    try {
        for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
            threads_.emplace_back([this] { work(); });
        }
    } catch (...) {
        // Threads already started must be joined before the members go away.
        stop_and_join();
        throw;
    }
}

WorkerPool::~WorkerPool() { stop_and_join(); }

void WorkerPool::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (idle_.empty()) return;  // every thread is busy and takes the job when it is done
    Idle* latest = idle_.back();
    idle_.pop_back();
    latest->woken = true;
    // Notified under the lock, because latest lives on the other thread's stack and that thread
    // can't leave work before it gets the mutex.
    latest->wake.notify_one();
}

void WorkerPool::work() {
    Idle self;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // A busy thread may take the job before the woken one gets the lock; the loop then
            // puts the woken one back in idle_.
            while (jobs_.empty() && !stopping_) {
                self.woken = false;
                idle_.push_back(&self);
                self.wake.wait(lock, [&self] { return self.woken; });
            }
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

void WorkerPool::stop_and_join() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (Idle* waiting : idle_) {
            waiting->woken = true;
            waiting->wake.notify_one();
        }
        idle_.clear();
    }
    for (auto& thread : threads_) thread.join();
}

}  // namespace tallyfern::core
