// Checking clock stamps as devices write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyfern::sync {

// The milliseconds field of a well-formed clock stamp: 13 digits, "-", 4 digits, "-" and a
// node id of at least one character without line breaks. Nullopt for anything else.
std::optional<std::int64_t> stamp_milliseconds(std::string_view hlc);

}  // namespace tallyfern::sync
