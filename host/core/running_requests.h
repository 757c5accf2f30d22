// Requests in flight by the interface's id, so that a cancel reaches one on its worker thread.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tallyfern::core {

class RunningRequests {
  public:
    // Keeps its id registered while it lives.
    class Registration {
      public:
        Registration(RunningRequests& owner, std::string id,
                     std::shared_ptr<std::atomic<bool>> cancelled);
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

        const std::atomic<bool>& cancelled() const { return *cancelled_; }

      private:
        RunningRequests& owner_;
        std::string id_;
        std::shared_ptr<std::atomic<bool>> cancelled_;
    };

    // Null when a request with this id is already running. A request whose cancel came
    // before it started begins cancelled.
    std::unique_ptr<Registration> start(const std::string& id);
    void cancel(const std::string& id);
    // For shutdown: every running request stops soon instead of holding its worker.
    void cancel_all();

  private:
    // A cancel can overtake its request on another worker; a few such ids are remembered.
    static constexpr std::size_t kEarlyCancelsKept = 32;

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> running_;
    std::deque<std::string> early_cancels_;
};

}  // namespace tallyfern::core
