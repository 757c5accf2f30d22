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

#include "sync_exchange.h"

namespace tallyfern::sync {

struct SessionLimits {
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    std::size_t max_header_bytes = 16 * 1024;
    // For each wait on the client: a request's headers, its body, each write of an answer.
    std::chrono::seconds timeout{60};
    bool log_requests = false;
};

struct SessionContext {
    SyncExchange& exchange;
    const SessionLimits& limits;
    // Threads for the blocking storage work, so that a request waiting for its commit does not
    // hold up the other connections of its event loop.
    boost::asio::any_io_executor storage_workers;
};

// Serves the requests of one connection until it closes, fails or times out.
boost::asio::awaitable<void> serve_plain(boost::beast::tcp_stream stream,
                                         const SessionContext& context);
boost::asio::awaitable<void> serve_tls(boost::beast::tcp_stream stream,
                                       boost::asio::ssl::context& tls,
                                       const SessionContext& context);

}  // namespace tallyfern::sync
