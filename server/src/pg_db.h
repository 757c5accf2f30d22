// A thin wrapper over libpq: connections with their prepared statements, results, and a pool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace tallyfern::sync {

// The rows of one statement; text format throughout.
class PgResult {
  public:
    explicit PgResult(pg_result* result);
    PgResult(PgResult&&) noexcept;
    PgResult& operator=(PgResult&&) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    ~PgResult();

    int rows() const;
    // Rows a command touched (INSERT, UPDATE).
    std::int64_t affected() const;
    bool is_null(int row, int column) const;
    std::string_view text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    pg_result* raw() const { return result_; }
    pg_result* release();

  private:
    pg_result* result_;
};

// A statement parameter in text form; nullopt is SQL NULL.
using PgParam = std::optional<std::string_view>;

// A prepared statement with its parameters, one of several sent together.
struct PgCall {
    const char* name;
    std::vector<PgParam> params;
};

// One connection; not for concurrent use. Failures throw StorageUnavailable when the database
// cannot be reached, StorageError otherwise.
class PgConnection {
  public:
    explicit PgConnection(const std::string& conninfo);
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    ~PgConnection();

    void exec(std::string_view sql);
    void prepare(const char* name, std::string_view sql);
    PgResult run(const char* name, const std::vector<PgParam>& params);
    // Sends the statements at once and waits once (libpq's pipeline mode): the server runs them
    // in order, each with a snapshot of its own, as if sent one by one. Throws for the first
    // that failed; those after it did not run.
    std::vector<PgResult> run_together(const std::vector<PgCall>& calls);
    // True once the connection is lost for good: it must not be used again.
    bool broken() const;
    // Ends a transaction left open by a failure, so the connection can serve the next caller.
    void roll_back_open_transaction() noexcept;
    // Ends the open transaction without waiting for the database's answer, which whoever uses
    // the connection next reads first.
    void roll_back_later() noexcept;

  private:
    PgResult checked(pg_result* result);
    [[noreturn]] void fail(pg_result* result);
    // The connection is in a state nobody should carry on from.
    [[noreturn]] void lost();
    // Reads the answer roll_back_later() left.
    void settle();

    pg_conn* conn_ = nullptr;
    bool lost_ = false;
    bool rolling_back_ = false;
};

// Up to `size` connections, each prepared by `setup` when it is opened. A connection that broke
// is dropped when returned and a new one is opened on demand, so the pool recovers by itself
// once the database is back.
class PgPool {
  public:
    using Setup = std::function<void(PgConnection&)>;
    PgPool(std::string conninfo, std::size_t size, Setup setup);

    class Lease {
      public:
        Lease(PgPool& pool, std::unique_ptr<PgConnection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool_.give_back(std::move(connection_)); }
        PgConnection& operator*() { return *connection_; }
        PgConnection* operator->() { return connection_.get(); }

      private:
        PgPool& pool_;
        std::unique_ptr<PgConnection> connection_;
    };

    // Waits for a free connection, in the order callers came; throws StorageUnavailable when
    // none frees up in time or the database cannot be reached.
    std::unique_ptr<Lease> take();
    std::size_t size() const { return size_; }
    // Callers waiting in take().
    std::size_t waiting() const;

  private:
    void give_back(std::unique_ptr<PgConnection> connection);

    std::string conninfo_;
    std::size_t size_;
    Setup setup_;
    mutable std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    std::size_t open_ = 0;               // idle and leased
    std::deque<std::uint64_t> waiting_;  // callers' tickets, oldest first
    std::uint64_t next_ticket_ = 0;
};

}  // namespace tallyfern::sync
