// One client connection: reads its requests within the limits, answers them through the
// exchange, and streams large answers.
#pragma once

// clang-format off
#include <utility>  // before Boost 1.74's awaitable.hpp, which uses std::exchange unincluded
// clang-format on

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <cstddef>
#include <memory>

#include "connection_table.h"
#include "sync_exchange.h"

namespace tallyfern::sync {

struct SessionLimits {
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    std::size_t max_header_bytes = 16 * 1024;
    // For each wait on the client: idle keep-alive, a request's body, each write of an answer.
    std::chrono::seconds timeout{60};
    // From a request's first byte to the end of its head, in total, however slowly it trickles.
    std::chrono::seconds head_timeout{10};
    bool log_requests = false;
};

struct SessionContext {
    SyncExchange& exchange;
    const SessionLimits& limits;
    // Threads for the blocking storage work, so that a request waiting for its commit does not
    // hold up the other connections of its event loop.
    boost::asio::any_io_executor storage_workers;
    // Threads that read the rest of answers already under way. Those hold a snapshot (on
    // PostgreSQL a pooled connection) until they end, so they must never queue behind requests
    // that wait for a connection.
    boost::asio::any_io_executor pull_workers;
};

// Closes a connection from any thread, on the connection's own event loop, if it is still open.
struct Closer {
    explicit Closer(boost::asio::any_io_executor loop) : loop(std::move(loop)) {}
    void close(const std::shared_ptr<Closer>& self);

    boost::asio::any_io_executor loop;
    boost::beast::tcp_stream* stream = nullptr;  // set and cleared on `loop` by the session
};

// Serves the requests of one connection until it closes, fails, times out or is shed.
struct Connection {
    boost::beast::tcp_stream stream;
    std::shared_ptr<TrackedConnection> tracked;
    std::shared_ptr<Closer> closer;
};
boost::asio::awaitable<void> serve_plain(Connection connection, const SessionContext& context);
boost::asio::awaitable<void> serve_tls(Connection connection, boost::asio::ssl::context& tls,
                                       const SessionContext& context);

}  // namespace tallyfern::sync
