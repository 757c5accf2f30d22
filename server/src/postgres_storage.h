// The PostgreSQL backend of the storage interface: several server processes, on one machine or
// many, serving the same accounts from one database.
#pragma once

#include <memory>
#include <string>

#include "pg_db.h"
#include "storage.h"

namespace tallyfern::sync {

// True for a --db value that names a PostgreSQL database (a libpq connection URI).
bool is_postgres_url(std::string_view db);

// Every method runs on a connection of the pool with prepared statements. Positions are handed
// out while the account's row is locked (SELECT ... FOR UPDATE) inside the push's transaction,
// so pushes to one account commit in position order whichever process makes them; answers are
// read from one repeatable-read snapshot. Nothing is kept in a process's memory between calls.
class PostgresStorage final : public Storage {
  public:
    static constexpr std::size_t kDefaultPool = 32;
    PostgresStorage(std::string conninfo, std::size_t pool_size = kDefaultPool);

    void add_token(std::string_view account, std::string_view selector,
                   const TokenHash& hash) override;
    std::optional<ActiveToken> find_active_token(std::string_view selector) override;
    std::vector<TokenListing> list_tokens() override;
    bool revoke_token(std::string_view selector) override;

    std::size_t append(AccountId account, std::span<const ChangeRecord> changes) override;
    using Storage::snapshot;
    std::unique_ptr<ChangeSnapshot> snapshot(AccountId account, std::int64_t read_after) override;
    std::unique_ptr<ChangeSnapshot> append_then_snapshot(AccountId account,
                                                         std::span<const ChangeRecord> changes,
                                                         std::int64_t read_after) override;
    // One call per connection: more sessions at work than that only queue inside PostgreSQL.
    std::size_t concurrency() const override { return pool_.size(); }

  private:
    PgPool pool_;
};

}  // namespace tallyfern::sync
