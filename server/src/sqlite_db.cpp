/*
 * Wraps SQLite's C calls so that handles are released by destructors and error codes become
 * StorageError. A connection opens the database and hands out statements, either owned by the
 * caller or kept in its own map under their SQL text. A statement is then bound, stepped, read by
 * column and reset before its next use. Statements hold a bare pointer to the connection's handle,
 * so they must not outlive it.
 */
#include "sqlite_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <mutex>

#include "storage.h"

namespace tallyfern::sync {
namespace {

// Reads the handle's latest error, so call it before anything else uses that connection.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// SQLite would create the file world-readable; its write-ahead log and shared-memory files
// then copy these permissions.
void create_private_file(const std::string& path) {
    // O_EXCL leaves an existing file and its permissions alone. A failure here is not reported:
    // the open that follows succeeds or gives the error.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// SQLite's allocation statistics take one process-wide lock around every allocation, which
// many storage threads then queue on. Only possible before SQLite's first use; ignored after.
void turn_off_memory_statistics() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    // Both calls must come before the open: the setting is refused once SQLite is initialized, and
    // the open would create a missing file with wider permissions.
    turn_off_memory_statistics();
    create_private_file(path);
    int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually provides a handle even when opening fails. Its message is copied before
        // the close frees it, and the close is done here because the destructor does not run when
        // a constructor throws.
        std::string message =
            "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        throw StorageError(message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another process (the token command, a backup) may hold the lock for a moment.
    sqlite3_busy_timeout(db_, 10000);
}

SqliteConnection::~SqliteConnection() {
    statements_.clear();  // a connection with statements left would stay open
    sqlite3_close(db_);
}

void SqliteConnection::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, sql);
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) { return {db_, sql}; }

SqliteStatement& SqliteConnection::cached(std::string_view sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        // Map nodes do not move, so references handed out earlier stay valid as more statements
        // are added.
        found = statements_.emplace(std::string(sql), SqliteStatement(db_, sql)).first;
    }
    // Callers using the same SQL text share one statement, so this also ends a read still in
    // progress on it.
    found->second.reset();
    return found->second;
}

// Covers the latest finished INSERT, UPDATE or DELETE only; an insert skipped by ON CONFLICT DO
// NOTHING gives 0.
std::int64_t SqliteConnection::changes() const { return sqlite3_changes64(db_); }

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt_, nullptr) != SQLITE_OK) {
        fail(db, "prepare");
    }
}

// The source is left with a null statement, which its destructor may finalize without effect.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::check(int rc) const {
    if (rc != SQLITE_OK) fail(db_, "bind");
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    check(
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bind_view(int index, std::string_view text) {
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bind_blob(int index, const void* data, std::size_t size) {
    check(sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
    return *this;
}

// Everything but a row or a normal end throws, including a lock still held when the busy timeout
// runs out.
bool SqliteStatement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

// sqlite3_reset() repeats the error of the last step, which step() has already thrown, so its
// result is ignored.
void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t SqliteStatement::column_int(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

std::string SqliteStatement::column_text(int index) const {
    return std::string(column_view(index));
}

// The text is fetched before its length because the fetch may convert the value and change its
// size. NULL and empty text both give an empty view; column_is_null() tells them apart.
std::string_view SqliteStatement::column_view(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return text ? std::string_view(text,
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)))
                : std::string_view();
}

std::string_view SqliteStatement::column_blob(int index) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
    return data ? std::string_view(data,
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)))
                : std::string_view();
}

bool SqliteStatement::column_is_null(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

}  // namespace tallyfern::sync
