#include "pull_response.h"

#include "wire_json.h"

namespace tallyfern::sync {
namespace {

constexpr std::size_t kPageRows = 512;
constexpr std::size_t kPageValueBytes = 256 * 1024;

}  // namespace

PullResponse::PullResponse(std::unique_ptr<ChangeSnapshot> snapshot, std::int64_t after)
    : snapshot_(std::move(snapshot)), after_(after), latest_(snapshot_->latest()) {}

void PullResponse::fill(std::string& out, std::size_t target) {
    if (!started_) {
        out.append("{\"changes\":[");
        started_ = true;
    }
    while (!complete_ && out.size() < target) {
        std::vector<StoredChange> page = snapshot_->page(after_, kPageRows, kPageValueBytes);
        for (const StoredChange& row : page) {
            if (!first_change_) out.push_back(',');
            first_change_ = false;
            append_change_json(out, row.change);
            after_ = row.seq;
        }
        if (page.empty()) {
            out.append("],\"cursor\":").append(std::to_string(latest_)).push_back('}');
            complete_ = true;
            snapshot_.reset();  // ends the read transaction before the last bytes go out
        }
    }
}

}  // namespace tallyfern::sync
