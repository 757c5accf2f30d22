#include "http_session.h"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cctype>
#include <limits>
#include <string>

#include "request_log.h"
#include "wire_json.h"

namespace tallyfern::sync {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

// Answers up to this size go out with a Content-Length; larger ones are streamed in chunks of
// about this size.
constexpr std::size_t kPieceBytes = 64 * 1024;
// After refusing a request whose body is still coming, keep reading it for a while so that
// the client sees the answer instead of a reset connection.
constexpr std::chrono::seconds kDrainTime{5};

struct Outcome {
    int status = 0;
    bool keep_alive = false;
    bool body_unread = false;
};

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool is_json_media_type(std::string_view content_type) {
    return iequals(trim(content_type.substr(0, content_type.find(';'))), "application/json");
}

template <class Body>
void set_common_headers(http::response<Body>& res, bool keep_alive) {
    res.set(http::field::content_type, "application/json");
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(keep_alive);
}

template <class Stream>
class Session {
  public:
    Session(Stream& stream, const SessionContext& context)
        : stream_(stream),
          exchange_(context.exchange),
          limits_(context.limits),
          workers_(context.storage_workers) {}

    net::awaitable<void> run() {
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(limits_.max_header_bytes));
            // Size is checked by hand once the sender is known; see read_body. (Not
            // boost::none: this Beast compares a declared length against it as "too large".)
            parser.body_limit(std::numeric_limits<std::uint64_t>::max());
            beast::error_code ec;
            expire();
            co_await http::async_read_header(stream_, buffer_, parser, redirect(ec));
            Clock::time_point started = Clock::now();
            if (ec) {
                bool answered = ec == http::error::header_limit || is_malformed_request(ec);
                if (ec == http::error::header_limit) {
                    co_await refuse(11, 431, "header_too_large", false);
                } else if (answered) {
                    co_await refuse(11, 400, "bad_request", false);
                }
                if (answered) co_await drain();
                co_return;
            }
            Outcome outcome = co_await handle(parser);
            if (limits_.log_requests || outcome.status >= 500) {
                const auto& req = parser.get();
                log_request(req.method_string(), req.target(), outcome.status,
                            Clock::now() - started);
            }
            if (!outcome.keep_alive) {
                if (outcome.body_unread) co_await drain();
                co_return;
            }
        }
    }

  private:
    static net::redirect_error_t<net::use_awaitable_t<>> redirect(beast::error_code& ec) {
        return net::redirect_error(net::use_awaitable, ec);
    }

    // A peer that closed, reset or timed out gets no answer; a broken request does.
    static bool is_malformed_request(const beast::error_code& ec) {
        return ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
               ec != http::error::end_of_stream && ec != http::error::partial_message;
    }

    void expire() { beast::get_lowest_layer(stream_).expires_after(limits_.timeout); }

    // Runs `work` on a storage worker and resumes here with its result.
    template <class Work>
    net::awaitable<std::invoke_result_t<Work>> on_workers(Work work) {
        using Result = std::invoke_result_t<Work>;
        co_return co_await net::co_spawn(
            workers_, [&work]() -> net::awaitable<Result> { co_return work(); },
            net::use_awaitable);
    }

    net::awaitable<Outcome> handle(http::request_parser<http::string_body>& parser) {
        const auto& req = parser.get();
        unsigned version = req.version();
        bool body_unread = parser.content_length().value_or(0) > 0 || parser.chunked();
        std::string_view target = req.target();
        if (target.substr(0, target.find('?')) != "/sync") {
            co_return co_await refuse(version, 404, "not_found", body_unread);
        }
        if (req.method() != http::verb::post) {
            co_return co_await refuse(version, 405, "method_not_allowed", body_unread);
        }
        bool storage_failed = false;
        std::optional<AccountId> account = co_await on_workers([&]() -> std::optional<AccountId> {
            try {
                return exchange_.authenticate(req[http::field::authorization]);
            } catch (const std::exception& e) {
                log_failure(e.what());
                storage_failed = true;
                return std::nullopt;
            }
        });
        if (storage_failed) co_return co_await refuse(version, 500, "internal_error", body_unread);
        if (!account) co_return co_await refuse(version, 401, "unauthorized", body_unread);
        if (!is_json_media_type(req[http::field::content_type])) {
            co_return co_await refuse(version, 415, "unsupported_media_type", body_unread);
        }
        if (parser.content_length().value_or(0) > limits_.max_body_bytes) {
            co_return co_await refuse(version, 413, "payload_too_large", body_unread);
        }

        int refused_status = 0;
        std::string_view refused_reason;
        co_await read_body(parser, refused_status, refused_reason);
        if (refused_status != 0) {
            if (refused_status < 0) co_return Outcome{400, false, false};  // peer went away
            // Chunks over the limit may still be coming.
            bool more_coming = refused_status == 413;
            co_return co_await refuse(version, refused_status, refused_reason, more_coming);
        }

        bool keep_alive = req.keep_alive();
        auto result = co_await on_workers([&]() -> std::variant<ExchangeRefusal, PullResponse> {
            try {
                return exchange_.run(*account, req.body());
            } catch (const std::exception& e) {
                log_failure(e.what());
                return ExchangeRefusal{500, "internal_error"};
            }
        });
        if (auto* refusal = std::get_if<ExchangeRefusal>(&result)) {
            co_return co_await refuse(version, refusal->status, refusal->reason, false, keep_alive);
        }
        co_return co_await send_pull(version, keep_alive, std::get<PullResponse>(result));
    }

    // Leaves refused_status at 0 on success, sets it to the answer's status when the body is
    // refused, or to -1 when there is nobody left to answer.
    net::awaitable<void> read_body(http::request_parser<http::string_body>& parser,
                                   int& refused_status, std::string_view& refused_reason) {
        const auto& req = parser.get();
        if (iequals(req[http::field::expect], "100-continue")) {
            http::response<http::empty_body> proceed{http::status::continue_, req.version()};
            beast::error_code ec;
            expire();
            co_await http::async_write(stream_, proceed, redirect(ec));
            if (ec) {
                refused_status = -1;
                co_return;
            }
        }
        // Applies to chunked bodies as they arrive; a declared length was checked already.
        parser.body_limit(limits_.max_body_bytes);
        beast::error_code ec;
        expire();
        co_await http::async_read(stream_, buffer_, parser, redirect(ec));
        if (!ec) co_return;
        if (ec == http::error::body_limit) {
            refused_status = 413;
            refused_reason = "payload_too_large";
        } else if (is_malformed_request(ec) || ec == http::error::partial_message) {
            refused_status = 400;
            refused_reason = "bad_request";
        } else {
            refused_status = -1;
        }
    }

    net::awaitable<Outcome> refuse(unsigned version, int status, std::string_view reason,
                                   bool body_unread, bool keep_alive = false) {
        http::response<http::string_body> res{static_cast<http::status>(status), version};
        set_common_headers(res, keep_alive);
        if (status == 405) res.set(http::field::allow, "POST");
        res.body() = reason_body(reason);
        res.prepare_payload();
        beast::error_code ec;
        expire();
        co_await http::async_write(stream_, res, redirect(ec));
        co_return Outcome{status, keep_alive && !ec, body_unread && !ec};
    }

    net::awaitable<Outcome> send_pull(unsigned version, bool keep_alive, PullResponse& pull) {
        std::string piece;
        bool storage_failed = !co_await fill(pull, piece);
        if (storage_failed) {
            co_return co_await refuse(version, 500, "internal_error", false, keep_alive);
        }
        beast::error_code ec;
        if (pull.complete()) {
            http::response<http::string_body> res{http::status::ok, version};
            set_common_headers(res, keep_alive);
            res.body() = std::move(piece);
            res.prepare_payload();
            expire();
            co_await http::async_write(stream_, res, redirect(ec));
            co_return Outcome{200, keep_alive && !ec, false};
        }

        // HTTP/1.0 has no chunks: the end of the body is the end of the connection.
        bool chunked = version >= 11;
        http::response<http::empty_body> res{http::status::ok, version};
        set_common_headers(res, keep_alive && chunked);
        res.chunked(chunked);
        http::response_serializer<http::empty_body> header{res};
        expire();
        co_await http::async_write_header(stream_, header, redirect(ec));
        for (;;) {
            if (ec) co_return Outcome{200, false, false};
            expire();
            if (chunked) {
                co_await net::async_write(stream_, http::make_chunk(net::buffer(piece)),
                                          redirect(ec));
            } else {
                co_await net::async_write(stream_, net::buffer(piece), redirect(ec));
            }
            if (ec || pull.complete()) break;
            piece.clear();
            // Headers are gone already: cutting the connection is the only way to say so.
            if (!co_await fill(pull, piece)) co_return Outcome{500, false, false};
        }
        if (!ec && chunked) {
            expire();
            co_await net::async_write(stream_, http::make_chunk_last(), redirect(ec));
        }
        co_return Outcome{200, keep_alive && chunked && !ec, false};
    }

    // The next piece of the pull into `piece`; false when storage failed.
    net::awaitable<bool> fill(PullResponse& pull, std::string& piece) {
        co_return co_await on_workers([&]() {
            try {
                pull.fill(piece, kPieceBytes);
                return true;
            } catch (const std::exception& e) {
                log_failure(e.what());
                return false;
            }
        });
    }

    net::awaitable<void> drain() {
        beast::get_lowest_layer(stream_).expires_after(kDrainTime);
        std::size_t left = limits_.max_body_bytes + limits_.max_header_bytes;
        std::array<char, 16 * 1024> sink;
        beast::error_code ec;
        while (left > 0 && !ec) {
            left -=
                std::min(left, co_await stream_.async_read_some(net::buffer(sink), redirect(ec)));
        }
    }

    Stream& stream_;
    SyncExchange& exchange_;
    const SessionLimits& limits_;
    net::any_io_executor workers_;
    beast::flat_buffer buffer_;
};

}  // namespace

net::awaitable<void> serve_plain(beast::tcp_stream stream, const SessionContext& context) {
    Session<beast::tcp_stream> session(stream, context);
    co_await session.run();
    beast::error_code ec;
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
}

net::awaitable<void> serve_tls(beast::tcp_stream stream, net::ssl::context& tls,
                               const SessionContext& context) {
    beast::ssl_stream<beast::tcp_stream> secure(std::move(stream), tls);
    beast::error_code ec;
    beast::get_lowest_layer(secure).expires_after(context.limits.timeout);
    co_await secure.async_handshake(net::ssl::stream_base::server,
                                    net::redirect_error(net::use_awaitable, ec));
    if (ec) co_return;
    Session<beast::ssl_stream<beast::tcp_stream>> session(secure, context);
    co_await session.run();
    beast::get_lowest_layer(secure).expires_after(context.limits.timeout);
    co_await secure.async_shutdown(net::redirect_error(net::use_awaitable, ec));
}

}  // namespace tallyfern::sync
