/*
 * Packs a stream position and a check of its stamp into one number, and unpacks it against a
 * snapshot that must still hold that stamp.
 */
#include "stream_cursor.h"

namespace tallyfern::sync {

// FNV-1a, folded to 16 bits: fixed for good, since devices keep cursors across upgrades.
std::uint16_t stamp_check(std::string_view stamp) {
    std::uint32_t hash = 2166136261u;
    for (char c : stamp) {
        // The cast keeps bytes from 0x80 up from sign-extending where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

StreamPoint point_of(std::int64_t position, std::string_view stamp) {
    return {position, stamp_check(stamp)};
}

std::int64_t claimed_position(std::optional<std::int64_t> cursor) {
    return cursor ? *cursor / 65536 : 0;
}

StreamPoint resume_point(std::optional<std::int64_t> cursor, ChangeSnapshot& snapshot) {
    if (!cursor) return {};
    // 196613 is 3 × 65536 + 5: position 3, check 5.
    StreamPoint claimed{claimed_position(cursor), static_cast<std::uint16_t>(*cursor % 65536)};
    if (claimed.position == 0) return {};
    std::optional<std::string> stamp = snapshot.stamp_at(claimed.position);
    if (!stamp || stamp_check(*stamp) != claimed.check) return {};
    return claimed;
}

}  // namespace tallyfern::sync
