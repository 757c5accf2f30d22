#include "postgres_storage.h"

#include <algorithm>
#include <limits>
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
    // account moved on to the last of them. The stamps held are found through the index, one
    // look-up per pushed stamp, not by reading the account's whole stream. Returns the position
    // and stamp of each change stored, and whether it is page content.
    db.prepare(
        "changes_add",
        "WITH pushed AS ("
        "  SELECT * FROM unnest($2::text[], $3::text[], $4::text[], $5::text[], $6::text[])"
        "    WITH ORDINALITY AS p (hlc, entity, id, field, value_json, n)"
        "), held AS ("
        "  SELECT hlc FROM changes WHERE account_id = $1 AND hlc = ANY ($2::text[] COLLATE \"C\")"
        "), fresh AS ("
        "  SELECT DISTINCT ON (hlc) * FROM pushed"
        "  WHERE hlc COLLATE \"C\" NOT IN (SELECT hlc FROM held) ORDER BY hlc, n"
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

// Holds a read-only repeatable-read transaction: every read sees the database as it was at
// the first one.
class PostgresSnapshot final : public ChangeSnapshot {
  public:
    PostgresSnapshot(std::unique_ptr<PgPool::Lease> lease, AccountId account)
        : lease_(std::move(lease)), account_(std::to_string(account)) {
        std::vector<PgResult> opened =
            (*lease_)->run_together({{"begin_snapshot", {}}, {"account_latest", {account_}}});
        latest_ = opened[1].rows() ? opened[1].integer(0, 0) : 0;
    }
    // The answer goes out without waiting for the end of the read.
    ~PostgresSnapshot() override { (*lease_)->roll_back_later(); }

    std::int64_t latest() const override { return latest_; }

    std::vector<StoredChange> page(std::int64_t after, std::size_t max_rows,
                                   std::size_t max_value_bytes) override {
        // Every position up to latest() is filled and nothing is above it: no need to ask.
        if (after >= latest_) return {};
        // BIGINT parameters: "no limit" is the largest of them.
        auto bigint = [](std::size_t n) {
            return std::to_string(
                std::min<std::size_t>(n, std::numeric_limits<std::int64_t>::max()));
        };
        std::string from = std::to_string(after);
        std::string rows = bigint(max_rows);
        std::string bytes = bigint(max_value_bytes);
        PgResult result = (*lease_)->run("changes_after", {account_, from, rows, bytes});
        std::vector<StoredChange> page;
        page.reserve(static_cast<std::size_t>(result.rows()));
        for (int r = 0; r < result.rows(); ++r) {
            bool superseded = result.is_null(r, 5);
            page.push_back({result.integer(r, 0),
                            {std::string(result.text(r, 1)), std::string(result.text(r, 2)),
                             std::string(result.text(r, 3)), std::string(result.text(r, 4)),
                             superseded ? std::string() : std::string(result.text(r, 5))},
                            superseded});
        }
        return page;
    }

    std::optional<std::string> stamp_at(std::int64_t position) override {
        if (position > latest_) return std::nullopt;
        PgResult result = (*lease_)->run("change_stamp", {account_, std::to_string(position)});
        if (result.rows() == 0) return std::nullopt;
        return std::string(result.text(0, 0));
    }

  private:
    std::unique_ptr<PgPool::Lease> lease_;
    std::string account_;
    std::int64_t latest_ = 0;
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
    std::string id = std::to_string(account);
    std::vector<std::string> columns[5];
    bool page_content = false;
    for (const ChangeRecord& change : changes) {
        const std::string* fields[] = {&change.hlc, &change.entity, &change.id, &change.field,
                                       &change.value_json};
        for (int k = 0; k < 5; ++k) columns[k].push_back(*fields[k]);
        page_content = page_content || is_page_content(change.entity, change.field);
    }
    std::string arrays[5];
    for (int k = 0; k < 5; ++k) arrays[k] = array_literal(columns[k]);
    std::vector<PgCall> calls{
        {"begin", {}},
        {"account_lock", {id}},
        {"changes_add", {id, arrays[0], arrays[1], arrays[2], arrays[3], arrays[4]}}};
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
        for (const auto& [position, change] : contents) supersede(**db, id, position, *change);
        (*db)->run("commit", {});
    }
    return static_cast<std::size_t>(added.rows());
}

std::unique_ptr<ChangeSnapshot> PostgresStorage::snapshot(AccountId account) {
    return std::make_unique<PostgresSnapshot>(pool_.take(), account);
}

}  // namespace tallyfern::sync
