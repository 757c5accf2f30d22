#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/running_server.h"

namespace {

using namespace sync_test;
using nlohmann::json;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::string_view kPartialHead = "POST /sync HTTP/1.1\r\nHost: x\r\n";

// True once the server has closed the connection (or reset it).
bool closed_by_server(tcp::socket& socket) {
    pollfd polled{socket.native_handle(), POLLIN, 0};
    if (::poll(&polled, 1, 0) <= 0) return false;
    char byte;
    return ::recv(socket.native_handle(), &byte, 1, MSG_DONTWAIT) <= 0;
}

// Holds `count` connections that send the start of a request head and nothing more, opening
// new ones for those the server closed every `pause`, as an attacker keeping the server full.
class SlowConnections {
  public:
    SlowConnections(std::uint16_t port, std::size_t count,
                    std::chrono::milliseconds pause = std::chrono::milliseconds(20))
        : port_(port) {
        for (std::size_t i = 0; i < count; ++i) sockets_.push_back(open());
        holder_ = std::thread([this, pause] {
            while (!stop_) {
                for (tcp::socket& socket : sockets_) {
                    if (closed_by_server(socket)) {
                        socket = open();
                        ++reopened_;
                    }
                }
                std::this_thread::sleep_for(pause);
            }
        });
    }
    ~SlowConnections() {
        stop_ = true;
        holder_.join();
    }
    std::size_t reopened() const { return reopened_; }

  private:
    tcp::socket open() {
        tcp::socket socket{io_};
        boost::system::error_code ec;
        socket.connect({net::ip::make_address("127.0.0.1"), port_}, ec);
        if (!ec) net::write(socket, net::buffer(kPartialHead), ec);
        return socket;
    }

    std::uint16_t port_;
    net::io_context io_;
    std::vector<tcp::socket> sockets_;
    std::thread holder_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> reopened_{0};
};

// One sync as the app's client makes it: a connection closed before any answer is tried again
// after a short pause.
// A full server may shed a client caught between connecting and writing (a loaded machine can
// hold it there for tens of milliseconds), which looks exactly like a silent connection.
int sync_status(RunningServer& server, const std::string& token, const json& changes) {
    int status = 0;
    for (int attempt = 0; attempt < 5 && status == 0; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
        status = server.sync(token, std::nullopt, changes).status;
    }
    return status;
}

// Clients syncing on fresh connections while the slow ones are held; every sync must succeed.
int failed_syncs(RunningServer& server, int clients, int syncs_each) {
    std::string token = server.token();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int i = 0; i < syncs_each; ++i) {
                json changes =
                    json::array({change(stamp(1'700'000'000'000, i, std::to_string(c)))});
                int status = sync_status(server, token, changes);
                if (status != 200) {
                    ++failures;
                    std::fprintf(stderr, "a sync was answered %d\n", status);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    return failures;
}

TEST(ServerSlowClients, ThousandSlowConnectionsLockNobodyOut) {
    // Both ends of every connection are in this process.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2200)
        GTEST_SKIP() << "needs 2,200 descriptors, the system allows " << limit.rlim_cur;
    RunningServer server;
    SlowConnections slow(server.port(), 1000);
    EXPECT_EQ(failed_syncs(server, 20, 10), 0);
}

TEST(ServerSlowClients, WhenFullTheConnectionsThatSentLeastMakeRoom) {
    tallyfern::sync::ServerOptions options = loopback_options();
    options.connections.total = 50;
    RunningServer server(options);
    // Four times as many slow connections as room, each reopened soon after it is shed.
    SlowConnections slow(server.port(), 200, std::chrono::milliseconds(250));
    EXPECT_EQ(failed_syncs(server, 20, 10), 0);
    // The syncs may all be done before the holder's next look for the connections shed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (slow.reopened() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(slow.reopened(), 0u);
}

TEST(ServerSlowClients, AHeadThatTricklesInIsCutAtItsDeadline) {
    tallyfern::sync::ServerOptions options = loopback_options();
    options.limits.head_timeout = std::chrono::seconds(1);
    RunningServer server(options);
    net::io_context io;
    tcp::socket socket{io};
    socket.connect({net::ip::make_address("127.0.0.1"), server.port()});
    // One byte every 100 ms keeps every single wait short, but the head as a whole is late.
    bool closed = false;
    for (int i = 0; i < 50 && !closed; ++i) {
        boost::system::error_code ec;
        net::write(socket, net::buffer(kPartialHead.substr(i % kPartialHead.size(), 1)), ec);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        closed = ec || closed_by_server(socket);
    }
    EXPECT_TRUE(closed);
}

TEST(ServerSlowClients, IdleKeepAliveIsNotCutByTheHeadDeadline) {
    tallyfern::sync::ServerOptions options = loopback_options();
    options.limits.head_timeout = std::chrono::seconds(1);
    RunningServer server(options);
    std::string token = server.token();
    HttpConnection connection(server.port());
    ASSERT_EQ(connection.sync(token, sync_body(std::nullopt, json::array())).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(connection.sync(token, sync_body(std::nullopt, json::array())).status, 200);
}

}  // namespace
