// The listener and its event loops: accepts connections, admits them through the connection
// table and runs each one's session.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http_session.h"

namespace tallyfern::sync {

struct TlsFiles {
    std::string certificate_chain;  // PEM
    std::string private_key;        // PEM
};

struct ServerOptions {
    std::string listen = "127.0.0.1";
    std::uint16_t port = 8080;  // 0 picks a free port
    std::optional<TlsFiles> tls;
    bool behind_tls_proxy = false;
    SessionLimits limits;
    ChangeRules rules;
    PageLimits pages;
    ConnectionCaps connections;
    unsigned threads = 0;  // 0: one per core, at least two
};

// The sync endpoint on one address, served by a pool of threads.
class HttpServer {
  public:
    HttpServer(Storage& storage, ServerOptions options, Clock clock = system_clock_ms);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Binds and starts serving; returns the bound port. Throws std::runtime_error when the
    // options are refused or the address cannot be bound.
    std::uint16_t start();
    // Stops accepting, lets open connections finish the answer they are writing for a moment,
    // then drops them; safe to call more than once.
    void stop();

  private:
    struct Io;

    ServerOptions options_;
    SyncExchange exchange_;
    ConnectionTable connections_;
    std::size_t storage_concurrency_;
    std::atomic<std::size_t> open_{0};  // sessions still running, including shed ones
    std::optional<SessionContext> context_;
    std::unique_ptr<Io> io_;  // last: its connections use everything above
    std::vector<std::thread> threads_;
};

}  // namespace tallyfern::sync
