// The SQLite connection (`Db`) and the lock that serialises every use of it (`DbState`).
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "result.h"

struct sqlite3;

namespace tallyfern::core {

inline constexpr std::string_view kSqlErrorPrefix = "SQL error: ";
inline constexpr std::string_view kLockPoisoned = "database lock poisoned";

// One SQLite connection, opened with SQLite's own mutex off: every use must be serialised by
// the caller (DbState does that). Errors from SQLite read "SQL error: " + SQLite's message.
class Db {
  public:
    using Params = nlohmann::json::array_t;
    using RowList = nlohmann::json::array_t;
    enum class Rows { all, first };

    // Opens (creating if needed) the file or URI at `path` in write-ahead-log mode.
    static Result<Db> open(const std::string& path);

    Db(Db&& other) noexcept;
    Db& operator=(Db&& other) noexcept;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();

    // One statement of a transaction: its SQL and positional parameters.
    struct Statement {
        std::string_view sql;
        const Params& params;
    };

    // Runs one statement that must not return rows; yields the number of rows it changed. A
    // statement that would return rows is refused; one that writes is refused before it runs.
    Result<std::int64_t> run(std::string_view sql, const Params& params);
    // Runs the statements, each as `run` does, in one immediate transaction: all or nothing.
    // Yields each one's change count; the first failure rolls everything back and is returned.
    // Fails without touching anything when a transaction is already open.
    Result<std::vector<std::int64_t>> transaction(const std::vector<Statement>& statements);
    // Runs one query to the end and writes its rows as JSON text: an array of objects keyed
    // by column name, or for `Rows::first` the first object or null. Every row is converted,
    // so a bad later row fails the call either way.
    Result<std::string> rows_json(std::string_view sql, const Params& params, Rows wanted);
    // The rows of `rows_json` as JSON values.
    Result<RowList> all(std::string_view sql, const Params& params);
    // Runs every statement of `sql` in order, stepping each once; stops at the first failure.
    Status exec(std::string_view sql);
    // Starts a fresh deferred transaction, rolling back any transaction still open.
    Status begin();
    Status commit();
    Status rollback();

  private:
    explicit Db(sqlite3* connection) : connection_(connection) {}

    sqlite3* connection_;
};

// The process's one Db behind a lock held for one whole command at a time.
class DbState {
  public:
    explicit DbState(Db db) : db_(std::move(db)) {}

    // Runs `work` with exclusive use of the connection. `work` returns a Result. If it throws,
    // the exception passes on and the lock stays poisoned: the connection may be mid-command,
    // so this and every later call fails with "database lock poisoned".
    template <class Work>
    auto with_db(Work&& work) -> std::invoke_result_t<Work&, Db&> {
        std::lock_guard lock(mutex_);
        if (poisoned_) return Error{std::string(kLockPoisoned)};
        try {
            return work(db_);
        } catch (...) {
            poisoned_ = true;
            throw;
        }
    }

  private:
    std::mutex mutex_;
    bool poisoned_ = false;
    Db db_;
};

}  // namespace tallyfern::core
