/*
 * Sends HTTP requests over blocking loopback sockets and turns what comes back into an HttpReply.
 * Connections that stay open and one-off raw exchanges share the same reading code, which reports
 * a missing answer as status 0 instead of throwing. The remaining functions build the JSON of
 * changes and sync requests.
 */
#include "http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <limits>
#include <utility>

namespace sync_test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

tcp::endpoint loopback(std::uint16_t port) { return {net::ip::make_address("127.0.0.1"), port}; }

void limit_reads(tcp::socket& socket) {
    timeval limit{30, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

HttpReply read_reply(tcp::socket& socket, beast::flat_buffer& buffer) {
    HttpReply reply;
    // Beast reads only as much as the buffer has room for: 512 bytes at a time otherwise.
    buffer.reserve(64 * 1024);
    for (;;) {
        // A parser handles a single message, so each response gets a new one. Bytes read past the
        // end of a message stay in the buffer for the next round.
        http::response_parser<http::string_body> parser;
        // Beast caps the body size by default, which would cut off large sync answers.
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        beast::error_code ec;
        http::read(socket, buffer, parser, ec);
        // Without a complete header there is no status to report. If the connection breaks later,
        // in the body, the status and the part that arrived are still returned.
        if (ec && !parser.is_header_done()) return reply;
        reply.status = static_cast<int>(parser.get().result_int());
        // An interim 100 is not the answer: it is noted in the reply, which outlives the loop
        // round, and the final response is read next.
        if (reply.status == 100) {
            reply.continued = true;
            continue;
        }
        reply.body = parser.get().body();
        reply.chunked = parser.chunked();
        return reply;
    }
}

}  // namespace

std::string HttpReply::reason() const {
    // With exceptions off, text that is not JSON gives a discarded value, which is no object and
    // so leads to an empty reason.
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_object() && parsed.contains("reason") && parsed["reason"].is_string()) {
        return parsed["reason"];
    }
    return {};
}

struct HttpConnection::State {
    // The context comes first because the socket uses it and must be destroyed before it. The
    // buffer lives as long as the connection, since it may hold bytes that belong to the next
    // answer.
    net::io_context io;
    tcp::socket socket{io};
    beast::flat_buffer buffer;
};

HttpConnection::HttpConnection(std::uint16_t port) : state_(std::make_unique<State>()) {
    state_->socket.connect(loopback(port));
    state_->socket.set_option(tcp::no_delay(true));
    limit_reads(state_->socket);
}

// Defaulted here and not in the header, because unique_ptr needs the complete State to destroy it.
HttpConnection::HttpConnection(HttpConnection&&) noexcept = default;
HttpConnection::~HttpConnection() = default;

HttpReply HttpConnection::send(std::string_view method, std::string_view target,
                               const Headers& headers, std::string body) {
    http::request<http::string_body> req;
    req.method_string(method);
    req.target(target);
    req.version(11);
    req.set(http::field::host, "127.0.0.1");
    // set() replaces a field of the same name, so a caller can override the host, and of a
    // repeated name the last value wins.
    for (const auto& [name, value] : headers) req.set(name, value);
    req.body() = std::move(body);
    // Derives the Content-Length from the body, so it has to come after the body is set.
    req.prepare_payload();
    beast::error_code ec;
    http::write(state_->socket, req, ec);
    if (ec) return {};
    return read_reply(state_->socket, state_->buffer);
}

HttpReply HttpConnection::sync(std::string_view token, std::string body) {
    return send(
        "POST", "/sync",
        {{"content-type", "application/json"}, {"Authorization", "Bearer " + std::string(token)}},
        std::move(body));
}

HttpReply raw_exchange(std::uint16_t port, std::string_view bytes, bool half_close) {
    net::io_context io;
    tcp::socket socket{io};
    socket.connect(loopback(port));
    limit_reads(socket);
    beast::error_code ec;
    net::write(socket, net::buffer(bytes), ec);
    // Ends the input so the server does not wait for more bytes. Errors of the write and the
    // shutdown are passed over, because a server may answer and close before it has taken
    // everything.
    if (half_close) socket.shutdown(tcp::socket::shutdown_send, ec);
    beast::flat_buffer buffer;
    return read_reply(socket, buffer);
}

std::string stamp(std::int64_t ms, int counter, std::string_view node) {
    char text[32];
    // Zero padding makes the text order of stamps match their numeric order: 5 ms with counter 7
    // gives "0000000000005-0007-node-a".
    std::snprintf(text, sizeof text, "%013lld-%04d-", static_cast<long long>(ms), counter);
    return text + std::string(node);
}

nlohmann::json change(std::string_view hlc, nlohmann::json value, std::string_view entity,
                      std::string_view id, std::string_view field) {
    nlohmann::json record = nlohmann::json::object();
    record["entity"] = entity;
    record["id"] = id;
    record["field"] = field;
    record["value"] = std::move(value);
    record["hlc"] = hlc;
    return record;
}

std::string sync_body(std::optional<std::int64_t> cursor, const nlohmann::json& changes) {
    nlohmann::json body = nlohmann::json::object();
    body["cursor"] = cursor ? nlohmann::json(*cursor) : nlohmann::json(nullptr);
    body["changes"] = changes;
    return body.dump();
}

}  // namespace sync_test
