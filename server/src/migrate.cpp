/*
 * Copies accounts, tokens and changes from a SQLite database into PostgreSQL, one account at a
 * time, then compares counts and sequence numbers. Accounts are matched by name, since their ids
 * may differ between the two databases. A run can be repeated: accounts and tokens already present
 * are left as they are, and changes continue after the highest seq the target holds. The
 * statements named m_... must be prepared on the target connection before any copying.
 */
#include "migrate.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "pg_db.h"
#include "postgres_storage.h"
#include "sqlite_db.h"

namespace tallyfern::sync {
namespace {

// Bounds both the rows held in memory and the size of one target transaction.
constexpr std::int64_t kBatchRows = 5'000;

// A PostgreSQL array literal of texts, nullopt as NULL.
std::string array_of(const std::vector<std::optional<std::string>>& items) {
    // Every text is quoted, so commas, braces, empty texts and the word NULL stay data; only
    // quotes and backslashes need escaping. The items a"b and nullopt become {"a\"b",NULL}.
    std::string literal = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) literal.push_back(',');
        if (!items[i]) {
            literal.append("NULL");
            continue;
        }
        literal.push_back('"');
        for (char c : *items[i]) {
            if (c == '"' || c == '\\') literal.push_back('\\');
            literal.push_back(c);
        }
        literal.push_back('"');
    }
    literal.push_back('}');
    return literal;
}

std::optional<std::string> text_or_null(SqliteStatement& row, int column) {
    if (row.column_is_null(column)) return std::nullopt;
    return row.column_text(column);
}

void prepare(PgConnection& db) {
    db.prepare("m_account_add",
               "INSERT INTO accounts (name, created_at) VALUES ($1, $2) "
               "ON CONFLICT (name) DO NOTHING");
    db.prepare("m_account_id", "SELECT id, last_seq FROM accounts WHERE name = $1");
    db.prepare("m_token_add",
               "INSERT INTO tokens (selector, account_id, hash, created_at, revoked_at) "
               "VALUES ($1, $2, decode($3, 'hex'), $4, $5) ON CONFLICT (selector) DO NOTHING");
    db.prepare("m_last",
               "SELECT seq, hlc FROM changes WHERE account_id = $1 "
               "ORDER BY seq DESC LIMIT 1");
    // unnest pairs the arrays by position, so one statement inserts a whole batch. The arrays must
    // be equally long, as shorter ones would be padded with NULL, and their order must match the
    // column list.
    db.prepare("m_changes_add",
               "INSERT INTO changes (account_id, seq, hlc, entity, id, field, value_json) "
               "SELECT $1, * FROM unnest($2::bigint[], $3::text[], $4::text[], $5::text[],"
               " $6::text[], $7::text[])");
    // GREATEST keeps the counter from moving back: a target at 12000 stays there when 10000 is
    // passed.
    db.prepare("m_advance", "UPDATE accounts SET last_seq = GREATEST(last_seq, $1) WHERE id = $2");
    db.prepare("m_count",
               "SELECT count(*), coalesce(max(seq), 0) FROM changes WHERE account_id = $1");
}

std::string hex_of(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // The byte must be unsigned: a negative char would index before the digits. 0xAF gives "af".
    for (unsigned char byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}

// Copies the account's changes after what the target holds; false when the target's last
// change is not the source's at that position (another history).
bool copy_changes(SqliteConnection& source, PgConnection& target, std::int64_t from_id,
                  const std::string& to_id, std::ostream& err) {
    PgResult last = target.run("m_last", {to_id});
    std::int64_t after = last.rows() ? last.integer(0, 0) : 0;
    if (after > 0) {
        SqliteStatement check =
            source.prepare("SELECT hlc FROM changes WHERE account_id = ? AND seq = ?");
        check.bind(1, from_id).bind(2, after);
        // A missing source row counts as a mismatch too, as when the target is ahead of the
        // source.
        if (!check.step() || check.column_text(0) != last.text(0, 1)) {
            err << "the target's changes of account " << from_id
                << " are not the source's: refusing to mix two histories\n";
            return false;
        }
    }
    SqliteStatement rows = source.prepare(
        "SELECT seq, hlc, entity, id, field, value_json FROM changes "
        "WHERE account_id = ? AND seq > ? ORDER BY seq LIMIT ?");
    for (;;) {
        rows.bind(1, from_id).bind(2, after).bind(3, kBatchRows);
        std::vector<std::optional<std::string>> columns[6];
        while (rows.step()) {
            // Ends up as the last seq of the batch, which is where the next query starts.
            after = rows.column_int(0);
            columns[0].push_back(std::to_string(after));
            for (int k = 1; k < 6; ++k) columns[k].push_back(text_or_null(rows, k));
        }
        // SQLite refuses new bindings on a statement that is still being stepped, so reset comes
        // before the next round.
        rows.reset();
        // Only an empty batch ends the loop: 12000 rows are read as 5000, 5000, 2000 and 0.
        if (columns[0].empty()) return true;
        // Rows and counter commit together, so an interrupted run leaves whole batches and the
        // next run resumes after them.
        target.exec("BEGIN");
        target.run("m_changes_add",
                   {to_id, array_of(columns[0]), array_of(columns[1]), array_of(columns[2]),
                    array_of(columns[3]), array_of(columns[4]), array_of(columns[5])});
        target.run("m_advance", {std::to_string(after), to_id});
        target.exec("COMMIT");
    }
}

}  // namespace

int migrate(const std::string& sqlite_path, const std::string& postgres_url, std::ostream& out,
            std::ostream& err) {
    if (!std::filesystem::exists(sqlite_path)) {
        err << "no database at " << sqlite_path << "\n";
        return 1;
    }
    if (!is_postgres_url(postgres_url)) {
        err << "--to needs a postgresql:// URL\n";
        return 2;
    }
    SqliteConnection source(sqlite_path);
    // Must precede prepare(), because PostgreSQL checks that the tables exist when it prepares a
    // statement.
    PostgresStorage schema(postgres_url, 1);  // creates the tables when they are missing
    PgConnection target(postgres_url);
    prepare(target);

    SqliteStatement accounts =
        source.prepare("SELECT id, name, last_seq, created_at FROM accounts ORDER BY id");
    bool complete = true;
    std::int64_t total = 0;
    while (accounts.step()) {
        std::int64_t from_id = accounts.column_int(0);
        std::string name = accounts.column_text(1);
        std::int64_t last_seq = accounts.column_int(2);
        target.run("m_account_add", {name, accounts.column_text(3)});
        // Looked up separately because the insert does nothing, and yields no id, when the name
        // already exists.
        std::string to_id(target.run("m_account_id", {name}).text(0, 0));

        SqliteStatement tokens = source.prepare(
            "SELECT selector, hash, created_at, revoked_at FROM tokens WHERE account_id = ?");
        tokens.bind(1, from_id);
        while (tokens.step()) {
            target.run("m_token_add", {tokens.column_text(0), to_id, hex_of(tokens.column_blob(1)),
                                       tokens.column_text(2), text_or_null(tokens, 3)});
        }
        if (!copy_changes(source, target, from_id, to_id, err)) {
            // The other accounts are still copied, but the run ends with 1 and this account's
            // changes are missing from the total.
            complete = false;
            continue;
        }
        // The batches advance the counter only to the last seq copied; this carries over the
        // source's own value where it is higher, or where there was nothing to copy.
        target.run("m_advance", {std::to_string(last_seq), to_id});

        SqliteStatement counted = source.prepare(
            "SELECT count(*), coalesce(max(seq), 0) FROM changes WHERE account_id = ?");
        counted.bind(1, from_id).step();
        PgResult copied = target.run("m_count", {to_id});
        PgResult target_last = target.run("m_account_id", {name});
        // Compares the number of changes, the highest seq and the counter, not the contents of the
        // rows. A target counter above the source's also counts as different, since m_advance
        // never lowers it.
        bool same = copied.integer(0, 0) == counted.column_int(0) &&
                    copied.integer(0, 1) == counted.column_int(1) &&
                    target_last.integer(0, 1) == last_seq;
        out << "account " << name << ": " << copied.integer(0, 0) << " of " << counted.column_int(0)
            << " changes" << (same ? "" : ", DIFFERENT") << "\n";
        complete = complete && same;
        total += copied.integer(0, 0);
    }
    out << (complete ? "done: " : "incomplete: ") << total << " changes in PostgreSQL\n";
    return complete ? 0 : 1;
}

}  // namespace tallyfern::sync
