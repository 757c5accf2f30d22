// The answer to a sync: one page of the account's changes after the client's cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storage.h"
#include "stream_cursor.h"

namespace tallyfern::sync {

// How much one answer may carry; a client asks again while "more" says it stopped early.
struct PageLimits {
    std::size_t max_changes = 20'000;
    // Of change JSON; a page ends about one change past it.
    std::size_t max_bytes = 8 * 1024 * 1024;
};

// The body {"changes":[...],"cursor":N} written piece by piece from a snapshot, so a large page
// never sits in memory whole. The cursor names the last change the page covers (superseded
// ones, never sent, included); "more":true is added when the page stopped before the end.
class PullResponse {
  public:
    PullResponse(std::unique_ptr<ChangeSnapshot> snapshot, StreamPoint after,
                 PageLimits limits = {});

    // Appends to `out` until it holds at least `target` bytes or the body is complete.
    void fill(std::string& out, std::size_t target);
    bool complete() const { return complete_; }

  private:
    bool page_full() const;
    void finish(std::string& out);

    std::unique_ptr<ChangeSnapshot> snapshot_;
    StreamPoint after_;
    std::string last_stamp_;  // of the last change read, kept for its capacity
    PageLimits limits_;
    std::size_t changes_read_ = 0;
    std::size_t bytes_written_ = 0;
    bool started_ = false;
    bool first_change_ = true;
    bool complete_ = false;
};

}  // namespace tallyfern::sync
