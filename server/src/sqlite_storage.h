// The SQLite backend of the storage interface.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sqlite_db.h"
#include "storage.h"

namespace tallyfern::sync {

// Storage in one SQLite file in write-ahead-log mode: one writer connection behind a lock,
// and a pool of reader connections whose snapshots never block the writer.
class SqliteStorage final : public Storage {
  public:
    // `memory_bytes` is what the page caches may take: half for the writer, and 1/128 for each
    // reader, so that 64 concurrent pulls take the other half.
    static constexpr std::size_t kDefaultMemory = 64 * 1024 * 1024;
    explicit SqliteStorage(std::string path, std::size_t memory_bytes = kDefaultMemory);
    ~SqliteStorage() override;

    void add_token(std::string_view account, std::string_view selector,
                   const TokenHash& hash) override;
    std::optional<ActiveToken> find_active_token(std::string_view selector) override;
    std::vector<TokenListing> list_tokens() override;
    bool revoke_token(std::string_view selector) override;

    std::size_t append(AccountId account, std::span<const ChangeRecord> changes) override;
    using Storage::snapshot;
    std::unique_ptr<ChangeSnapshot> snapshot(AccountId account, std::int64_t read_after) override;

    // A reader connection, back to the pool when the lease ends.
    class Lease;

  private:
    // One caller's append, waiting in the queue for a group commit.
    struct PendingAppend {
        AccountId account;
        std::span<const ChangeRecord> changes;
        std::size_t added = 0;
        std::exception_ptr failure;
        bool done = false;
    };

    void commit_group(const std::vector<PendingAppend*>& group);
    std::unique_ptr<SqliteConnection> take_reader();
    void give_back(std::unique_ptr<SqliteConnection> reader);

    std::string path_;
    std::size_t memory_bytes_;
    std::mutex writer_mutex_;
    std::unique_ptr<SqliteConnection> writer_;
    std::mutex queue_mutex_;
    std::condition_variable committed_;
    std::vector<PendingAppend*> queue_;
    bool committing_ = false;
    std::mutex readers_mutex_;
    std::vector<std::unique_ptr<SqliteConnection>> idle_readers_;
};

}  // namespace tallyfern::sync
