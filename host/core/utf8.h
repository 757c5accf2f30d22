// UTF-8 checks and repair, so text from SQLite or a platform can always be written as JSON.
#pragma once

#include <string>
#include <string_view>

namespace tallyfern::core {

// Copies `bytes`, replacing every ill-formed UTF-8 sequence (each maximal invalid subpart)
// with U+FFFD, so the result can always be written as JSON.
std::string to_valid_utf8(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

}  // namespace tallyfern::core
