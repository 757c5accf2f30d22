#include "http_server.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "listen_policy.h"
#include "request_log.h"

namespace tallyfern::sync {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

// How long stopping waits for open connections (idle keep-alive ones never end by themselves).
constexpr std::chrono::milliseconds kStopGrace{500};

// One event loop per thread, each connection on one loop for its whole life: handing every
// completion to another thread costs a wake-up each time, several per request.
// Destroyed in reverse: the acceptor, the loops with the connections they still hold, then the
// TLS context those connections were made from.
struct HttpServer::Io {
    using WorkGuard = net::executor_work_guard<net::io_context::executor_type>;

    Io(unsigned loop_count, unsigned worker_count)
        : storage_workers(worker_count), pull_workers(loop_count) {
        for (unsigned i = 0; i < loop_count; ++i) {
            loops.push_back(std::make_unique<net::io_context>(1));
            keep_running.emplace_back(loops.back()->get_executor());
        }
        acceptor.emplace(*loops.front());
    }

    net::io_context& next_loop() { return *loops[next++ % loops.size()]; }

    std::optional<net::ssl::context> tls;
    net::thread_pool storage_workers;
    net::thread_pool pull_workers;
    std::vector<std::unique_ptr<net::io_context>> loops;
    std::vector<WorkGuard> keep_running;
    std::optional<tcp::acceptor> acceptor;
    std::size_t next = 0;  // used by the accept loop only
};

namespace {

net::ssl::context make_tls_context(const TlsFiles& files) {
    net::ssl::context tls{net::ssl::context::tls_server};
    tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                    net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                    net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use);
    try {
        tls.use_certificate_chain_file(files.certificate_chain);
        tls.use_private_key_file(files.private_key, net::ssl::context::pem);
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("cannot load the TLS certificate or key: " +
                                 std::string(e.what()));
    }
    return tls;
}

}  // namespace

HttpServer::HttpServer(Storage& storage, ServerOptions options, Clock clock)
    : options_(std::move(options)),
      exchange_(storage, options_.rules, options_.pages, options_.limits.max_body_bytes,
                std::move(clock)),
      connections_(options_.connections),
      storage_concurrency_(storage.concurrency()) {}

HttpServer::~HttpServer() { stop(); }

std::uint16_t HttpServer::start() {
    std::optional<std::string> address = bind_address(options_.listen);
    if (!address) throw std::runtime_error("not an IP address: " + options_.listen);
    if (auto refusal =
            plain_http_refusal(*address, options_.tls.has_value(), options_.behind_tls_proxy)) {
        throw std::runtime_error(*refusal);
    }

    unsigned threads = options_.threads;
    if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
    // Most storage workers spend their time waiting for a group commit; the more of them wait
    // together, the more pushes share one sync to disk. Storage that serves fewer calls at
    // once better gets no more than that.
    unsigned workers = storage_concurrency_ > 0 ? static_cast<unsigned>(storage_concurrency_)
                                                : std::max(16u, 4 * threads);
    io_ = std::make_unique<Io>(threads, workers);
    if (options_.tls) io_->tls.emplace(make_tls_context(*options_.tls));
    tcp::endpoint endpoint{net::ip::make_address(*address), options_.port};
    try {
        io_->acceptor->open(endpoint.protocol());
        io_->acceptor->set_option(tcp::acceptor::reuse_address(true));
        io_->acceptor->bind(endpoint);
        io_->acceptor->listen(net::socket_base::max_listen_connections);
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("cannot listen on " + options_.listen + " port " +
                                 std::to_string(options_.port) + ": " + e.code().message());
    }
    std::uint16_t port = io_->acceptor->local_endpoint().port();
    context_.emplace(SessionContext{exchange_, options_.limits, io_->storage_workers.get_executor(),
                                    io_->pull_workers.get_executor()});

    auto accept_loop = [this]() -> net::awaitable<void> {
        net::steady_timer pause{*io_->loops.front()};
        for (;;) {
            beast::error_code ec;
            tcp::socket socket = co_await io_->acceptor->async_accept(
                io_->next_loop(), net::redirect_error(net::use_awaitable, ec));
            if (ec == net::error::operation_aborted || !io_->acceptor->is_open()) co_return;
            if (ec) {
                // Out of descriptors and the like: wait instead of spinning.
                pause.expires_after(std::chrono::milliseconds(100));
                co_await pause.async_wait(net::redirect_error(net::use_awaitable, ec));
                continue;
            }
            auto executor = socket.get_executor();
            auto closer = std::make_shared<Closer>(executor);
            std::string address = socket.remote_endpoint(ec).address().to_string();
            if (ec) continue;
            auto tracked = connections_.admit(address, socket.native_handle(),
                                              [closer] { closer->close(closer); });
            if (!tracked) continue;  // every connection in the way is busy: this one closes
            socket.set_option(tcp::no_delay(true), ec);
            ++open_;
            auto done = [this, tracked](std::exception_ptr failure) {
                connections_.leave(tracked);
                --open_;
                if (!failure) return;
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& e) {
                    log_failure(e.what());
                }
            };
            Connection connection{beast::tcp_stream{std::move(socket)}, tracked, closer};
            if (io_->tls) {
                net::co_spawn(executor, serve_tls(std::move(connection), *io_->tls, *context_),
                              done);
            } else {
                net::co_spawn(executor, serve_plain(std::move(connection), *context_), done);
            }
        }
    };
    net::co_spawn(*io_->loops.front(), accept_loop, net::detached);

    for (auto& loop : io_->loops) {
        threads_.emplace_back([&context = *loop] { context.run(); });
    }
    return port;
}

void HttpServer::stop() {
    if (!io_) return;
    // Take no new connections, and give the open ones a moment to finish the answer they
    // are writing (and its log line) before the loops stop under them.
    net::post(*io_->loops.front(), [this] { io_->acceptor->close(); });
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (open_.load() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto& loop : io_->loops) loop->stop();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    // Storage work still running refers to connections of the stopped loops: let it finish
    // before the loops and their connections go.
    io_->storage_workers.join();
    io_->pull_workers.join();
    io_.reset();
}

}  // namespace tallyfern::sync
