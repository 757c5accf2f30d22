// Writes JSON text straight into a buffer, for replies too large to build as a JSON tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyfern::core {

// Appends JSON text straight to a buffer, for replies too large to build as a JSON tree.
// The output reads back as the same values that nlohmann::json would write.

// `text` is made valid UTF-8 first (ill-formed sequences become U+FFFD).
void append_json_string(std::string& out, std::string_view text);
void append_json_integer(std::string& out, std::int64_t value);
// `value` must be finite.
void append_json_real(std::string& out, double value);

}  // namespace tallyfern::core
