/*
 * Wraps one SQLite connection: SQL text and JSON parameters go in, change counts or JSON text come
 * out. Calls with parameters go through `prepare_bound`, which converts the values, prepares
 * exactly one statement and binds them; `run` and `transaction` then step it once, while
 * `rows_json` steps it to the end. `exec` is the path for scripts without parameters, and the
 * begin, commit and rollback calls are built on it. Error text is read from the connection
 * straight after the failing call, because a later call on the same connection can replace it.
 */
#include "db.h"

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "json_text.h"
#include "sql_params.h"
#include "utf8.h"

namespace tallyfern::core {

namespace {

using nlohmann::json;

constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
// With the busy timeout set, a statement that meets another connection's lock retries for up to
// 5000 ms, or 5 seconds, before it fails as busy.
constexpr std::string_view kConnectionSetup =
    "PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000;";

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

constexpr std::string_view kReturnsRows = "Execute returned results - did you mean to call query?";
constexpr std::string_view kNestedTransaction =
    "BEGIN, COMMIT, ROLLBACK and savepoints cannot run inside db_transaction";

// Refuses statements that would end or split the surrounding transaction.
int refuse_transaction_control(void* refused, int action, const char*, const char*, const char*,
                               const char*) {
    // SQLite asks this while it compiles a statement, so a denied one is never stepped. The flag
    // lets the caller tell this refusal from other prepare errors and give a clearer message.
    if (action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT) {
        *static_cast<bool*>(refused) = true;
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

Error sql_error(std::string_view message) {
    return Error{std::string(kSqlErrorPrefix) + std::string(message)};
}

Error sql_error(sqlite3* connection) { return sql_error(sqlite3_errmsg(connection)); }

// SQLite stops reading SQL at a NUL byte; refusing it keeps statements after one from being
// silently skipped.
Status reject_nul(std::string_view sql) {
    if (sql.find('\0') != std::string_view::npos) {
        return sql_error("the SQL text contains a NUL character");
    }
    return Done{};
}

struct Prepared {
    StatementHandle statement;  // null when only blanks, comments and semicolons remained
    std::string_view rest;
};

Result<Prepared> prepare_next(sqlite3* connection, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The length is passed, so `sql` need not end in a NUL. `tail` is set just past the first
    // statement: for "SELECT 1; SELECT 2" it stands at offset 9, leaving " SELECT 2" as `rest`.
    const int rc =
        sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    StatementHandle statement(raw);
    if (rc != SQLITE_OK) return sql_error(connection);
    return Prepared{std::move(statement), sql.substr(static_cast<std::size_t>(tail - sql.data()))};
}

// Prepares what follows the first statement too, to tell harmless leftovers from more SQL. "SELECT
// 1; -- done" passes, since the rest yields no statement; "SELECT 1; SELECT 2" is refused. A rest
// that does not compile gets the same "Multiple statements" message, not its own syntax error.
Result<StatementHandle> prepare_single(sqlite3* connection, std::string_view sql) {
    if (auto clean = reject_nul(sql); !clean.ok()) return Error{clean.error()};
    auto first = prepare_next(connection, sql);
    if (!first.ok()) return Error{first.error()};
    if (!first.value().statement) return sql_error("no SQL statement provided");
    auto second = prepare_next(connection, first.value().rest);
    if (!second.ok() || second.value().statement) {
        return sql_error("Multiple statements provided");
    }
    return std::move(first.value().statement);
}

struct Binder {
    sqlite3_stmt* statement;
    int index;

    int operator()(std::nullptr_t) const { return sqlite3_bind_null(statement, index); }
    int operator()(std::int64_t value) const { return sqlite3_bind_int64(statement, index, value); }
    int operator()(double value) const { return sqlite3_bind_double(statement, index, value); }
    // The text belongs to the call's parameters, which outlive every statement bound from
    // them: SQLite need not copy it first.
    int operator()(std::string_view text) const {
        return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                                   SQLITE_UTF8);
    }
};

Status bind_all(sqlite3* connection, sqlite3_stmt* statement, const std::vector<SqlValue>& values) {
    // SQLite reports the highest parameter index, not the number of markers: `?1` used twice takes
    // one value, while a lone `?3` takes three. The check matters because SQLite reads an unbound
    // parameter as NULL without complaint.
    const auto expected = static_cast<std::size_t>(sqlite3_bind_parameter_count(statement));
    if (expected != values.size()) {
        return sql_error("wrong number of parameters: the statement takes " +
                         std::to_string(expected) + ", " + std::to_string(values.size()) +
                         " given");
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] goes to index 1.
        const int rc = std::visit(Binder{statement, static_cast<int>(i + 1)}, values[i]);
        if (rc != SQLITE_OK) return sql_error(connection);
    }
    return Done{};
}

// The returned statement still points at text inside `params`, so they must stay alive and
// unchanged until it is finalized or bound anew.
Result<StatementHandle> prepare_bound(sqlite3* connection, std::string_view sql,
                                      const Db::Params& params) {
    // Parameters are checked before any SQL is touched.
    auto values = to_sql_values(params);
    if (!values.ok()) return Error{values.error()};
    auto statement = prepare_single(connection, sql);
    if (!statement.ok()) return statement;
    auto bound = bind_all(connection, statement.value().get(), values.value());
    if (!bound.ok()) return Error{bound.error()};
    return statement;
}

// Result columns in the order a row object lists its members: by name, byte order. Of
// columns sharing a name only the last is kept, since its value wins.
struct RowMember {
    std::string key;  // the name as JSON text with its colon, after a comma but for the first
    int column;
};

// Once an answer is long, room for a far longer one is reserved at once: the kernel backs only
// the pages written, and the rows are never copied into a larger buffer again.
constexpr std::size_t kLongAnswer = std::size_t{1} << 20;
// In bytes: an answer that has reached 1 MiB gets room for 64 MiB.
constexpr std::size_t kLongAnswerRoom = std::size_t{64} << 20;

// The map both sorts the names and lets a later column overwrite an earlier one. Columns b, a, b
// at 0, 1, 2 become a→1 and b→2, giving the keys `"a":` and `,"b":`. Working this out once spares
// each row the sorting and escaping of names.
Result<std::vector<RowMember>> row_members(sqlite3* connection, sqlite3_stmt* statement) {
    std::map<std::string, int> last_column_of;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        if (name == nullptr) return sql_error(connection);
        last_column_of[to_valid_utf8(name)] = i;
    }
    std::vector<RowMember> members;
    for (const auto& [name, column] : last_column_of) {
        std::string key = members.empty() ? "" : ",";
        append_json_string(key, name);
        key += ':';
        members.push_back({std::move(key), column});
    }
    return members;
}

Status append_column_value(std::string& out, sqlite3* connection, sqlite3_stmt* statement,
                           int column) {
    // This is the type of the value in the current row, not the column's declared type, so it can
    // differ from row to row.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            out += "null";
            return Done{};
        case SQLITE_INTEGER:
            append_json_integer(out, sqlite3_column_int64(statement, column));
            return Done{};
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(statement, column);
            // JSON has no way to write an infinity, which a REAL such as 9e999 yields.
            if (!std::isfinite(value)) return Error{"non-finite REAL value"};
            append_json_real(out, value);
            return Done{};
        }
        case SQLITE_TEXT: {
            // The text must be fetched before its size: this call may convert the value to UTF-8,
            // and the byte count below has to be that of the converted form.
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            if (text == nullptr) return sql_error(connection);
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
            append_json_string(out, {text, size});
            return Done{};
        }
        default:
            return Error{"blob values are not supported"};
    }
}

// On failure `out` is left holding part of an object, so the caller must discard it.
Status append_row(std::string& out, sqlite3* connection, sqlite3_stmt* statement,
                  const std::vector<RowMember>& members) {
    out += '{';
    for (const auto& member : members) {
        out += member.key;
        if (auto value = append_column_value(out, connection, statement, member.column);
            !value.ok()) {
            return value;
        }
    }
    out += '}';
    return Done{};
}

}  // namespace

Result<Db> Db::open(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. Its message has to be
        // copied before the close below, which releases it.
        Error error = sql_error(raw);
        sqlite3_close_v2(raw);
        return error;
    }
    // From here `db` owns the connection, so a failed setup closes it on return.
    Db db(raw);
    if (auto setup = db.exec(kConnectionSetup); !setup.ok()) return Error{setup.error()};
    return db;
}

// The moved-from object is left with null, which sqlite3_close_v2 ignores, so the connection is
// closed only once.
Db::Db(Db&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}

Db& Db::operator=(Db&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(connection_);
        connection_ = std::exchange(other.connection_, nullptr);
    }
    return *this;
}

Db::~Db() { sqlite3_close_v2(connection_); }

namespace {

// Steps a prepared write once; how many rows it changed.
Result<std::int64_t> step_once(sqlite3* connection, sqlite3_stmt* prepared) {
    // A write with RETURNING does all its work on the first step: refuse it before that.
    if (sqlite3_column_count(prepared) > 0 && sqlite3_stmt_readonly(prepared) == 0) {
        return sql_error(kReturnsRows);
    }
    // The total shows whether this statement changed anything. If an INSERT added 3 rows and a
    // CREATE TABLE follows, the per-statement counter still reads 3, but the total has not moved,
    // so the answer is 0.
    const sqlite3_int64 total_before = sqlite3_total_changes64(connection);
    const int rc = sqlite3_step(prepared);
    // Read-only statements pass the check above and are caught here once they yield a row; a
    // SELECT that finds nothing ends in SQLITE_DONE and counts as 0 changes.
    if (rc == SQLITE_ROW) return sql_error(kReturnsRows);
    if (rc != SQLITE_DONE) return sql_error(connection);
    // SQLite's per-statement counter keeps the last INSERT/UPDATE/DELETE's count through other
    // statements (CREATE, DROP, PRAGMA); those changed nothing.
    if (sqlite3_total_changes64(connection) == total_before) return std::int64_t{0};
    // Rows changed by triggers are in the total but not in this count.
    return static_cast<std::int64_t>(sqlite3_changes64(connection));
}

}  // namespace

Result<std::int64_t> Db::run(std::string_view sql, const Params& params) {
    auto statement = prepare_bound(connection_, sql, params);
    if (!statement.ok()) return Error{statement.error()};
    return step_once(connection_, statement.value().get());
}

Result<std::vector<std::int64_t>> Db::transaction(const std::vector<Statement>& statements) {
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows before any
    // statement has run. If a transaction is already open, BEGIN itself fails, and returning
    // without a rollback leaves that transaction as it was.
    if (auto began = exec("BEGIN IMMEDIATE"); !began.ok()) return Error{began.error()};
    bool refused = false;
    // Set after BEGIN and removed before COMMIT or ROLLBACK, since the guard would refuse those as
    // well. It also holds a pointer to the local `refused`, so it must be gone on every return.
    sqlite3_set_authorizer(connection_, refuse_transaction_control, &refused);
    std::vector<std::int64_t> changes;
    changes.reserve(statements.size());
    // A run of statements with the same text (a long insert in chunks) is prepared once.
    StatementHandle reused;
    std::string_view reused_sql;
    const auto run_in_turn = [&](const Statement& statement) -> Result<std::int64_t> {
        // Only neighbours are compared: the texts A, A, B, A are prepared three times, the second
        // A alone being a reuse.
        if (!reused || statement.sql != reused_sql) {
            auto prepared = prepare_bound(connection_, statement.sql, statement.params);
            if (!prepared.ok()) return Error{prepared.error()};
            reused = std::move(prepared.value());
            reused_sql = statement.sql;
            return step_once(connection_, reused.get());
        }
        auto values = to_sql_values(statement.params);
        if (!values.ok()) return Error{values.error()};
        // SQLite refuses to bind to a statement that has been stepped and not reset. Clearing then
        // drops the pointers into the previous entry's parameters.
        sqlite3_reset(reused.get());
        sqlite3_clear_bindings(reused.get());
        auto bound = bind_all(connection_, reused.get(), values.value());
        if (!bound.ok()) return Error{bound.error()};
        return step_once(connection_, reused.get());
    };
    for (const auto& statement : statements) {
        auto changed = run_in_turn(statement);
        if (!changed.ok()) {
            // The rollback's own result is ignored: after some errors SQLite has already rolled
            // back, and the first failure is what the caller needs.
            sqlite3_set_authorizer(connection_, nullptr, nullptr);
            (void)rollback();
            return refused ? sql_error(kNestedTransaction) : Error{changed.error()};
        }
        changes.push_back(changed.value());
    }
    sqlite3_set_authorizer(connection_, nullptr, nullptr);
    if (auto committed = commit(); !committed.ok()) {
        // Some failed commits, a busy database for one, leave the transaction open. Autocommit
        // reads 0 exactly then, and without this rollback the next BEGIN would fail.
        if (sqlite3_get_autocommit(connection_) == 0) (void)rollback();
        return Error{committed.error()};
    }
    return changes;
}

Result<std::string> Db::rows_json(std::string_view sql, const Params& params, Rows wanted) {
    auto prepared = prepare_bound(connection_, sql, params);
    if (!prepared.ok()) return Error{prepared.error()};
    sqlite3_stmt* statement = prepared.value().get();
    auto members = row_members(connection_, statement);
    if (!members.ok()) return Error{members.error()};

    // The starting text is already right for no rows: "[" is closed to "[]" at the end, and a
    // first-row query keeps "null".
    std::string out = wanted == Rows::all ? "[" : "null";
    std::string skipped;  // later rows of a first-row query are still converted, then dropped
    for (std::size_t count = 0;; ++count) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return sql_error(connection_);
        std::string* target = &out;
        if (wanted == Rows::all) {
            // The capacity test makes this happen once: after the reserve it is no longer below
            // the limit.
            if (out.size() >= kLongAnswer && out.capacity() < kLongAnswerRoom) {
                out.reserve(kLongAnswerRoom);
            }
            if (count > 0) out += ',';
        } else if (count == 0) {
            // Drops the starting "null", as the first row's object takes its place.
            out.clear();
        } else {
            skipped.clear();
            target = &skipped;
        }
        if (auto row = append_row(*target, connection_, statement, members.value()); !row.ok()) {
            return Error{row.error()};
        }
    }
    if (wanted == Rows::all) out += ']';
    return out;
}

// Goes through the JSON text and parses it back, so column order, duplicate names and refused
// values follow the same rules, at the cost of holding the result twice for a while.
Result<Db::RowList> Db::all(std::string_view sql, const Params& params) {
    auto text = rows_json(sql, params, Rows::all);
    if (!text.ok()) return Error{text.error()};
    return nlohmann::json::parse(text.value()).get<RowList>();
}

Status Db::exec(std::string_view sql) {
    if (auto clean = reject_nul(sql); !clean.ok()) return clean;
    while (!sql.empty()) {
        // Each statement is prepared only after the one before it has run, so a script can create
        // a table and then insert into it. Outside a transaction, what ran before a failure stays
        // in effect.
        auto next = prepare_next(connection_, sql);
        if (!next.ok()) return Error{next.error()};
        if (!next.value().statement) break;
        // Once is enough: a statement that reports rows (a PRAGMA, say) has done its work.
        const int rc = sqlite3_step(next.value().statement.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sql_error(connection_);
        sql = next.value().rest;
    }
    return Done{};
}

Status Db::begin() {
    // Autocommit is 0 while a transaction is open, and SQLite refuses a BEGIN inside one. The
    // plain BEGIN below takes no lock yet, so a conflict appears at a later statement, unlike in
    // `transaction`.
    if (sqlite3_get_autocommit(connection_) == 0) {
        if (auto discarded = exec("ROLLBACK"); !discarded.ok()) return discarded;
    }
    return exec("BEGIN");
}

// With no transaction open, SQLite reports an error for COMMIT, and likewise for ROLLBACK.
Status Db::commit() { return exec("COMMIT"); }

Status Db::rollback() { return exec("ROLLBACK"); }

}  // namespace tallyfern::core
