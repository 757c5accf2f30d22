#include "postgres_storage.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <unordered_map>

#include "superseded.h"

namespace tallyfern::sync {
namespace {

constexpr int kSchemaVersion = 1;
// Taken while the schema is made, so that processes starting together do not race.
constexpr std::string_view kSchemaLock = "SELECT pg_advisory_xact_lock(7461726)";

// The same tables as the SQLite backend; stamps compare byte by byte, as there. Changes carry
// no foreign key to their account (SQLite does not enforce its one either): every push locks
// the account's row first, accounts are never removed, and the check per row cost a third of
// a large push.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  last_seq BIGINT NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  selector TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts (id),
  hash BYTEA NOT NULL,
  created_at TEXT NOT NULL,
  revoked_at TEXT
);
CREATE TABLE IF NOT EXISTS changes (
  account_id BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  hlc TEXT COLLATE "C" NOT NULL,
  entity TEXT NOT NULL,
  id TEXT NOT NULL,
  field TEXT NOT NULL,
  value_json TEXT,
  PRIMARY KEY (account_id, seq),
  UNIQUE (account_id, hlc)
);
)sql";

const std::string kPageContent = "entity = '" + std::string(kSupersededEntity) + "' AND field = '" +
                                 std::string(kSupersededField) + "'";

constexpr std::string_view kNow =
    R"(to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'))";

std::string with_now(std::string_view before, std::string_view after) {
    return std::string(before) + std::string(kNow) + std::string(after);
}

void prepare_statements(PgConnection& db) {
    // Every statement reads through an index whatever its parameters; planning each run anew
    // (what PostgreSQL does while a custom plan looks cheaper) took a third of its time.
    db.exec("SET plan_cache_mode = force_generic_plan");
    // Nor should a plan made while a table was small, or its statistics were stale, scan it:
    // on a busy server the accounts' rows hold many dead versions, and a stream grows.
    db.exec("SET enable_seqscan = off; SET enable_bitmapscan = off");
    db.prepare("account_add", with_now("INSERT INTO accounts (name, created_at) VALUES ($1, ",
                                       ") ON CONFLICT (name) DO NOTHING"));
    db.prepare("token_add", with_now("INSERT INTO tokens (selector, account_id, hash, created_at) "
                                     "SELECT $1, id, decode($2, 'hex'), ",
                                     " FROM accounts WHERE name = $3"));
    db.prepare("token_find",
               "SELECT account_id, encode(hash, 'hex') FROM tokens "
               "WHERE selector = $1 AND revoked_at IS NULL");
    db.prepare(
        "token_list",
        "SELECT t.selector, a.name, t.created_at, t.revoked_at FROM tokens t "
        "JOIN accounts a ON a.id = t.account_id "
        "ORDER BY a.name COLLATE \"C\", t.created_at COLLATE \"C\", t.selector COLLATE \"C\"");
    db.prepare("token_revoke", with_now("UPDATE tokens SET revoked_at = ",
                                        " WHERE selector = $1 AND revoked_at IS NULL"));
    db.prepare("begin", "BEGIN");
    db.prepare("commit", "COMMIT");
    db.prepare("begin_snapshot", "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    db.prepare("account_lock", "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE");
    db.prepare("account_latest", "SELECT last_seq FROM accounts WHERE id = $1");
    // A push in one statement, run while the account's row is locked so that nobody else
    // inserts for the account meanwhile: the changes whose stamps the account does not hold yet
    // (the first of repeats) numbered on from its last position in the order they came, and the
    // account moved on to the last of them. The stamps held are looked up one by one, each
    // through the unique index (a lateral look-up with a limit: no plan can turn it into a read
    // of the account's whole stream). Returns the position and stamp of each change stored, and
    // whether it is page content.
    db.prepare(
        "changes_add",
        "WITH pushed AS ("
        "  SELECT * FROM unnest($2::text[], $3::text[], $4::text[], $5::text[], $6::text[])"
        "    WITH ORDINALITY AS p (hlc, entity, id, field, value_json, n)"
        "), fresh AS ("
        "  SELECT DISTINCT ON (p.hlc) p.* FROM pushed p LEFT JOIN LATERAL ("
        "    SELECT true AS held FROM changes c"
        "    WHERE c.account_id = $1 AND c.hlc = p.hlc COLLATE \"C\" LIMIT 1"
        "  ) h ON true WHERE h.held IS NULL ORDER BY p.hlc, p.n"
        "), numbered AS ("
        "  SELECT a.last_seq + row_number() OVER (ORDER BY f.n) AS seq,"
        "    f.hlc, f.entity, f.id, f.field, f.value_json FROM fresh f JOIN accounts a ON a.id = $1"
        "), added AS ("
        "  INSERT INTO changes (account_id, seq, hlc, entity, id, field, value_json)"
        "  SELECT $1, * FROM numbered ORDER BY seq RETURNING seq, hlc, " +
            kPageContent +
            "), advanced AS ("
            "  UPDATE accounts SET last_seq = last_seq + (SELECT count(*) FROM added) WHERE id = $1"
            ") SELECT * FROM added");
    db.prepare("content_drop_older",
               "UPDATE changes SET value_json = NULL WHERE account_id = $1 AND " + kPageContent +
                   " AND id = $2 AND hlc < $3 AND value_json IS NOT NULL");
    db.prepare("content_newer", "SELECT value_json FROM changes WHERE account_id = $1 AND " +
                                    kPageContent +
                                    " AND id = $2 AND hlc > $3 AND value_json IS NOT NULL");
    db.prepare("change_drop_value",
               "UPDATE changes SET value_json = NULL WHERE account_id = $1 AND seq = $2");
    // At most $3 rows, ending with the one that brings the values read to $4 bytes.
    db.prepare("changes_after",
               "SELECT seq, hlc, entity, id, field, value_json FROM ("
               "  SELECT *, sum(coalesce(octet_length(value_json), 0)) OVER (ORDER BY seq)"
               "    - coalesce(octet_length(value_json), 0) AS before FROM ("
               "    SELECT seq, hlc, entity, id, field, value_json FROM changes"
               "    WHERE account_id = $1 AND seq > $2 ORDER BY seq LIMIT $3) AS next_rows"
               ") AS counted WHERE before < $4 ORDER BY seq");
    db.prepare("change_stamp", "SELECT hlc FROM changes WHERE account_id = $1 AND seq = $2");
}

const std::string& prepare_schema(const std::string& conninfo) {
    PgConnection db(conninfo);
    db.exec("BEGIN");
    db.exec(kSchemaLock);
    db.exec(kSchema);
    db.exec(
        "CREATE INDEX IF NOT EXISTS changes_page_content ON changes (account_id, id, hlc) "
        "WHERE " +
        kPageContent);
    // Databases made before the key was left out lose it once.
    db.prepare("changes_keys",
               "SELECT quote_ident(conname) FROM pg_constraint "
               "WHERE conrelid = 'changes'::regclass AND contype = 'f'");
    PgResult keys = db.run("changes_keys", {});
    for (int r = 0; r < keys.rows(); ++r) {
        db.exec("ALTER TABLE changes DROP CONSTRAINT " + std::string(keys.text(r, 0)));
    }
    db.prepare("schema_version", "SELECT version FROM schema_version");
    PgResult version = db.run("schema_version", {});
    if (version.rows() == 0) {
        db.exec("INSERT INTO schema_version VALUES (" + std::to_string(kSchemaVersion) + ")");
    } else if (version.integer(0, 0) > kSchemaVersion) {
        db.exec("ROLLBACK");
        throw StorageError("the database was made by a newer tallyfern-sync (schema " +
                           std::string(version.text(0, 0)) + ")");
    }
    db.exec("COMMIT");
    return conninfo;
}

std::string hex(const TokenHash& hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : hash) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}

std::optional<TokenHash> from_hex(std::string_view text) {
    TokenHash hash{};
    if (text.size() != hash.size() * 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hash.size(); ++i) {
        int high = digit(text[2 * i]);
        int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        hash[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return hash;
}

// A PostgreSQL array literal of texts: {"a","b"}, with quotes and backslashes escaped.
std::string array_literal(const std::vector<std::string>& items) {
    std::size_t size = 2;
    for (const std::string& item : items) size += item.size() + 3;
    std::string literal;
    literal.reserve(size);
    literal.push_back('{');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) literal.push_back(',');
        literal.push_back('"');
        for (char c : items[i]) {
            if (c == '"' || c == '\\') literal.push_back('\\');
            literal.push_back(c);
        }
        literal.push_back('"');
    }
    literal.push_back('}');
    return literal;
}

// The pushed changes as the five array parameters of changes_add: stamps, entities, ids,
// fields and values.
std::array<std::string, 5> columns_of(std::span<const ChangeRecord> changes) {
    std::vector<std::string> columns[5];
    for (const ChangeRecord& change : changes) {
        const std::string* fields[] = {&change.hlc, &change.entity, &change.id, &change.field,
                                       &change.value_json};
        for (int k = 0; k < 5; ++k) columns[k].push_back(*fields[k]);
    }
    std::array<std::string, 5> arrays;
    for (int k = 0; k < 5; ++k) arrays[k] = array_literal(columns[k]);
    return arrays;
}

// BIGINT parameters: "no limit" is the largest of them.
std::string bigint(std::size_t n) {
    return std::to_string(std::min<std::size_t>(n, std::numeric_limits<std::int64_t>::max()));
}

// The statements that open a snapshot: its read-only repeatable-read transaction, the last
// position, and the stamp at the position the caller reads after with the page there, which
// an answer reads first.
struct SnapshotOpening {
    // The page read as the snapshot opens: what an answer asks for first.
    static constexpr std::size_t kAheadRows = 512;
    static constexpr std::size_t kAheadBytes = 256 * 1024;

    SnapshotOpening(const std::string& account, std::int64_t read_after)
        : account(account), at(std::to_string(read_after)) {}
    std::array<PgCall, 4> calls() const {
        return {{{"begin_snapshot", {}},
                 {"account_latest", {account}},
                 {"change_stamp", {account, at}},
                 {"changes_after", {account, at, rows, bytes}}}};
    }

    std::string account;
    std::string at;
    std::string rows = bigint(kAheadRows);
    std::string bytes = bigint(kAheadBytes);
};

// Holds a read-only repeatable-read transaction: every read sees the database as it was at
// the first one. It opens with what SnapshotOpening reads, so a small answer waits for the
// database once.
class PostgresSnapshot final : public ChangeSnapshot {
  public:
    static constexpr std::size_t kAheadRows = SnapshotOpening::kAheadRows;
    static constexpr std::size_t kAheadBytes = SnapshotOpening::kAheadBytes;

    // `opened` holds the results of the opening's calls, in their order.
    PostgresSnapshot(std::unique_ptr<PgPool::Lease> lease, std::string account,
                     std::int64_t read_after, std::span<PgResult> opened)
        : lease_(std::move(lease)), account_(std::move(account)), ahead_after_(read_after) {
        latest_ = opened[1].rows() ? opened[1].integer(0, 0) : 0;
        if (opened[2].rows() > 0) ahead_stamp_ = std::string(opened[2].text(0, 0));
        ahead_.emplace(std::move(opened[3]));
    }
    // The answer goes out without waiting for the end of the read.
    ~PostgresSnapshot() override { (*lease_)->roll_back_later(); }

    std::int64_t latest() const override { return latest_; }

    std::vector<StoredChange> page(std::int64_t after, std::size_t max_rows,
                                   std::size_t max_value_bytes) override {
        // Every position up to latest() is filled and nothing is above it: no need to ask.
        if (after >= latest_) return {};
        if (ahead_ && after == ahead_after_ && max_rows <= kAheadRows &&
            max_value_bytes <= kAheadBytes) {
            PgResult rows = std::move(*ahead_);
            ahead_.reset();
            return changes_of(rows, max_rows, max_value_bytes);
        }
        std::string from = std::to_string(after);
        std::string rows = bigint(max_rows);
        std::string bytes = bigint(max_value_bytes);
        PgResult result = (*lease_)->run("changes_after", {account_, from, rows, bytes});
        return changes_of(result, max_rows, max_value_bytes);
    }

    std::optional<std::string> stamp_at(std::int64_t position) override {
        if (position > latest_) return std::nullopt;
        if (position == ahead_after_) return ahead_stamp_;
        PgResult result = (*lease_)->run("change_stamp", {account_, std::to_string(position)});
        if (result.rows() == 0) return std::nullopt;
        return std::string(result.text(0, 0));
    }

  private:
    // The rows of a changes_after result that fit the limits, as it would have returned them
    // with these (no larger) limits: at most `max_rows`, ending with the one that brings the
    // values read to `max_value_bytes`.
    static std::vector<StoredChange> changes_of(const PgResult& result, std::size_t max_rows,
                                                std::size_t max_value_bytes) {
        std::vector<StoredChange> page;
        std::size_t bytes = 0;
        for (int r = 0; r < result.rows() && page.size() < max_rows && bytes < max_value_bytes;
             ++r) {
            bool superseded = result.is_null(r, 5);
            std::string_view value = superseded ? std::string_view() : result.text(r, 5);
            bytes += value.size();
            page.push_back({result.integer(r, 0),
                            {std::string(result.text(r, 1)), std::string(result.text(r, 2)),
                             std::string(result.text(r, 3)), std::string(result.text(r, 4)),
                             std::string(value)},
                            superseded});
        }
        return page;
    }

    std::unique_ptr<PgPool::Lease> lease_;
    std::string account_;
    std::int64_t latest_ = 0;
    // What was read as the snapshot opened: the stamp at `ahead_after_` and the page after it,
    // until that page is asked for.
    std::int64_t ahead_after_;
    std::optional<std::string> ahead_stamp_;
    std::optional<PgResult> ahead_;
};

// The same superseding as the SQLite backend, inside the push's transaction.
void supersede(PgConnection& db, const std::string& account, std::int64_t seq,
               const ChangeRecord& change) {
    if (supersedes_older(change.value_json)) {
        db.run("content_drop_older", {account, change.id, change.hlc});
    }
    PgResult newer = db.run("content_newer", {account, change.id, change.hlc});
    for (int r = 0; r < newer.rows(); ++r) {
        if (supersedes_older(newer.text(r, 0))) {
            db.run("change_drop_value", {account, std::to_string(seq)});
            return;
        }
    }
}

bool has_page_content(std::span<const ChangeRecord> changes) {
    return std::any_of(changes.begin(), changes.end(),
                       [](const ChangeRecord& c) { return is_page_content(c.entity, c.field); });
}

// A push's statements up to its commit: BEGIN, the account's row locked, the changes stored.
struct Push {
    Push(AccountId account, std::span<const ChangeRecord> changes)
        : account(std::to_string(account)), arrays(columns_of(changes)) {}
    std::vector<PgCall> calls() const {
        return {{"begin", {}},
                {"account_lock", {account}},
                {"changes_add", {account, arrays[0], arrays[1], arrays[2], arrays[3], arrays[4]}}};
    }

    std::string account;
    std::array<std::string, 5> arrays;
};

}  // namespace

bool is_postgres_url(std::string_view db) {
    return db.starts_with("postgresql://") || db.starts_with("postgres://");
}

// The schema first, on a connection of its own: the pool's connections prepare statements
// over its tables as they open.
PostgresStorage::PostgresStorage(std::string conninfo, std::size_t pool_size)
    : pool_((prepare_schema(conninfo), std::move(conninfo)), pool_size, prepare_statements) {}

void PostgresStorage::add_token(std::string_view account, std::string_view selector,
                                const TokenHash& hash) {
    auto db = pool_.take();
    (*db)->exec("BEGIN");
    (*db)->run("account_add", {account});
    (*db)->run("token_add", {selector, hex(hash), account});
    (*db)->exec("COMMIT");
}

std::optional<ActiveToken> PostgresStorage::find_active_token(std::string_view selector) {
    auto db = pool_.take();
    PgResult result = (*db)->run("token_find", {selector});
    if (result.rows() == 0) return std::nullopt;
    std::optional<TokenHash> hash = from_hex(result.text(0, 1));
    if (!hash) return std::nullopt;
    return ActiveToken{result.integer(0, 0), *hash};
}

std::vector<TokenListing> PostgresStorage::list_tokens() {
    auto db = pool_.take();
    PgResult result = (*db)->run("token_list", {});
    std::vector<TokenListing> tokens;
    for (int r = 0; r < result.rows(); ++r) {
        TokenListing token{std::string(result.text(r, 0)),
                           std::string(result.text(r, 1)),
                           std::string(result.text(r, 2)),
                           {}};
        if (!result.is_null(r, 3)) token.revoked_at = std::string(result.text(r, 3));
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool PostgresStorage::revoke_token(std::string_view selector) {
    auto db = pool_.take();
    return (*db)->run("token_revoke", {selector}).affected() == 1;
}

// The account's row stays locked from the first statement to COMMIT, so a push to the same
// account from any process waits for this one, and then reads the last position it wrote:
// commit order is position order, and no snapshot can hold a position with a gap below it
// that a slower writer fills in later. The statements go out together: one wait for the
// database per push, two when page content has to be superseded before the commit.
std::size_t PostgresStorage::append(AccountId account, std::span<const ChangeRecord> changes) {
    Push push(account, changes);
    bool page_content = has_page_content(changes);
    std::vector<PgCall> calls = push.calls();
    if (!page_content) calls.push_back({"commit", {}});

    auto db = pool_.take();
    std::vector<PgResult> results = (*db)->run_together(calls);
    if (results[1].rows() == 0) throw StorageError("unknown account");
    const PgResult& added = results[2];
    if (page_content) {
        // In position order, as the SQLite backend supersedes them one by one; a stamp stored
        // is the first pushed change with it.
        std::unordered_map<std::string_view, const ChangeRecord*> pushed;
        for (const ChangeRecord& change : changes) pushed.try_emplace(change.hlc, &change);
        std::vector<std::pair<std::int64_t, const ChangeRecord*>> contents;
        for (int r = 0; r < added.rows(); ++r) {
            if (added.text(r, 2) == "t") {
                contents.push_back({added.integer(r, 0), pushed.at(added.text(r, 1))});
            }
        }
        std::sort(contents.begin(), contents.end());
        for (const auto& [position, change] : contents) {
            supersede(**db, push.account, position, *change);
        }
        (*db)->run("commit", {});
    }
    return static_cast<std::size_t>(added.rows());
}

std::unique_ptr<ChangeSnapshot> PostgresStorage::snapshot(AccountId account,
                                                          std::int64_t read_after) {
    std::string id = std::to_string(account);
    SnapshotOpening opening(id, read_after);
    std::array<PgCall, 4> calls = opening.calls();
    auto db = pool_.take();
    std::vector<PgResult> opened = (*db)->run_together({calls.begin(), calls.end()});
    return std::make_unique<PostgresSnapshot>(std::move(db), std::move(id), read_after,
                                              std::span(opened));
}

// The push, its commit and the snapshot's opening go out together: the read waits for the
// commit in the database, not in this process, and a small sync waits for its push and its
// answer once.
std::unique_ptr<ChangeSnapshot> PostgresStorage::append_then_snapshot(
    AccountId account, std::span<const ChangeRecord> changes, std::int64_t read_after) {
    if (changes.empty() || has_page_content(changes)) {
        return Storage::append_then_snapshot(account, changes, read_after);
    }
    Push push(account, changes);
    SnapshotOpening opening(push.account, read_after);
    std::vector<PgCall> calls = push.calls();
    calls.push_back({"commit", {}});
    std::array<PgCall, 4> opening_calls = opening.calls();
    calls.insert(calls.end(), opening_calls.begin(), opening_calls.end());

    auto db = pool_.take();
    std::vector<PgResult> results = (*db)->run_together(calls);
    if (results[1].rows() == 0) throw StorageError("unknown account");
    constexpr std::size_t kOpenedAt = 4;  // after BEGIN, the lock, the insert and COMMIT
    return std::make_unique<PostgresSnapshot>(std::move(db), push.account, read_after,
                                              std::span(results).subspan(kOpenedAt));
}

}  // namespace tallyfern::sync
