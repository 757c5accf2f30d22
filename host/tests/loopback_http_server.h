// A tiny HTTP server on 127.0.0.1 that answers as each test scripts it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tallyfern::tests {

// What reached the server; header names in lower case.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;
    std::string body;
};

struct CannedReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool send_length = true;  // false: the body ends when the connection closes
    bool hold = false;        // never answer; the connection stays open until the server stops
};

// An HTTP/1.1 server on 127.0.0.1 only, on a free port, one connection at a time.
// It answers every request with what `reply` returns and records what came in.
class LoopbackHttpServer {
  public:
    explicit LoopbackHttpServer(std::function<CannedReply(const ReceivedRequest&)> reply);
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer();

    int port() const { return port_; }
    // "http://127.0.0.1:{port}" followed by `path`.
    std::string url(const std::string& path) const;
    std::vector<ReceivedRequest> requests() const;
    // Waits until `count` requests have arrived; false if that took unreasonably long.
    bool wait_for_requests(std::size_t count) const;

  private:
    void serve();
    void handle(int connection);
    bool stopping() const;

    std::function<CannedReply(const ReceivedRequest&)> reply_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};  // written to on stop, so that poll returns
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<ReceivedRequest> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens, for refused connections.
int closed_loopback_port();

}  // namespace tallyfern::tests
