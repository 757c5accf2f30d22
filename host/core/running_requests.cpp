/*
 * Keeps one shared cancel flag per running id. start puts the flag in the map and hands the same
 * flag to the Registration, whose destructor takes the id out again; cancel reaches the flag from
 * another thread through the map. One mutex guards both containers, while the flag is atomic and
 * can be read without it.
 */
#include "running_requests.h"

#include <algorithm>

namespace tallyfern::core {

RunningRequests::Registration::Registration(RunningRequests& owner, std::string id,
                                            std::shared_ptr<std::atomic<bool>> cancelled)
    : owner_(owner), id_(std::move(id)), cancelled_(std::move(cancelled)) {}

RunningRequests::Registration::~Registration() {
    std::lock_guard lock(owner_.mutex_);
    owner_.running_.erase(id_);
}

std::unique_ptr<RunningRequests::Registration> RunningRequests::start(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (running_.contains(id)) return nullptr;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // A remembered cancel is used up here, so it affects one start only.
    if (const auto early = std::find(early_cancels_.begin(), early_cancels_.end(), id);
        early != early_cancels_.end()) {
        early_cancels_.erase(early);
        cancelled->store(true);
    }
    running_.emplace(id, cancelled);
    return std::make_unique<Registration>(*this, id, std::move(cancelled));
}

void RunningRequests::cancel(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (const auto found = running_.find(id); found != running_.end()) {
        found->second->store(true);
        return;
    }
    // A repeated cancel is kept once and can't crowd out other ids; a 33rd id drops the oldest.
    if (std::find(early_cancels_.begin(), early_cancels_.end(), id) != early_cancels_.end()) return;
    early_cancels_.push_back(id);
    if (early_cancels_.size() > kEarlyCancelsKept) early_cancels_.pop_front();
}

void RunningRequests::cancel_all() {
    std::lock_guard lock(mutex_);
    for (auto& [id, cancelled] : running_) cancelled->store(true);
}

}  // namespace tallyfern::core
