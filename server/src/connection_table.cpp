#include "connection_table.h"

#include <sys/ioctl.h>

#include <algorithm>

#include "listen_policy.h"

namespace tallyfern::sync {
namespace {

// Time for a new connection's first bytes to reach the server: a client on a loaded machine
// can be held up that long between connecting and writing.
constexpr std::chrono::milliseconds kSettling{1000};

}  // namespace

std::uint64_t TrackedConnection::sent() const {
    int waiting = 0;
    if (socket_ < 0 || ioctl(socket_, FIONREAD, &waiting) != 0) waiting = 0;
    return received_.load() + static_cast<std::uint64_t>(waiting);
}

std::shared_ptr<TrackedConnection> ConnectionTable::admit(const std::string& address, int socket,
                                                          std::function<void()> shed) {
    std::lock_guard lock(mutex_);
    bool capped_address = !is_loopback(address);
    if (capped_address) {
        auto count = per_address_.find(address);
        if (count != per_address_.end() && count->second >= caps_.per_address &&
            !shed_one(address)) {
            return nullptr;
        }
    }
    if (entries_.size() >= caps_.total && !shed_one({})) return nullptr;
    auto connection = std::make_shared<TrackedConnection>(address, socket, std::move(shed));
    entries_.push_back(connection);
    ++per_address_[address];
    return connection;
}

bool ConnectionTable::shed_one(const std::string& address) {
    // A connection whose first bytes the server has not read yet may be one whose request is
    // still on its way: shed only when no other can be. Then the one that sent least goes, the
    // oldest of equals (the list order, kept by the strict comparison).
    auto now = std::chrono::steady_clock::now();
    auto rank = [&](const TrackedConnection& c) {
        bool settled = c.received_.load() > 0 || now - c.opened_ > kSettling;
        return std::make_pair(!settled, c.sent());
    };
    auto best = entries_.end();
    std::pair<bool, std::uint64_t> best_rank;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const TrackedConnection& candidate = **it;
        if (candidate.busy_ || (!address.empty() && candidate.address_ != address)) continue;
        auto candidate_rank = rank(candidate);
        if (best == entries_.end() || candidate_rank < best_rank) {
            best = it;
            best_rank = candidate_rank;
        }
    }
    if (best == entries_.end()) return false;
    std::shared_ptr<TrackedConnection> victim = *best;
    remove(best);
    victim->shed_();
    return true;
}

void ConnectionTable::leave(const std::shared_ptr<TrackedConnection>& connection) {
    std::lock_guard lock(mutex_);
    auto it = std::find(entries_.begin(), entries_.end(), connection);
    if (it != entries_.end()) remove(it);  // a shed connection left the table already
}

void ConnectionTable::remove(Entries::iterator entry) {
    auto count = per_address_.find((*entry)->address_);
    if (--count->second == 0) per_address_.erase(count);
    entries_.erase(entry);
}

std::size_t ConnectionTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace tallyfern::sync
