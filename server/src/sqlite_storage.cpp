#include "sqlite_storage.h"

#include <sqlite3.h>

#include <algorithm>

#include "superseded.h"

namespace tallyfern::sync {
namespace {

constexpr int kSchemaVersion = 2;
// Enough for every storage worker: opening a connection costs far more than keeping one.
constexpr std::size_t kMaxIdleReaders = 64;

constexpr const char* kSchema = R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  last_seq INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE tokens (
  selector TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  hash BLOB NOT NULL,
  created_at TEXT NOT NULL,
  revoked_at TEXT
);
)sql";

// value_json is NULL once the change is superseded.
constexpr const char* kChangesTable = R"sql(
CREATE TABLE changes (
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  seq INTEGER NOT NULL,
  hlc TEXT NOT NULL,
  entity TEXT NOT NULL,
  id TEXT NOT NULL,
  field TEXT NOT NULL,
  value_json TEXT,
  PRIMARY KEY (account_id, seq),
  UNIQUE (account_id, hlc)
) WITHOUT ROWID;
)sql";

// Rows of one page's content by stamp; the condition is is_page_content() in SQL.
const std::string kPageContent = "entity = '" + std::string(kSupersededEntity) + "' AND field = '" +
                                 std::string(kSupersededField) + "'";
const std::string kPageContentIndex =
    "CREATE INDEX changes_page_content ON changes (account_id, id, hlc) WHERE " + kPageContent;

constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";

// Rolls back unless committed, so an exception never leaves the writer inside a transaction.
class WriteTransaction {
  public:
    explicit WriteTransaction(SqliteConnection& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    ~WriteTransaction() {
        if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }

  private:
    SqliteConnection& db_;
    bool done_ = false;
};

int schema_version(SqliteConnection& db) {
    SqliteStatement query = db.prepare("PRAGMA user_version");
    query.step();
    return static_cast<int>(query.column_int(0));
}

// Drops the values of content changes that a newer readable content of their page supersedes.
void supersede_stored_content(SqliteConnection& db) {
    SqliteStatement rows =
        db.prepare("SELECT account_id, seq, id, value_json FROM changes WHERE " + kPageContent +
                   " AND value_json IS NOT NULL ORDER BY account_id, id, hlc DESC");
    SqliteStatement drop =
        db.prepare("UPDATE changes SET value_json = NULL WHERE account_id = ? AND seq = ?");
    std::int64_t account = 0;
    std::string page;
    bool newer_readable = false;
    while (rows.step()) {
        std::int64_t row_account = rows.column_int(0);
        std::string row_page = rows.column_text(2);
        if (row_account != account || row_page != page) {
            account = row_account;
            page = std::move(row_page);
            newer_readable = false;
        }
        if (newer_readable) {
            drop.bind(1, account).bind(2, rows.column_int(1)).step();
            drop.reset();
        } else {
            newer_readable = supersedes_older(rows.column_text(3));
        }
    }
}

// Version 2 lets a change keep only its stamp, once a newer one supersedes it.
void upgrade_from_1(SqliteConnection& db) {
    db.exec("ALTER TABLE changes RENAME TO changes_1");
    db.exec(kChangesTable);
    db.exec("INSERT INTO changes SELECT * FROM changes_1");
    db.exec("DROP TABLE changes_1");
    db.exec(kPageContentIndex.c_str());
    supersede_stored_content(db);
}

void prepare_schema(SqliteConnection& db) {
    WriteTransaction transaction(db);
    int version = schema_version(db);
    if (version > kSchemaVersion) {
        throw StorageError("the database was made by a newer tallyfern-sync (schema " +
                           std::to_string(version) + ")");
    }
    if (version == 0) {
        db.exec(kSchema);
        db.exec(kChangesTable);
        db.exec(kPageContentIndex.c_str());
    } else if (version == 1) {
        upgrade_from_1(db);
    }
    if (version < kSchemaVersion) {
        db.exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    }
    transaction.commit();
}

// PRAGMA cache_size in KiB, as its negative form takes it.
std::string cache_pragma(std::size_t bytes) {
    return "PRAGMA cache_size = -" + std::to_string(std::max<std::size_t>(bytes / 1024, 64));
}

}  // namespace

class SqliteStorage::Lease {
  public:
    Lease(SqliteStorage& owner, std::unique_ptr<SqliteConnection> db)
        : owner_(owner), db_(std::move(db)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { owner_.give_back(std::move(db_)); }
    SqliteConnection& db() { return *db_; }

  private:
    SqliteStorage& owner_;
    std::unique_ptr<SqliteConnection> db_;
};

namespace {

// Holds a read transaction open: SQLite then shows this connection the database as it was at
// the snapshot's first read, whatever the writer commits meanwhile.
class SqliteSnapshot final : public ChangeSnapshot {
  public:
    SqliteSnapshot(std::unique_ptr<SqliteStorage::Lease> lease, AccountId account)
        : lease_(std::move(lease)),
          account_(account),
          rows_(lease_->db().cached("SELECT seq, hlc, entity, id, field, value_json FROM changes "
                                    "WHERE account_id = ? AND seq > ? ORDER BY seq LIMIT ?")),
          stamp_(lease_->db().cached("SELECT hlc FROM changes WHERE account_id = ? AND seq = ?")) {
        lease_->db().exec("BEGIN");
        open_ = true;
        SqliteStatement& query = lease_->db().cached("SELECT last_seq FROM accounts WHERE id = ?");
        query.bind(1, account_);
        latest_ = query.step() ? query.column_int(0) : 0;
        query.reset();
    }

    ~SqliteSnapshot() override {
        rows_.reset();
        stamp_.reset();
        if (open_) sqlite3_exec(lease_->db().handle(), "COMMIT", nullptr, nullptr, nullptr);
    }

    std::int64_t latest() const override { return latest_; }

    std::vector<StoredChange> page(std::int64_t after, std::size_t max_rows,
                                   std::size_t max_value_bytes) override {
        std::vector<StoredChange> rows;
        read(after, max_rows, max_value_bytes, [&](const ChangeView& row) {
            rows.push_back({row.seq,
                            {std::string(row.hlc), std::string(row.entity), std::string(row.id),
                             std::string(row.field), std::string(row.value_json)},
                            row.superseded});
        });
        return rows;
    }

    // Straight from SQLite's row buffers: nothing is copied on the way.
    std::size_t read(std::int64_t after, std::size_t max_rows, std::size_t max_value_bytes,
                     const std::function<void(const ChangeView&)>& take) override {
        rows_.reset();
        rows_.bind(1, account_).bind(2, after).bind(3, static_cast<std::int64_t>(max_rows));
        std::size_t bytes = 0;
        std::size_t count = 0;
        while (bytes < max_value_bytes && rows_.step()) {
            bool superseded = rows_.column_is_null(5);
            ChangeView row{rows_.column_int(0),
                           rows_.column_view(1),
                           rows_.column_view(2),
                           rows_.column_view(3),
                           rows_.column_view(4),
                           superseded ? std::string_view() : rows_.column_view(5),
                           superseded};
            bytes += row.value_json.size();
            ++count;
            take(row);
        }
        rows_.reset();
        return count;
    }

    std::optional<std::string> stamp_at(std::int64_t position) override {
        stamp_.bind(1, account_).bind(2, position);
        std::optional<std::string> stamp;
        if (stamp_.step()) stamp = stamp_.column_text(0);
        stamp_.reset();
        return stamp;
    }

  private:
    std::unique_ptr<SqliteStorage::Lease> lease_;
    AccountId account_;
    SqliteStatement& rows_;
    SqliteStatement& stamp_;
    std::int64_t latest_ = 0;
    bool open_ = false;
};

// Supersedes page content as each new content change is stored, inside the append's transaction.
class ContentSuperseding {
  public:
    explicit ContentSuperseding(SqliteConnection& db)
        : drop_older_(db.cached("UPDATE changes SET value_json = NULL WHERE account_id = ? AND " +
                                kPageContent +
                                " AND id = ? AND hlc < ? AND value_json IS NOT NULL")),
          newer_values_(db.cached("SELECT value_json FROM changes WHERE account_id = ? AND " +
                                  kPageContent +
                                  " AND id = ? AND hlc > ? AND value_json IS NOT NULL")),
          drop_(
              db.cached("UPDATE changes SET value_json = NULL WHERE account_id = ? AND seq = ?")) {}

    void apply(AccountId account, std::int64_t seq, const ChangeRecord& change) {
        if (supersedes_older(change.value_json)) {
            drop_older_.bind(1, account).bind(2, change.id).bind(3, change.hlc).step();
            drop_older_.reset();
        }
        bool superseded = false;
        newer_values_.bind(1, account).bind(2, change.id).bind(3, change.hlc);
        while (!superseded && newer_values_.step()) {
            superseded = supersedes_older(newer_values_.column_text(0));
        }
        newer_values_.reset();
        if (superseded) {
            drop_.bind(1, account).bind(2, seq).step();
            drop_.reset();
        }
    }

  private:
    SqliteStatement& drop_older_;
    SqliteStatement& newer_values_;
    SqliteStatement& drop_;
};

}  // namespace

SqliteStorage::SqliteStorage(std::string path, std::size_t memory_bytes)
    : path_(std::move(path)),
      memory_bytes_(memory_bytes),
      writer_(std::make_unique<SqliteConnection>(path_)) {
    writer_->exec("PRAGMA journal_mode = WAL");
    // A pushed change is acknowledged only once it is on disk: clients never send it again.
    writer_->exec("PRAGMA synchronous = FULL");
    // Appends touch the index pages of many accounts; keeping them in memory spares a read
    // from the file for nearly every row.
    writer_->exec(cache_pragma(memory_bytes_ / 2).c_str());
    prepare_schema(*writer_);
}

SqliteStorage::~SqliteStorage() = default;

std::unique_ptr<SqliteConnection> SqliteStorage::take_reader() {
    {
        std::lock_guard lock(readers_mutex_);
        if (!idle_readers_.empty()) {
            auto reader = std::move(idle_readers_.back());
            idle_readers_.pop_back();
            return reader;
        }
    }
    auto reader = std::make_unique<SqliteConnection>(path_);
    reader->exec("PRAGMA query_only = ON");
    // Pulls read in stream order and rarely revisit a page: a small cache each does, so that 64
    // pulls at once fill the other half of the budget.
    reader->exec(cache_pragma(memory_bytes_ / 128).c_str());
    return reader;
}

void SqliteStorage::give_back(std::unique_ptr<SqliteConnection> reader) {
    // A kept statement that a failure left mid-read would hold its snapshot into the next lease.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(reader->handle(), nullptr); statement;
         statement = sqlite3_next_stmt(reader->handle(), statement)) {
        if (sqlite3_stmt_busy(statement)) sqlite3_reset(statement);
    }
    if (!sqlite3_get_autocommit(reader->handle())) {
        sqlite3_exec(reader->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    std::lock_guard lock(readers_mutex_);
    if (idle_readers_.size() < kMaxIdleReaders) idle_readers_.push_back(std::move(reader));
}

void SqliteStorage::add_token(std::string_view account, std::string_view selector,
                              const TokenHash& hash) {
    std::lock_guard lock(writer_mutex_);
    WriteTransaction transaction(*writer_);
    writer_
        ->prepare(std::string("INSERT OR IGNORE INTO accounts (name, created_at) VALUES (?, ") +
                  kNow + ")")
        .bind(1, account)
        .step();
    writer_
        ->prepare(std::string("INSERT INTO tokens (selector, account_id, hash, created_at) "
                              "SELECT ?, id, ?, ") +
                  kNow + " FROM accounts WHERE name = ?")
        .bind(1, selector)
        .bind_blob(2, hash.data(), hash.size())
        .bind(3, account)
        .step();
    transaction.commit();
}

std::optional<ActiveToken> SqliteStorage::find_active_token(std::string_view selector) {
    Lease lease(*this, take_reader());
    SqliteStatement& query = lease.db().cached(
        "SELECT account_id, hash FROM tokens WHERE selector = ? AND revoked_at IS NULL");
    query.bind(1, selector);
    std::optional<ActiveToken> token;
    if (query.step()) {
        std::string_view hash = query.column_blob(1);
        if (hash.size() == TokenHash().size()) {
            token = ActiveToken{query.column_int(0), {}};
            std::copy(hash.begin(), hash.end(), token->hash.begin());
        }
    }
    query.reset();
    return token;
}

std::vector<TokenListing> SqliteStorage::list_tokens() {
    Lease lease(*this, take_reader());
    SqliteStatement query = lease.db().prepare(
        "SELECT t.selector, a.name, t.created_at, t.revoked_at FROM tokens t "
        "JOIN accounts a ON a.id = t.account_id ORDER BY a.name, t.created_at, t.selector");
    std::vector<TokenListing> tokens;
    while (query.step()) {
        TokenListing token{query.column_text(0), query.column_text(1), query.column_text(2), {}};
        if (!query.column_is_null(3)) token.revoked_at = query.column_text(3);
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool SqliteStorage::revoke_token(std::string_view selector) {
    std::lock_guard lock(writer_mutex_);
    writer_
        ->prepare(std::string("UPDATE tokens SET revoked_at = ") + kNow +
                  " WHERE selector = ? AND revoked_at IS NULL")
        .bind(1, selector)
        .step();
    return writer_->changes() == 1;
}

// Concurrent appends are committed together: the caller that finds no commit running takes
// everything queued so far into one transaction, so many small pushes share one sync to disk.
// Each caller still gets all of its changes stored or none; a group that fails is stored again
// caller by caller, so one failing push never fails the others.
std::size_t SqliteStorage::append(AccountId account, std::span<const ChangeRecord> changes) {
    PendingAppend mine{account, changes, 0, nullptr, false};
    std::unique_lock lock(queue_mutex_);
    queue_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            committed_.wait(lock);
            continue;
        }
        committing_ = true;
        std::vector<PendingAppend*> group;
        group.swap(queue_);
        lock.unlock();
        commit_group(group);
        lock.lock();
        committing_ = false;
        for (PendingAppend* pending : group) pending->done = true;
        committed_.notify_all();
    }
    if (mine.failure) std::rethrow_exception(mine.failure);
    return mine.added;
}

// Positions are handed out inside the write transaction, which holds SQLite's single writer
// lock from BEGIN IMMEDIATE to COMMIT. So no two transactions interleave, commit order equals
// position order, and a reader's snapshot holds every position up to the account's last_seq:
// a cursor can never pass a position that a slower writer fills in later.
void SqliteStorage::commit_group(const std::vector<PendingAppend*>& group) {
    try {
        std::lock_guard lock(writer_mutex_);
        WriteTransaction transaction(*writer_);
        SqliteStatement& last = writer_->cached("SELECT last_seq FROM accounts WHERE id = ?");
        SqliteStatement& insert = writer_->cached(
            "INSERT INTO changes (account_id, seq, hlc, entity, id, field, value_json) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, hlc) DO NOTHING");
        SqliteStatement& advance = writer_->cached("UPDATE accounts SET last_seq = ? WHERE id = ?");
        ContentSuperseding superseding(*writer_);
        for (PendingAppend* pending : group) {
            last.bind(1, pending->account);
            if (!last.step()) throw StorageError("unknown account");
            std::int64_t seq = last.column_int(0);
            last.reset();
            for (const ChangeRecord& change : pending->changes) {
                // The change outlives the step: SQLite need not copy its text.
                insert.bind(1, pending->account)
                    .bind(2, seq + 1)
                    .bind_view(3, change.hlc)
                    .bind_view(4, change.entity)
                    .bind_view(5, change.id)
                    .bind_view(6, change.field)
                    .bind_view(7, change.value_json);
                insert.step();
                insert.reset();
                if (writer_->changes() == 1) {
                    ++seq;
                    ++pending->added;
                    if (is_page_content(change.entity, change.field)) {
                        superseding.apply(pending->account, seq, change);
                    }
                }
            }
            advance.bind(1, seq).bind(2, pending->account).step();
            advance.reset();
        }
        transaction.commit();
    } catch (...) {
        for (PendingAppend* pending : group) pending->added = 0;
        if (group.size() == 1) {
            group.front()->failure = std::current_exception();
            return;
        }
        // One caller's failure is its own: each is stored again alone, in the same order.
        for (PendingAppend* pending : group) commit_group({pending});
    }
}

// Reads cost no wait here: nothing is read ahead.
std::unique_ptr<ChangeSnapshot> SqliteStorage::snapshot(AccountId account, std::int64_t) {
    return std::make_unique<SqliteSnapshot>(std::make_unique<Lease>(*this, take_reader()), account);
}

}  // namespace tallyfern::sync
