/*
 * Writes one page of an account's changes as a JSON body, in pieces. Each fill() reads batches
 * from the snapshot, appends their rows and moves the cursor past them; when a limit is reached or
 * a read finds nothing, finish() closes the body and releases the snapshot.
 */
#include "pull_response.h"

#include <algorithm>

#include "wire_json.h"

namespace tallyfern::sync {
namespace {

// One read from storage.
constexpr std::size_t kReadRows = 512;
constexpr std::size_t kReadValueBytes = 256 * 1024;

}  // namespace

PullResponse::PullResponse(std::unique_ptr<ChangeSnapshot> snapshot, StreamPoint after,
                           PageLimits limits)
    : snapshot_(std::move(snapshot)), after_(after), limits_(limits) {}

bool PullResponse::page_full() const {
    return changes_read_ >= limits_.max_changes || bytes_written_ >= limits_.max_bytes;
}

void PullResponse::fill(std::string& out, std::size_t target) {
    if (!started_) {
        out.append("{\"changes\":[");
        started_ = true;
    }
    while (!complete_ && out.size() < target) {
        if (page_full()) {
            finish(out);
            break;
        }
        // Neither subtraction can wrap, since page_full() was false just above. With the default
        // 20,000 changes, 39 full reads cover 19,968 and leave 32 rows for the last.
        std::size_t rows = std::min(kReadRows, limits_.max_changes - changes_read_);
        std::size_t bytes = std::min(kReadValueBytes, limits_.max_bytes - bytes_written_);
        std::int64_t last_seq = 0;
        std::size_t read =
            snapshot_->read(after_.position, rows, bytes, [&](const ChangeView& row) {
                if (!row.superseded) {
                    std::size_t before = out.size();
                    if (!first_change_) out.push_back(',');
                    first_change_ = false;
                    append_change_json(out, row);
                    bytes_written_ += out.size() - before;
                }
                // Superseded rows count too, so a long run of them still uses up the page and
                // moves the cursor.
                ++changes_read_;
                last_seq = row.seq;
                last_stamp_.assign(row.hlc);
            });
        if (read == 0) {
            finish(out);
            break;
        }
        after_ = point_of(last_seq, last_stamp_);
    }
}

void PullResponse::finish(std::string& out) {
    // Depends on the snapshot's end, not on the limits: a page that fills up exactly at the last
    // change gets no "more".
    bool more = after_.position < snapshot_->latest();
    out.append("],\"cursor\":").append(std::to_string(after_.cursor()));
    if (more) out.append(",\"more\":true");
    out.push_back('}');
    complete_ = true;
    snapshot_.reset();  // ends the read transaction before the last bytes go out
}

}  // namespace tallyfern::sync
