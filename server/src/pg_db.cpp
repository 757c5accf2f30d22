#include "pg_db.h"

#include <libpq-fe.h>

#include <charconv>

#include "storage.h"

namespace tallyfern::sync {
namespace {

// How long a request waits for a connection of the pool before it is told to come back.
constexpr std::chrono::seconds kPoolWait{10};

// SQLSTATE classes and codes that mean the database went away, not that the statement failed.
bool is_unavailable(std::string_view state) {
    return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

}  // namespace

PgResult::PgResult(pg_result* result) : result_(result) {}
PgResult::PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
PgResult::~PgResult() { PQclear(result_); }

int PgResult::rows() const { return PQntuples(result_); }

std::int64_t PgResult::affected() const {
    std::string_view count = PQcmdTuples(result_);
    std::int64_t value = 0;
    std::from_chars(count.data(), count.data() + count.size(), value);
    return value;
}

bool PgResult::is_null(int row, int column) const { return PQgetisnull(result_, row, column); }

std::string_view PgResult::text(int row, int column) const {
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

bool PgConnection::broken() const { return PQstatus(conn_) == CONNECTION_BAD; }

void PgConnection::roll_back_open_transaction() noexcept {
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
}

PgResult PgConnection::checked(pg_result* raw) {
    PgResult result(raw);
    ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = PQerrorMessage(conn_);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (!raw || broken() || (state && is_unavailable(state))) {
        throw StorageUnavailable("PostgreSQL: " + message);
    }
    throw StorageError("PostgreSQL: " + message);
}

void PgConnection::exec(std::string_view sql) { checked(PQexec(conn_, std::string(sql).c_str())); }

void PgConnection::prepare(const char* name, std::string_view sql) {
    checked(PQprepare(conn_, name, std::string(sql).c_str(), 0, nullptr));
}

PgResult PgConnection::run(const char* name, const std::vector<PgParam>& params) {
    // libpq wants NUL-terminated values, so each is copied once.
    std::vector<std::string> copies;
    copies.reserve(params.size());
    std::vector<const char*> values;
    for (const PgParam& param : params) {
        if (param) {
            copies.emplace_back(*param);
            values.push_back(copies.back().c_str());
        } else {
            values.push_back(nullptr);
        }
    }
    return checked(PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(),
                                  nullptr, nullptr, 0));
}

PgPool::PgPool(std::string conninfo, std::size_t size, Setup setup)
    : conninfo_(std::move(conninfo)), size_(size), setup_(std::move(setup)) {}

std::unique_ptr<PgPool::Lease> PgPool::take() {
    std::unique_lock lock(mutex_);
    if (!returned_.wait_for(lock, kPoolWait, [&] { return !idle_.empty() || open_ < size_; })) {
        throw StorageUnavailable("no PostgreSQL connection free");
    }
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return std::make_unique<Lease>(*this, std::move(connection));
    }
    ++open_;
    lock.unlock();
    try {
        auto connection = std::make_unique<PgConnection>(conninfo_);
        setup_(*connection);
        return std::make_unique<Lease>(*this, std::move(connection));
    } catch (...) {
        lock.lock();
        --open_;
        returned_.notify_one();
        throw;
    }
}

void PgPool::give_back(std::unique_ptr<PgConnection> connection) {
    if (connection) connection->roll_back_open_transaction();
    std::lock_guard lock(mutex_);
    if (connection && !connection->broken()) {
        idle_.push_back(std::move(connection));
    } else {
        --open_;
    }
    returned_.notify_one();
}

}  // namespace tallyfern::sync
