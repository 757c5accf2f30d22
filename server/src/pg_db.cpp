/*
 * Runs statements over libpq and shares connections among threads. A result owns its libpq object
 * and frees it; a connection turns a failed status into an exception, and sets lost_ when its
 * protocol state can no longer be relied on. PgPool::take() queues callers by ticket, then reuses
 * an idle connection or opens one; the lease returns it through give_back(), which ends an open
 * transaction and drops a broken connection. A rollback sent without waiting leaves its answer
 * unread, so exec, prepare, run and run_together call settle() first.
 */
#include "pg_db.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "storage.h"

namespace tallyfern::sync {
namespace {

// How long a request waits for a connection of the pool before it is told to come back.
constexpr std::chrono::seconds kPoolWait{10};

// SQLSTATE classes and codes that mean the database went away, not that the statement failed.
bool is_unavailable(std::string_view state) {
    // Class 08 is connection trouble, the 57P codes a server shutting down, crashed or still
    // starting. A cancelled query, 57014, matches none and stays a StorageError.
    return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

}  // namespace

PgResult::PgResult(pg_result* result) : result_(result) {}
PgResult::PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
PgResult& PgResult::operator=(PgResult&& other) noexcept {
    // The old result moves into other, whose destructor clears it.
    std::swap(result_, other.result_);
    return *this;
}
PgResult::~PgResult() { PQclear(result_); }

pg_result* PgResult::release() { return std::exchange(result_, nullptr); }

int PgResult::rows() const { return PQntuples(result_); }

std::int64_t PgResult::affected() const {
    // The count is an empty string for commands that touch no rows, which leaves value at 0.
    std::string_view count = PQcmdTuples(result_);
    std::int64_t value = 0;
    std::from_chars(count.data(), count.data() + count.size(), value);
    return value;
}

bool PgResult::is_null(int row, int column) const { return PQgetisnull(result_, row, column); }

std::string_view PgResult::text(int row, int column) const {
    // The view points into the result and dies with it. NULL also reads as empty text; only
    // is_null() tells them apart.
    return {PQgetvalue(result_, row, column),
            static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

std::int64_t PgResult::integer(int row, int column) const {
    std::string_view digits = text(row, column);
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

PgConnection::PgConnection(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
        // The destructor does not run when a constructor throws, so the connection is freed here,
        // after its message was copied.
        PQfinish(conn_);
        conn_ = nullptr;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        throw StorageUnavailable("cannot connect to PostgreSQL: " + message);
    }
    // Notices ("relation already exists, skipping") are not the server's to print.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() { PQfinish(conn_); }

bool PgConnection::broken() const { return lost_ || PQstatus(conn_) == CONNECTION_BAD; }

void PgConnection::roll_back_open_transaction() noexcept {
    if (lost_ || rolling_back_ || PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
    PQclear(PQexec(conn_, "ROLLBACK"));
}

void PgConnection::roll_back_later() noexcept {
    if (lost_ || rolling_back_ || PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
    rolling_back_ = PQsendQuery(conn_, "ROLLBACK") == 1;
    // If the ROLLBACK could not be sent, the transaction may still be open, so the connection
    // counts as broken and the pool drops it.
    lost_ = !rolling_back_;
}

// A connection lost meanwhile fails the statement that comes next.
void PgConnection::settle() {
    if (!rolling_back_) return;
    rolling_back_ = false;
    while (pg_result* result = PQgetResult(conn_)) PQclear(result);
}

PgResult PgConnection::checked(pg_result* raw) {
    ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(raw);
    return PgResult(raw);
}

void PgConnection::fail(pg_result* raw) {
    // Owns raw so that the throw below frees it; state points into it and must not outlive it.
    PgResult result(raw);
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = raw ? PQresultErrorMessage(raw) : "";
    if (message.empty()) message = PQerrorMessage(conn_);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (!raw || broken() || (state && is_unavailable(state))) {
        throw StorageUnavailable("PostgreSQL: " + message);
    }
    throw StorageError("PostgreSQL: " + message);
}

void PgConnection::exec(std::string_view sql) {
    settle();
    checked(PQexec(conn_, std::string(sql).c_str()));
}

void PgConnection::prepare(const char* name, std::string_view sql) {
    settle();
    checked(PQprepare(conn_, name, std::string(sql).c_str(), 0, nullptr));
}

namespace {

// libpq wants NUL-terminated values, so each is copied once.
struct ParamValues {
    explicit ParamValues(const std::vector<PgParam>& params) {
        // Without the reserve, growing the vector would move short strings, which keep their
        // characters inside the object, and leave the pointers in values dangling.
        copies.reserve(params.size());
        for (const PgParam& param : params) {
            if (param) {
                copies.emplace_back(*param);
                values.push_back(copies.back().c_str());
            } else {
                values.push_back(nullptr);
            }
        }
    }
    int count() const { return static_cast<int>(values.size()); }

    std::vector<std::string> copies;
    std::vector<const char*> values;
};

}  // namespace

PgResult PgConnection::run(const char* name, const std::vector<PgParam>& params) {
    settle();
    ParamValues values(params);
    return checked(
        PQexecPrepared(conn_, name, values.count(), values.values.data(), nullptr, nullptr, 0));
}

std::vector<PgResult> PgConnection::run_together(const std::vector<PgCall>& calls) {
    settle();
    if (!PQenterPipelineMode(conn_)) lost();
    for (const PgCall& call : calls) {
        // May go out of scope after each send, since libpq has copied the values into its output
        // buffer by then.
        ParamValues values(call.params);
        if (!PQsendQueryPrepared(conn_, call.name, values.count(), values.values.data(), nullptr,
                                 nullptr, 0)) {
            lost();
        }
    }
    if (!PQpipelineSync(conn_)) lost();
    // Every result up to the sync point is read before leaving pipeline mode, failed or not.
    std::vector<PgResult> results;
    // With four calls of which the second fails, results holds the first, failure the second, and
    // the other two are cleared as aborted.
    std::optional<PgResult> failure;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        pg_result* raw = PQgetResult(conn_);
        if (!raw) lost();
        ExecStatusType status = PQresultStatus(raw);
        if (failure) {
            PQclear(raw);  // did not run: one before it failed
        } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            failure.emplace(raw);
        } else {
            results.emplace_back(raw);
        }
        // This call also consumes the null that ends each statement's results; skipping it would
        // shift every later read by one.
        if (pg_result* extra = PQgetResult(conn_)) {  // one result per statement, then none
            PQclear(extra);
            lost();
        }
    }
    PgResult sync(PQgetResult(conn_));
    if (PQresultStatus(sync.raw()) != PGRES_PIPELINE_SYNC || !PQexitPipelineMode(conn_)) lost();
    // Thrown only after pipeline mode is left, so the connection stays usable and give_back() can
    // roll back a transaction still open.
    if (failure) fail(failure->release());
    return results;
}

void PgConnection::lost() {
    lost_ = true;
    std::string message = PQerrorMessage(conn_);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw StorageUnavailable("PostgreSQL: " + message);
}

PgPool::PgPool(std::string conninfo, std::size_t size, Setup setup)
    : conninfo_(std::move(conninfo)), size_(size), setup_(std::move(setup)) {}

// First come, first served: a caller takes a connection only once everyone who came before
// it has, so that a request never waits longer because others keep arriving.
std::unique_ptr<PgPool::Lease> PgPool::take() {
    std::unique_lock lock(mutex_);
    std::uint64_t ticket = next_ticket_++;
    waiting_.push_back(ticket);
    bool ready = returned_.wait_for(lock, kPoolWait, [&] {
        // Both conditions matter: being first keeps the order, and a connection must be idle or
        // there must be room to open one.
        return waiting_.front() == ticket && (!idle_.empty() || open_ < size_);
    });
    // Removed on timeout too, or a caller that gave up would block everyone behind it.
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
    returned_.notify_all();  // the next in line may go, or is now first
    if (!ready) throw StorageUnavailable("no PostgreSQL connection free");
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return std::make_unique<Lease>(*this, std::move(connection));
    }
    // The slot is claimed before unlocking, because connecting is slow: with size 32 and 31 open,
    // a second caller sees 32 and waits instead of opening a 33rd.
    ++open_;
    lock.unlock();
    try {
        auto connection = std::make_unique<PgConnection>(conninfo_);
        setup_(*connection);
        return std::make_unique<Lease>(*this, std::move(connection));
    } catch (...) {
        lock.lock();
        // Gives the claimed slot back, so failed connection attempts do not shrink the pool for
        // good.
        --open_;
        returned_.notify_all();
        throw;
    }
}

void PgPool::give_back(std::unique_ptr<PgConnection> connection) {
    // Done before locking, as it waits for the database. A rollback already sent by
    // roll_back_later() is skipped here and read by the next statement.
    if (connection) connection->roll_back_open_transaction();
    std::lock_guard lock(mutex_);
    if (connection && !connection->broken()) {
        idle_.push_back(std::move(connection));
    } else {
        --open_;
    }
    returned_.notify_all();
}

std::size_t PgPool::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace tallyfern::sync
