#include "hlc_stamp.h"

namespace tallyfern::sync {
namespace {

constexpr std::size_t kMillisDigits = 13;
constexpr std::size_t kCounterDigits = 4;

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Clients check stamps with a pattern whose "." stops at \n, \r, U+2028 and U+2029, so a node
// id holding any of them is malformed there and must be malformed here too.
bool is_node_id(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') return false;
        if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> stamp_milliseconds(std::string_view hlc) {
    constexpr std::size_t node_start = kMillisDigits + 1 + kCounterDigits + 1;
    if (hlc.size() <= node_start) return std::nullopt;
    std::string_view millis = hlc.substr(0, kMillisDigits);
    std::string_view counter = hlc.substr(kMillisDigits + 1, kCounterDigits);
    if (!all_digits(millis) || hlc[kMillisDigits] != '-' || !all_digits(counter) ||
        hlc[node_start - 1] != '-' || !is_node_id(hlc.substr(node_start))) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : millis) value = value * 10 + (c - '0');
    return value;
}

}  // namespace tallyfern::sync
