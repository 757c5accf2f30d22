// How the server says no: an HTTP status and a lower-case reason, with any details the client
// acts on. Expected refusals travel as values; only storage failures are thrown.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tallyfern::sync {

struct Refusal {
    int status = 400;
    std::string reason;
    // Further members of the body beside "reason".
    nlohmann::json details = nlohmann::json::object();

    // The body: {"reason":"...", ...details}.
    std::string body() const;
};

}  // namespace tallyfern::sync
