// A thin wrapper over SQLite connections and statements that throws StorageError.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tallyfern::sync {

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Parameters count from 1, as in SQL.
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    // Binds without a copy: the text must stay as it is until the statement is reset.
    SqliteStatement& bind_view(int index, std::string_view text);
    SqliteStatement& bind_blob(int index, const void* data, std::size_t size);
    // True while a row is available.
    bool step();
    // Resets for the next use and clears bindings.
    void reset();

    std::int64_t column_int(int index) const;
    std::string column_text(int index) const;
    // Valid until the next step or reset.
    std::string_view column_view(int index) const;
    std::string_view column_blob(int index) const;
    bool column_is_null(int index) const;

  private:
    void check(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One SQLite connection; not for concurrent use. Failures throw StorageError.
class SqliteConnection {
  public:
    // Opens, creating the file (readable by its owner only) when it is missing.
    explicit SqliteConnection(const std::string& path);
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    void exec(const char* sql);
    SqliteStatement prepare(std::string_view sql);
    // The statement prepared once for this connection and kept, reset for a new use. Whoever
    // steps it resets it when done, so that it holds no read open.
    SqliteStatement& cached(std::string_view sql);
    std::int64_t changes() const;
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::map<std::string, SqliteStatement, std::less<>> statements_;
};

}  // namespace tallyfern::sync
