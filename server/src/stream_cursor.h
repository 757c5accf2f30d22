// Cursors that name a position in one history of an account's stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "storage.h"

namespace tallyfern::sync {

// A cursor is position × 65536 + a 16-bit check of the stamp at that position, so that a
// cursor from another history of the stream (a server restored from a backup, another server)
// no longer matches and the device is answered from the start. It stays a whole number below
// 2^53, exact in the client's numbers; 0 is the start of every stream.
struct StreamPoint {
    std::int64_t position = 0;
    std::uint16_t check = 0;

    std::int64_t cursor() const { return position * 65536 + check; }
};

inline constexpr std::int64_t kMaxCursor = std::int64_t{1} << 53;

std::uint16_t stamp_check(std::string_view stamp);

// The point just after the change at `position` with stamp `stamp`.
StreamPoint point_of(std::int64_t position, std::string_view stamp);

// The position a client's cursor names (nullopt: none, 0), before its check is known to hold.
std::int64_t claimed_position(std::optional<std::int64_t> cursor);

// Where to resume for a client's cursor (nullopt: none): that point when the stamp at its
// position matches, else the start.
StreamPoint resume_point(std::optional<std::int64_t> cursor, ChangeSnapshot& snapshot);

}  // namespace tallyfern::sync
