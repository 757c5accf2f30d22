#include "http_session.h"

#include <array>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <limits>
#include <string>

#include "request_log.h"

namespace tallyfern::sync {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

// Beast's number for HTTP/1.1, for answers to requests whose own version is unknown.
constexpr unsigned kHttp11 = 11;
// Answers up to this size go out with a Content-Length; larger ones are streamed in chunks of
// about this size.
constexpr std::size_t kPieceBytes = 128 * 1024;
// One read from the socket while a request head arrives, and while its body does.
constexpr std::size_t kReadBytes = 4096;
constexpr std::size_t kBodyReadBytes = 64 * 1024;
// A body up to this size that has arrived with its head is read before admission.
constexpr std::size_t kEarlyBodyBytes = 256 * 1024;
// After refusing a request whose body is still coming, keep reading it for a while so that
// the client sees the answer instead of a reset connection.
constexpr std::chrono::seconds kDrainTime{5};

using Parser = http::request_parser<http::string_body>;

struct Outcome {
    int status = 0;
    bool keep_alive = false;
    bool body_unread = false;
};

// How reading a request's body ended.
struct BodyRead {
    enum { complete, refused, gone } result = complete;
    Refusal refusal;
};

template <class Body>
void set_common_headers(http::response<Body>& res, bool keep_alive) {
    res.set(http::field::content_type, "application/json");
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(keep_alive);
}

RequestHead head_of(const Parser& parser) {
    const auto& req = parser.get();
    RequestHead head{req.method_string(), req.target(), req[http::field::authorization],
                     req[http::field::content_type], std::nullopt};
    if (parser.content_length()) head.content_length = *parser.content_length();
    return head;
}

// Storage failures end here: logged, and answered without details, as "come back later" when
// the database is out of reach and as a server error otherwise.
Refusal storage_failure(const std::exception& e) {
    log_failure(e.what());
    if (dynamic_cast<const StorageUnavailable*>(&e)) return Refusal{503, "storage_unavailable"};
    return Refusal{500, "internal_error"};
}

template <class Result>
std::variant<Refusal, Result> guarded(const std::function<std::variant<Refusal, Result>()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        return storage_failure(e);
    }
}

template <class Stream>
class Session {
  public:
    Session(Stream& stream, TrackedConnection& tracked, const SessionContext& context)
        : stream_(stream),
          tracked_(tracked),
          exchange_(context.exchange),
          limits_(context.limits),
          workers_(context.storage_workers),
          pull_workers_(context.pull_workers) {}

    net::awaitable<void> run() {
        for (;;) {
            Parser parser;
            parser.header_limit(static_cast<std::uint32_t>(limits_.max_header_bytes));
            // Size is checked by hand once the sender is known; see read_body. (Not
            // boost::none: this Beast compares a declared length against it as "too large".)
            parser.body_limit(std::numeric_limits<std::uint64_t>::max());
            tracked_.set_busy(false);
            beast::error_code ec = co_await read_head(parser);
            tracked_.set_busy(true);
            Clock::time_point started = Clock::now();
            if (ec) {
                // Closed, reset, timed out or shed: nobody to answer.
                if (ec != http::error::header_limit && !is_malformed_request(ec)) co_return;
                Refusal refusal = ec == http::error::header_limit ? Refusal{431, "header_too_large"}
                                                                  : Refusal{400, "bad_request"};
                co_await refuse(kHttp11, std::move(refusal), false);
                co_await drain();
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

    // A broken request gets an answer; a peer that closed or went silent does not.
    static bool is_malformed_request(const beast::error_code& ec) {
        return ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
               ec != http::error::end_of_stream && ec != http::error::partial_message;
    }

    void expire(std::chrono::seconds limit) {
        beast::get_lowest_layer(stream_).expires_after(limit);
    }

    // Reads one request head. Waiting for its first byte is keep-alive idling, under the
    // general timeout; from then on the whole head has head_timeout, however it trickles in.
    // Every byte counts for the connection table.
    net::awaitable<beast::error_code> read_head(Parser& parser) {
        beast::error_code ec;
        expire(limits_.timeout);
        bool started = false;
        for (;;) {
            if (buffer_.size() > 0) {
                if (!started) expire(limits_.head_timeout);
                started = true;
                buffer_.consume(parser.put(buffer_.data(), ec));
                if (ec == http::error::need_more) {
                    ec = {};
                } else if (ec || parser.is_header_done()) {
                    co_return ec;
                }
            }
            std::size_t got =
                co_await stream_.async_read_some(buffer_.prepare(kReadBytes), redirect(ec));
            buffer_.commit(got);
            tracked_.received(got);
            if (ec == net::error::eof || ec == net::ssl::error::stream_truncated) {
                co_return started ? http::error::partial_message : http::error::end_of_stream;
            }
            if (ec) co_return ec;
        }
    }

    // Runs `work` on a storage worker (or on `workers`) and resumes here with its result.
    template <class Work>
    net::awaitable<std::invoke_result_t<Work>> on_workers(Work work) {
        co_return co_await on(workers_, std::move(work));
    }
    template <class Work>
    net::awaitable<std::invoke_result_t<Work>> on(net::any_io_executor workers, Work work) {
        using Result = std::invoke_result_t<Work>;
        co_return co_await net::co_spawn(
            workers, [&work]() -> net::awaitable<Result> { co_return work(); }, net::use_awaitable);
    }

    net::awaitable<Outcome> handle(Parser& parser) {
        unsigned version = parser.get().version();
        bool body_unread = parser.content_length().value_or(0) > 0 || parser.chunked();
        RequestHead head = head_of(parser);
        // A body that has arrived whole costs nothing to read before admission, which then
        // shares one trip to the workers with the exchange.
        std::optional<AccountId> account;
        if (!body_arrived(parser)) {
            auto admitted = co_await on_workers(
                [&] { return guarded<AccountId>([&] { return exchange_.admit(head); }); });
            if (auto* refusal = std::get_if<Refusal>(&admitted)) {
                co_return co_await refuse(version, *refusal, body_unread);
            }
            account = std::get<AccountId>(admitted);
        }

        BodyRead body = co_await read_body(parser);
        if (body.result == BodyRead::gone) co_return Outcome{400, false, false};
        if (body.result == BodyRead::refused) {
            // Chunks over the limit may still be coming.
            bool more_coming = body.refusal.status == 413;
            co_return co_await refuse(version, body.refusal, more_coming);
        }

        bool keep_alive = parser.get().keep_alive();
        // The first piece is read in the same turn on a worker, so that a small answer lets go
        // of its snapshot (and its database connection) before it waits for anything.
        std::string piece;
        auto answer = co_await on_workers([&] {
            return guarded<PullResponse>([&]() -> std::variant<Refusal, PullResponse> {
                if (!account) {
                    auto admitted = exchange_.admit(head);
                    if (auto* refusal = std::get_if<Refusal>(&admitted)) return *refusal;
                    account = std::get<AccountId>(admitted);
                }
                auto result = exchange_.run(*account, parser.get().body());
                if (auto* pull = std::get_if<PullResponse>(&result)) pull->fill(piece, kPieceBytes);
                return result;
            });
        });
        if (auto* refusal = std::get_if<Refusal>(&answer)) {
            // A request refused at admission ends its connection, as above.
            co_return co_await refuse(version, *refusal, false, keep_alive && account);
        }
        co_return co_await send_pull(version, keep_alive, std::get<PullResponse>(answer),
                                     std::move(piece));
    }

    // True when a small declared body is all here, in the buffer or waiting in the socket. (Over
    // TLS the socket's bytes include the records' framing: at worst a few are waited for.)
    bool body_arrived(const Parser& parser) {
        auto length = parser.content_length();
        if (!length || *length > std::min(kEarlyBodyBytes, limits_.max_body_bytes)) return false;
        if (beast::iequals(parser.get()[http::field::expect], "100-continue")) return false;
        beast::error_code ec;
        std::size_t waiting = beast::get_lowest_layer(stream_).socket().available(ec);
        return !ec && buffer_.size() + waiting >= *length;
    }

    net::awaitable<BodyRead> read_body(Parser& parser) {
        const auto& req = parser.get();
        beast::error_code ec;
        if (beast::iequals(req[http::field::expect], "100-continue")) {
            http::response<http::empty_body> proceed{http::status::continue_, req.version()};
            expire(limits_.timeout);
            co_await http::async_write(stream_, proceed, redirect(ec));
            if (ec) co_return BodyRead{BodyRead::gone, {}};
        }
        // Applies to chunked bodies as they arrive; a declared length was checked already.
        parser.body_limit(limits_.max_body_bytes);
        expire(limits_.timeout);
        // Beast reads as much as the buffer has room for: room for large reads while a body
        // comes, given back after it so that idle connections stay small.
        buffer_.reserve(kBodyReadBytes);
        std::size_t got = co_await http::async_read(stream_, buffer_, parser, redirect(ec));
        buffer_.shrink_to_fit();
        tracked_.received(got);
        if (!ec) co_return BodyRead{};
        if (ec == http::error::body_limit) {
            co_return BodyRead{BodyRead::refused, {413, "payload_too_large"}};
        }
        if (is_malformed_request(ec) || ec == http::error::partial_message) {
            co_return BodyRead{BodyRead::refused, {400, "bad_request"}};
        }
        co_return BodyRead{BodyRead::gone, {}};
    }

    // Takes the refusal by value: a coroutine must not hold a reference to a temporary.
    net::awaitable<Outcome> refuse(unsigned version, Refusal refusal, bool body_unread,
                                   bool keep_alive = false) {
        http::response<http::string_body> res{static_cast<http::status>(refusal.status), version};
        set_common_headers(res, keep_alive);
        if (refusal.status == 405) res.set(http::field::allow, "POST");
        res.body() = refusal.body();
        res.prepare_payload();
        beast::error_code ec;
        expire(limits_.timeout);
        co_await http::async_write(stream_, res, redirect(ec));
        co_return Outcome{refusal.status, keep_alive && !ec, body_unread && !ec};
    }

    // Sends the answer whose first piece is `piece`.
    net::awaitable<Outcome> send_pull(unsigned version, bool keep_alive, PullResponse& pull,
                                      std::string piece) {
        beast::error_code ec;
        if (pull.complete()) {
            http::response<http::string_body> res{http::status::ok, version};
            set_common_headers(res, keep_alive);
            res.body() = std::move(piece);
            res.prepare_payload();
            expire(limits_.timeout);
            co_await http::async_write(stream_, res, redirect(ec));
            co_return Outcome{200, keep_alive && !ec, false};
        }

        // HTTP/1.0 has no chunks: the end of the body is the end of the connection.
        bool chunked = version >= kHttp11;
        http::response<http::empty_body> res{http::status::ok, version};
        set_common_headers(res, keep_alive && chunked);
        res.chunked(chunked);
        http::response_serializer<http::empty_body> header{res};
        expire(limits_.timeout);
        co_await http::async_write_header(stream_, header, redirect(ec));
        if (ec) co_return Outcome{200, false, false};
        // Each piece is read on a pull worker while the one before it goes out.
        std::string next;
        for (;;) {
            bool last = pull.complete();
            NextPiece reading(beast::get_lowest_layer(stream_).get_executor());
            if (!last) start_fill(pull, next, reading);
            expire(limits_.timeout);
            if (chunked) {
                co_await net::async_write(stream_, http::make_chunk(net::buffer(piece)),
                                          redirect(ec));
            } else {
                co_await net::async_write(stream_, net::buffer(piece), redirect(ec));
            }
            // Waited for even when the write failed: the worker writes into `next`.
            std::optional<Refusal> failure = last ? std::nullopt : co_await wait(reading);
            if (ec || last) break;
            // Headers are gone already: cutting the connection is the only way to say so.
            if (failure) co_return Outcome{failure->status, false, false};
            piece.swap(next);
            next.clear();
        }
        if (!ec && chunked) {
            expire(limits_.timeout);
            co_await net::async_write(stream_, http::make_chunk_last(), redirect(ec));
        }
        co_return Outcome{200, keep_alive && chunked && !ec, false};
    }

    // A piece of the pull being read on a pull worker; `failure` once storage failed.
    struct NextPiece {
        explicit NextPiece(const net::any_io_executor& loop)
            : ready(loop, net::steady_timer::time_point::max()) {}
        net::steady_timer ready;
        bool done = false;
        std::optional<Refusal> failure;
    };

    // Reads the pull's next piece into `piece` on a pull worker; `next` learns on this loop
    // when it is done.
    void start_fill(PullResponse& pull, std::string& piece, NextPiece& next) {
        net::co_spawn(
            pull_workers_,
            [&pull, &piece]() -> net::awaitable<std::optional<Refusal>> {
                try {
                    pull.fill(piece, kPieceBytes);
                    co_return std::nullopt;
                } catch (const std::exception& e) {
                    co_return storage_failure(e);
                }
            },
            net::bind_executor(beast::get_lowest_layer(stream_).get_executor(),
                               [&next](std::exception_ptr error, std::optional<Refusal> failure) {
                                   if (error) failure = Refusal{500, "internal_error"};
                                   next.failure = std::move(failure);
                                   next.done = true;
                                   next.ready.cancel();
                               }));
    }

    net::awaitable<std::optional<Refusal>> wait(NextPiece& next) {
        beast::error_code ec;
        if (!next.done) co_await next.ready.async_wait(redirect(ec));
        co_return next.failure;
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
    TrackedConnection& tracked_;
    SyncExchange& exchange_;
    const SessionLimits& limits_;
    net::any_io_executor workers_;
    net::any_io_executor pull_workers_;
    beast::flat_buffer buffer_;
};

// Lets the closer reach the stream while it lives, on the stream's own loop.
class CloserScope {
  public:
    CloserScope(Closer& closer, beast::tcp_stream& stream) : closer_(closer) {
        closer_.stream = &stream;
    }
    CloserScope(const CloserScope&) = delete;
    CloserScope& operator=(const CloserScope&) = delete;
    ~CloserScope() { closer_.stream = nullptr; }

  private:
    Closer& closer_;
};

}  // namespace

void Closer::close(const std::shared_ptr<Closer>& self) {
    net::post(loop, [self] {
        if (!self->stream) return;
        beast::error_code ec;
        self->stream->socket().shutdown(net::ip::tcp::socket::shutdown_both, ec);
        self->stream->cancel();
    });
}

net::awaitable<void> serve_plain(Connection connection, const SessionContext& context) {
    beast::tcp_stream& stream = connection.stream;
    CloserScope scope(*connection.closer, stream);
    Session<beast::tcp_stream> session(stream, *connection.tracked, context);
    co_await session.run();
    beast::error_code ec;
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
}

net::awaitable<void> serve_tls(Connection connection, net::ssl::context& tls,
                               const SessionContext& context) {
    beast::ssl_stream<beast::tcp_stream> secure(std::move(connection.stream), tls);
    CloserScope scope(*connection.closer, beast::get_lowest_layer(secure));
    beast::error_code ec;
    beast::get_lowest_layer(secure).expires_after(context.limits.head_timeout);
    co_await secure.async_handshake(net::ssl::stream_base::server,
                                    net::redirect_error(net::use_awaitable, ec));
    if (ec) co_return;
    Session<beast::ssl_stream<beast::tcp_stream>> session(secure, *connection.tracked, context);
    co_await session.run();
    beast::get_lowest_layer(secure).expires_after(context.limits.timeout);
    co_await secure.async_shutdown(net::redirect_error(net::use_awaitable, ec));
}

}  // namespace tallyfern::sync
