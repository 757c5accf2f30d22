/*
 * Turns a request head into an account or a refusal, and a body into a page of changes or a
 * refusal. admit() needs the head alone and yields the account that run() takes; run() parses,
 * stores, then resumes from the cursor on the same snapshot the answer is built from. The storage
 * is held by reference and must outlive the exchange.
 */
#include "sync_exchange.h"

#include <boost/beast/core/string.hpp>
#include <chrono>

#include "tokens.h"

namespace tallyfern::sync {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool is_json_media_type(std::string_view content_type) {
    // Parameters are cut off first, so "application/json; charset=utf-8" matches; without a
    // semicolon find() gives npos and the whole text is kept.
    return boost::beast::iequals(trim(content_type.substr(0, content_type.find(';'))),
                                 "application/json");
}

}  // namespace

std::int64_t system_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SyncExchange::SyncExchange(Storage& storage, ChangeRules rules, PageLimits pages,
                           std::size_t max_body_bytes, Clock clock)
    : storage_(storage),
      rules_(rules),
      pages_(pages),
      max_body_bytes_(max_body_bytes),
      clock_(std::move(clock)) {}

std::variant<Refusal, AccountId> SyncExchange::admit(const RequestHead& head) const {
    if (head.target.substr(0, head.target.find('?')) != "/sync") {
        return Refusal{404, "not_found"};
    }
    if (head.method != "POST") return Refusal{405, "method_not_allowed"};
    // This reads storage, so path and method are settled before it.
    std::optional<AccountId> account = authenticate(head.authorization);
    if (!account) return Refusal{401, "unauthorized"};
    if (!is_json_media_type(head.content_type)) return Refusal{415, "unsupported_media_type"};
    // An undeclared length counts as 0 and passes here.
    if (head.content_length.value_or(0) > max_body_bytes_) {
        return Refusal{413, "payload_too_large"};
    }
    return *account;
}

std::optional<AccountId> SyncExchange::authenticate(std::string_view authorization) const {
    std::optional<std::string_view> token = bearer_token(authorization);
    if (!token) return std::nullopt;
    std::optional<std::string> selector = token_selector(*token);
    if (!selector) return std::nullopt;
    std::optional<ActiveToken> stored = storage_.find_active_token(*selector);
    // The selector only finds the row; the token itself must still match the stored hash.
    if (!stored || !token_matches(*token, stored->hash)) return std::nullopt;
    return stored->account;
}

std::variant<Refusal, PullResponse> SyncExchange::run(AccountId account, std::string_view body) {
    auto parsed = parse_sync_request(body, rules_, clock_());
    // Returning here leaves storage untouched: one malformed change keeps the whole push out.
    if (auto* refusal = std::get_if<Refusal>(&parsed)) return std::move(*refusal);
    SyncRequest& request = std::get<SyncRequest>(parsed);
    // Taken after the push committed, so the pushed changes are in it.
    std::unique_ptr<ChangeSnapshot> snapshot =
        storage_.append_then_snapshot(account, request.changes, claimed_position(request.cursor));
    // A cursor from another history of the stream (a server restored from a backup, or a
    // different server) is answered from the start: the device then catches up on what it lacks.
    StreamPoint after = resume_point(request.cursor, *snapshot);
    // The resume point is worked out first, since the move leaves `snapshot` null.
    return PullResponse(std::move(snapshot), after, pages_);
}

}  // namespace tallyfern::sync
