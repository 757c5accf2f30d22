// Which addresses the server may listen on, and when plain HTTP is allowed there.
#pragma once

#include <optional>
#include <string>

namespace tallyfern::sync {

// The address to bind for a --listen value: an IPv4 or IPv6 literal, or "localhost".
// Nullopt when it is neither.
std::optional<std::string> bind_address(const std::string& listen);

bool is_loopback(const std::string& address);

// Clients send their token in every request, so plain HTTP may only be spoken where nobody else
// can listen: on loopback, or behind a TLS proxy the operator vouches for. Returns the reason
// when the combination is refused.
std::optional<std::string> plain_http_refusal(const std::string& address, bool tls,
                                              bool behind_tls_proxy);

}  // namespace tallyfern::sync
