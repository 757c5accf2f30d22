#include "sync_exchange.h"

#include <chrono>

#include "tokens.h"

namespace tallyfern::sync {

std::int64_t system_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SyncExchange::SyncExchange(Storage& storage, ChangeRules rules, PageLimits pages, Clock clock)
    : storage_(storage), rules_(rules), pages_(pages), clock_(std::move(clock)) {}

std::optional<AccountId> SyncExchange::authenticate(std::string_view authorization) const {
    std::optional<std::string_view> token = bearer_token(authorization);
    if (!token) return std::nullopt;
    std::optional<std::string> selector = token_selector(*token);
    if (!selector) return std::nullopt;
    std::optional<ActiveToken> stored = storage_.find_active_token(*selector);
    if (!stored || !token_matches(*token, stored->hash)) return std::nullopt;
    return stored->account;
}

std::variant<ExchangeRefusal, PullResponse> SyncExchange::run(AccountId account,
                                                              std::string_view body) {
    auto parsed = parse_sync_request(body, rules_, clock_());
    if (auto* refusal = std::get_if<RequestRefusal>(&parsed)) {
        return ExchangeRefusal{400, refusal->reason};
    }
    SyncRequest& request = std::get<SyncRequest>(parsed);
    if (!request.changes.empty()) storage_.append(account, request.changes);

    // Taken after the push committed, so the pushed changes are in it.
    std::unique_ptr<ChangeSnapshot> snapshot = storage_.snapshot(account);
    // A cursor from another history of the stream (a server restored from a backup, or a
    // different server) is answered from the start: the device then catches up on what it lacks.
    StreamPoint after = resume_point(request.cursor, *snapshot);
    return PullResponse(std::move(snapshot), after, pages_);
}

}  // namespace tallyfern::sync
