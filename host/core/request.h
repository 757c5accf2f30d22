// Reads one command request, {"id", "cmd", "args"}, the same way for every transport.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace tallyfern::core {

// Deeper requests are refused: nothing the interface sends comes close.
inline constexpr int kMaxRequestDepth = 64;

struct Call {
    std::string cmd;
    nlohmann::json args;  // an object; {} when the request leaves "args" out
};

struct Request {
    // The "id" member as given, whenever it could be read, even when the rest is refused.
    std::optional<nlohmann::json> id;
    Result<Call> call;
};

// Parses `text` with nesting bounded by kMaxRequestDepth. A lone UTF-16 surrogate escape in a
// string (which UTF-8 cannot hold) reads as U+FFFD instead of failing the whole request.
Request parse_request(std::string_view text);

}  // namespace tallyfern::core
