// The sync endpoint's logic from request to answer, apart from the connection that carries it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

#include "pull_response.h"
#include "refusal.h"
#include "storage.h"
#include "sync_request.h"

namespace tallyfern::sync {

using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch

std::int64_t system_clock_ms();

// What is known of a request once its head has arrived.
struct RequestHead {
    std::string_view method;
    std::string_view target;
    std::string_view authorization;
    std::string_view content_type;
    std::optional<std::uint64_t> content_length;  // nullopt: none declared (chunked or empty)
};

// One POST /sync: who is asking, what they push, what they get back.
class SyncExchange {
  public:
    SyncExchange(Storage& storage, ChangeRules rules, PageLimits pages, std::size_t max_body_bytes,
                 Clock clock);

    // The account a request acts for, or why it is refused before its body is read: wrong
    // path or method, no valid token, not JSON, or a declared body over the limit. Reads
    // storage; throws StorageError when that fails.
    std::variant<Refusal, AccountId> admit(const RequestHead& head) const;

    // The account of the bearer token in an Authorization header value, or nullopt.
    std::optional<AccountId> authenticate(std::string_view authorization) const;

    // Stores the body's changes, then answers with a page of the account's changes after the
    // cursor, this request's own included, and a cursor covering exactly those. Throws
    // StorageError when storage fails.
    std::variant<Refusal, PullResponse> run(AccountId account, std::string_view body);

  private:
    Storage& storage_;
    ChangeRules rules_;
    PageLimits pages_;
    std::size_t max_body_bytes_;
    Clock clock_;
};

}  // namespace tallyfern::sync
