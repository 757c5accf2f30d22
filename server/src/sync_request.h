#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "change_record.h"

namespace tallyfern::sync {

// What the server accepts in one pushed change.
struct ChangeRules {
    // Largest JSON object of one change, as the server would send it back.
    std::size_t max_change_bytes = 4 * 1024 * 1024;
    // How far a stamp's milliseconds may lie ahead of the server's clock.
    std::int64_t clock_margin_ms = 24LL * 60 * 60 * 1000;
};

struct SyncRequest {
    std::optional<std::int64_t> cursor;  // nullopt: from the start
    std::vector<ChangeRecord> changes;
};

// Why a body was refused with 400; the reason goes to the client as it is.
struct RequestRefusal {
    std::string reason;
};

// Reads a POST /sync body. Every change is checked before anything is accepted, so a refusal
// means none of the body's changes may be stored.
std::variant<SyncRequest, RequestRefusal> parse_sync_request(std::string_view body,
                                                             const ChangeRules& rules,
                                                             std::int64_t now_ms);

}  // namespace tallyfern::sync
