#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "pull_response.h"
#include "storage.h"
#include "sync_request.h"

namespace tallyfern::sync {

using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch

std::int64_t system_clock_ms();

// A refused exchange: the HTTP status and the reason for the body.
struct ExchangeRefusal {
    int status;
    std::string reason;
};

// One POST /sync, apart from HTTP: who is asking, what they push, what they get back.
class SyncExchange {
  public:
    SyncExchange(Storage& storage, ChangeRules rules, PageLimits pages, Clock clock);

    // The account of the bearer token in an Authorization header value, or nullopt.
    std::optional<AccountId> authenticate(std::string_view authorization) const;

    // Stores the body's changes, then answers with a page of the account's changes after the
    // cursor, this request's own included, and a cursor covering exactly those.
    std::variant<ExchangeRefusal, PullResponse> run(AccountId account, std::string_view body);

  private:
    Storage& storage_;
    ChangeRules rules_;
    PageLimits pages_;
    Clock clock_;
};

}  // namespace tallyfern::sync
