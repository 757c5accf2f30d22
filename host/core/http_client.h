// One outbound HTTP request through libcurl, to a URL the allow-list has let through.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "fetch_allow_list.h"
#include "result.h"

namespace tallyfern::core {

struct HttpRequest {
    std::string method;                                        // a valid HTTP token
    std::vector<std::pair<std::string, std::string>> headers;  // names and values already checked
    std::string body;                                          // empty for GET and HEAD
    long timeout_ms;                                           // greater than 0
};

struct HttpResponse {
    long status;
    std::string body;
};

inline constexpr std::size_t kMaxResponseBytes = std::size_t{64} << 20;

// Sends the request and waits for the whole response. TLS is verified, redirects are not
// followed (a 3xx is the answer), only http and https are spoken. Fails when the time limit
// passes, when `cancelled` turns true, or when the body would exceed `max_response_bytes`.
Result<HttpResponse> send_http_request(const AllowedUrl& url, const HttpRequest& request,
                                       const std::atomic<bool>& cancelled,
                                       std::size_t max_response_bytes = kMaxResponseBytes);

}  // namespace tallyfern::core
