// The server's log lines on standard error, never with headers, tokens or bodies.
#pragma once

#include <chrono>
#include <string_view>

namespace tallyfern::sync {

// One line on standard error: time, method, path, status and duration. Never headers or
// bodies, so tokens cannot end up in the log.
void log_request(std::string_view method, std::string_view target, int status,
                 std::chrono::steady_clock::duration took);

// A server-side failure, without request details.
void log_failure(std::string_view what);

}  // namespace tallyfern::sync
