/*
 * Turns a listen setting into a literal address and decides whether plain HTTP may be spoken on
 * it, by parsing text alone, without a name lookup.
 */
#include "listen_policy.h"

#include <boost/asio/ip/address.hpp>

namespace tallyfern::sync {

std::optional<std::string> bind_address(const std::string& listen) {
    if (listen == "localhost") return "127.0.0.1";
    boost::system::error_code ec;
    boost::asio::ip::address address = boost::asio::ip::make_address(listen, ec);
    if (ec) return std::nullopt;
    return address.to_string();
}

bool is_loopback(const std::string& address) {
    boost::system::error_code ec;
    boost::asio::ip::address parsed = boost::asio::ip::make_address(address, ec);
    return !ec && parsed.is_loopback();
}

std::optional<std::string> plain_http_refusal(const std::string& address, bool tls,
                                              bool behind_tls_proxy) {
    if (tls || behind_tls_proxy || is_loopback(address)) return std::nullopt;
    return "refusing plain HTTP on " + address +
           ", which is not a loopback address: give --tls-cert and --tls-key, or "
           "--behind-tls-proxy when a TLS proxy in front of this server is the only way in";
}

}  // namespace tallyfern::sync
