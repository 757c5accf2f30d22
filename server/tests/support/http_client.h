// A small blocking HTTP client for the tests and benchmarks, and helpers to write changes.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sync_test {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int status = 0;  // 0: no answer before the connection ended
    std::string body;
    bool chunked = false;
    bool continued = false;  // a "100 Continue" came first

    // The "reason" of an error body, or empty.
    std::string reason() const;
    nlohmann::json json() const { return nlohmann::json::parse(body); }
};

// One keep-alive HTTP/1.1 connection to 127.0.0.1.
class HttpConnection {
  public:
    explicit HttpConnection(std::uint16_t port);
    HttpConnection(HttpConnection&&) noexcept;
    ~HttpConnection();

    HttpReply send(std::string_view method, std::string_view target, const Headers& headers,
                   std::string body);
    // POST /sync with a bearer token and a JSON body.
    HttpReply sync(std::string_view token, std::string body);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Sends `bytes` as they are on a new connection, optionally shuts down the sending side, and
// reads one answer. Reads give up after a generous limit so a silent server cannot hang a test.
HttpReply raw_exchange(std::uint16_t port, std::string_view bytes, bool half_close = true);

std::string stamp(std::int64_t ms, int counter, std::string_view node = "node-a");

nlohmann::json change(std::string_view hlc, nlohmann::json value = "x",
                      std::string_view entity = "task", std::string_view id = "t1",
                      std::string_view field = "title");

// {"cursor":...,"changes":[...]} as the client writes it.
std::string sync_body(std::optional<std::int64_t> cursor, const nlohmann::json& changes);

}  // namespace sync_test
