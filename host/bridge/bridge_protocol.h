#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "command_table.h"

// One input line of the bridge: {"id": any JSON value, "cmd": text, "args": object}.
struct BridgeRequest {
    nlohmann::json id;
    std::string cmd;
    nlohmann::json args;  // {} when the line leaves "args" out
};

// Reads one line as a request; on failure the text to reply (with id null).
Result<BridgeRequest> parse_request_line(std::string_view line);

// The reply line, newline included: {"id":…,"ok":…} or {"id":…,"err":"…"}.
std::string format_reply_line(const nlohmann::json& id, const TextResult& result);
