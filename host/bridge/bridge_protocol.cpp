#include "bridge_protocol.h"

namespace {

using nlohmann::json;

std::string to_text(const json& value) {
    // Replacing bad UTF-8 keeps the output valid JSON and keeps dump from throwing.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

Result<BridgeRequest> parse_request_line(std::string_view line) {
    json message = json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (message.is_discarded()) return Error{"invalid request: not valid JSON"};
    if (!message.is_object()) return Error{"invalid request: expected a JSON object"};

    const auto id = message.find("id");
    if (id == message.end()) return Error{"invalid request: missing \"id\""};
    const auto cmd = message.find("cmd");
    if (cmd == message.end()) return Error{"invalid request: missing \"cmd\""};
    if (!cmd->is_string()) return Error{"invalid request: \"cmd\" must be text"};
    json args = json::object();
    if (const auto given = message.find("args"); given != message.end()) {
        if (!given->is_object()) return Error{"invalid request: \"args\" must be an object"};
        args = std::move(*given);
    }
    return BridgeRequest{std::move(*id), cmd->get<std::string>(), std::move(args)};
}

std::string format_reply_line(const json& id, const TextResult& result) {
    std::string line = "{\"id\":" + to_text(id);
    if (result.ok()) {
        line += ",\"ok\":" + result.value().text;
    } else {
        line += ",\"err\":" + to_text(json(result.error()));
    }
    line += "}\n";
    return line;
}
