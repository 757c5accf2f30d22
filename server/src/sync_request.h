// Reading and checking the body of one POST /sync.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "change_record.h"
#include "refusal.h"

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

// A change's value may nest this deep; one level deeper is refused.
inline constexpr int kMaxValueDepth = 256;

// Reads a POST /sync body. Every change is checked before anything is accepted, so a refusal
// (always 400) means none of the body's changes may be stored. A malformed change anywhere
// gives "invalid_change"; otherwise stamps too far ahead give "clock_ahead" with the server's
// time and the latest stamp time it accepts, so the client can hold those changes back.
std::variant<SyncRequest, Refusal> parse_sync_request(std::string_view body,
                                                      const ChangeRules& rules,
                                                      std::int64_t now_ms);

}  // namespace tallyfern::sync
