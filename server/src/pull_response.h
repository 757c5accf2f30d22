#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storage.h"

namespace tallyfern::sync {

// The body {"changes":[...],"cursor":N} written piece by piece from a snapshot, so a large pull
// never sits in memory whole. The cursor is the snapshot's latest position: it covers exactly
// the changes written.
class PullResponse {
  public:
    PullResponse(std::unique_ptr<ChangeSnapshot> snapshot, std::int64_t after);

    // Appends to `out` until it holds at least `target` bytes or the body is complete.
    void fill(std::string& out, std::size_t target);
    bool complete() const { return complete_; }

  private:
    std::unique_ptr<ChangeSnapshot> snapshot_;
    std::int64_t after_;
    std::int64_t latest_;
    bool started_ = false;
    bool first_change_ = true;
    bool complete_ = false;
};

}  // namespace tallyfern::sync
