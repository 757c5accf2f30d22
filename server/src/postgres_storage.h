// The PostgreSQL backend of the storage interface: several server processes, on one machine or
// many, serving the same accounts from one database.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "pg_db.h"
#include "storage.h"

namespace tallyfern::sync {

// True for a --db value that names a PostgreSQL database (a libpq connection URI).
bool is_postgres_url(std::string_view db);

// Every method runs on a connection of the pool with prepared statements. Positions are handed
// out while the account's row is locked (SELECT ... FOR UPDATE) inside the push's transaction,
// so pushes to one account commit in position order whichever process makes them; answers are
// read from one repeatable-read snapshot. Between calls a process keeps only the tokens it
// found for requests (their accounts and hashes, which never change); a sync checks again in
// its own statements that its token is not revoked.
class PostgresStorage final : public Storage {
  public:
    static constexpr std::size_t kDefaultPool = 32;
    PostgresStorage(std::string conninfo, std::size_t pool_size = kDefaultPool);

    void add_token(std::string_view account, std::string_view selector,
                   const TokenHash& hash) override;
    std::optional<ActiveToken> find_active_token(std::string_view selector) override;
    std::optional<ActiveToken> find_request_token(std::string_view selector) override;
    std::vector<TokenListing> list_tokens() override;
    bool revoke_token(std::string_view selector) override;

    std::size_t append(AccountId account, std::span<const ChangeRecord> changes) override;
    using Storage::snapshot;
    std::unique_ptr<ChangeSnapshot> snapshot(AccountId account, std::int64_t read_after) override;
    std::unique_ptr<ChangeSnapshot> append_then_snapshot(const Caller& caller,
                                                         std::span<const ChangeRecord> changes,
                                                         std::int64_t read_after) override;
    // One call per connection: more sessions at work than that only queue inside PostgreSQL.
    std::size_t concurrency() const override { return pool_.size(); }

  private:
    // Tokens found for requests, at most this many: the least a busy server's devices need.
    static constexpr std::size_t kMaxFoundTokens = 100'000;

    // Stores the changes, for a caller only while its token is active.
    std::size_t push(AccountId account, std::span<const ChangeRecord> changes,
                     const Caller* caller);
    // A snapshot; for a caller, TokenRevoked when its token is revoked.
    std::unique_ptr<ChangeSnapshot> open(AccountId account, std::int64_t read_after,
                                         const Caller* caller);
    // Forgets the caller's token and throws TokenRevoked.
    [[noreturn]] void refuse(const Caller& caller);
    void forget(std::string_view selector);

    PgPool pool_;
    std::mutex found_mutex_;
    std::unordered_map<std::string, ActiveToken> found_;
};

}  // namespace tallyfern::sync
