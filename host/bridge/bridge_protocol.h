// The bridge's line format: one request in, one reply out, each a JSON object on a line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "command_table.h"
#include "request.h"

namespace tallyfern::bridge {

// One input line of the bridge: {"id": any JSON value, "cmd": text, "args": object}.
struct BridgeRequest {
    nlohmann::json id;  // null when the line's id could not be read
    core::Result<core::Call> call;
};

// Reads one line as a request. The bridge needs the id to answer, so a line without one is
// refused; a refused line with a readable id is still answered with that id.
BridgeRequest parse_request_line(std::string_view line);

// The reply line, newline included: {"id":…,"ok":…} or {"id":…,"err":"…"}.
std::string format_reply_line(const nlohmann::json& id, const core::TextResult& result);

}  // namespace tallyfern::bridge
