/*
 * Turns one input line into an id and a call, and an id and a result into one reply line; success
 * text is spliced in unparsed, so it must already be valid JSON.
 */
#include "bridge_protocol.h"

namespace tallyfern::bridge {

namespace {

using nlohmann::json;

std::string to_text(const json& value) {
    // Replacing bad UTF-8 keeps the output valid JSON and keeps dump from throwing.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

BridgeRequest parse_request_line(std::string_view line) {
    auto request = core::parse_request(line);
    // Tested only when the call itself parsed, so a line refused for another reason keeps its own
    // error.
    if (!request.id && request.call.ok()) {
        return {nullptr, core::Error{"invalid request: missing \"id\""}};
    }
    return {request.id.value_or(nullptr), std::move(request.call)};
}

std::string format_reply_line(const json& id, const core::TextResult& result) {
    std::string line = "{\"id\":" + to_text(id);
    if (result.ok()) {
        line += ",\"ok\":" + result.value().text;
    } else {
        line += ",\"err\":" + to_text(json(result.error()));
    }
    line += "}\n";
    return line;
}

}  // namespace tallyfern::bridge
