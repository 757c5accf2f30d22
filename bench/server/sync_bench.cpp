// Loopback benchmark of tallyfern-sync: bulk ingest, bulk pull, and many small concurrent
// syncs. Starts the server in-process on 127.0.0.1 with a fresh database; every loop is bounded.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <thread>
#include <vector>

#include "change_record.h"
#include "support/running_server.h"

namespace {

using namespace sync_test;
using nlohmann::json;
using tallyfern::sync::ChangeRecord;
using tallyfern::sync::StoredChange;
using Clock = std::chrono::steady_clock;

// Times the same changes through the HTTP server and through SQLite called directly, in
// alternating rounds, then puts many small clients on the server at once. The JSON batches are
// built once and parsed into records, so both sides store identical data. Either side returns its
// seconds as Figures, or nothing when a request fails or the pull brings back a wrong count, and
// that ends the benchmark with status 1. A new account per round lets the same stamps be inserted
// again, since they are unique only within an account in the reference's schema.
constexpr int kIngestChanges = 100'000;
constexpr int kBatch = 500;  // the client's batch size
constexpr int kRounds = 5;
constexpr int kClients = 200;
constexpr int kSyncsPerClient = 50;
constexpr int kChangesPerSmallSync = 5;
constexpr std::int64_t kBaseMs = 1'700'000'000'000;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A task-title change of about the size the app sends for ordinary edits.
json small_change(std::int64_t ms, int counter, const std::string& node, int id) {
    // Adding the id to a twelve-digit number keeps the last group at twelve digits, so changes are
    // alike in size: id 42 ends in 100000000042.
    return change(stamp(ms, counter, node), "Buy milk and bread #" + std::to_string(id), "task",
                  "3f2b7c1e-8d4a-4c1e-9f7a-" + std::to_string(100000000000 + id), "title");
}

std::vector<std::string> ingest_bodies() {
    std::vector<std::string> bodies;
    // Gives 200 batches of 500. The inner loop fills whole batches, so kIngestChanges must stay a
    // multiple of kBatch, or more changes would be pushed than the pulls expect.
    for (int sent = 0; sent < kIngestChanges; sent += kBatch) {
        json batch = json::array();
        for (int i = sent; i < sent + kBatch; ++i) {
            // The counter restarts every 10,000 changes as the time moves on by one millisecond:
            // change 23,456 gets kBaseMs + 2 and counter 3,456. The stamps thus stay distinct for
            // a single node.
            batch.push_back(small_change(kBaseMs + i / 10000, i % 10000, "bulk-device", i));
        }
        bodies.push_back(batch.dump());
    }
    return bodies;
}

// Seconds, not rates, so a ratio above 1 means that the server took longer than the reference.
struct Figures {
    double ingest = 0;
    double pull = 0;
};

// The server over HTTP: every batch pushed into a fresh account, then a fresh device pulls
// them all. Only the waits for answers are timed, not building the bodies.
std::optional<Figures> through_server(RunningServer& server,
                                      const std::vector<std::string>& batches,
                                      const std::string& account) {
    Figures figures;
    std::string token = server.token(account);
    HttpConnection pusher(server.port());
    std::optional<std::int64_t> cursor;
    for (const std::string& batch : batches) {
        std::string body = sync_body(cursor, json::array());
        // Splices in the text without parsing it again. This relies on the first "[]" in the body
        // being the empty changes array.
        body.replace(body.find("[]"), 2, batch);  // the prebuilt changes array
        Clock::time_point start = Clock::now();
        HttpReply reply = pusher.sync(token, std::move(body));
        figures.ingest += seconds_since(start);
        if (reply.status != 200) {
            std::fprintf(stderr, "ingest failed: HTTP %d %s\n", reply.status, reply.body.c_str());
            return std::nullopt;
        }
        // The next push sends this cursor, so its answer need not repeat what the device has
        // already been given. Parsing happens after the clock has stopped.
        cursor = reply.json()["cursor"].get<std::int64_t>();
    }

    // A second token for the same account stands for another device, which has no cursor yet and
    // so must fetch everything.
    std::string fresh = server.token(account);
    HttpConnection puller(server.port());
    std::optional<std::int64_t> at;
    std::size_t count = 0;
    // The count limit ends the loop once more changes have come back than were pushed, even if the
    // server still reports more.
    for (bool more = true; more && count <= kIngestChanges;) {
        Clock::time_point start = Clock::now();
        HttpReply page = puller.sync(fresh, sync_body(at, json::array()));
        figures.pull += seconds_since(start);
        if (page.status != 200) break;
        json answer = page.json();
        count += answer["changes"].size();
        at = answer["cursor"].get<std::int64_t>();
        more = answer.value("more", false);
    }
    // Demanding the exact number catches a pull cut short by an error as well as one that returns
    // changes twice.
    if (count != kIngestChanges) {
        std::fprintf(stderr, "pull returned %zu changes\n", count);
        return std::nullopt;
    }
    return figures;
}

// Takes results of both kinds of call: SQLITE_OK from open, exec and prepare, SQLITE_ROW or
// SQLITE_DONE from a step. Anything else ends the process, so no figures are printed after a
// failed statement.
void must(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The reference: the server's own statements on SQLite directly, with its schema and
// pragmas, the changes already in memory: per push the append and the page the server
// answers it with; the pull is the same paged select.
class DirectSqlite {
  public:
    explicit DirectSqlite(const std::string& path) {
        must(sqlite3_open(path.c_str(), &db_), db_);
        // With WAL and synchronous = FULL each commit waits for the log to reach the disk, a cost
        // that belongs in the ingest time. WITHOUT ROWID stores rows in (account_id, seq) order,
        // which is the order the paged select reads. The partial index stays empty here, since the
        // benchmark writes only task titles.
        exec(
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
            "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL,"
            " last_seq INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL);"
            "CREATE TABLE changes (account_id INTEGER NOT NULL REFERENCES accounts (id),"
            " seq INTEGER NOT NULL, hlc TEXT NOT NULL, entity TEXT NOT NULL, id TEXT NOT NULL,"
            " field TEXT NOT NULL, value_json TEXT, PRIMARY KEY (account_id, seq),"
            " UNIQUE (account_id, hlc)) WITHOUT ROWID;"
            "CREATE INDEX changes_page_content ON changes (account_id, id, hlc)"
            " WHERE entity = 'page' AND field = 'content';");
    }
    ~DirectSqlite() {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // any. Finalizing null does nothing, so this also holds when no page was ever read.
        sqlite3_finalize(rows_);
        sqlite3_close(db_);
    }

    std::optional<Figures> run(const std::vector<std::vector<ChangeRecord>>& batches,
                               const std::string& account) {
        Figures figures;
        // Names are UNIQUE, so a second run with the same account would stop the process in
        // must().
        exec(("INSERT INTO accounts (name, created_at) VALUES ('" + account + "', 'now')").c_str());
        // An INTEGER PRIMARY KEY is the rowid itself, so this is the new account's id.
        std::int64_t id = sqlite3_last_insert_rowid(db_);
        sqlite3_stmt* last = prepare("SELECT last_seq FROM accounts WHERE id = ?");
        sqlite3_stmt* insert = prepare(
            "INSERT INTO changes (account_id, seq, hlc, entity, id, field, value_json) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, hlc) DO NOTHING");
        sqlite3_stmt* advance = prepare("UPDATE accounts SET last_seq = ? WHERE id = ?");
        for (const auto& batch : batches) {
            Clock::time_point start = Clock::now();
            // Takes the write lock before last_seq is read, so no other writer can use the same
            // numbers before the commit.
            exec("BEGIN IMMEDIATE");
            sqlite3_bind_int64(last, 1, id);
            must(sqlite3_step(last), db_);
            std::int64_t seq = sqlite3_column_int64(last, 0);
            sqlite3_reset(last);
            for (const ChangeRecord& change : batch) {
                sqlite3_bind_int64(insert, 1, id);
                sqlite3_bind_int64(insert, 2, seq + 1);
                bind_text(insert, 3, change.hlc);
                bind_text(insert, 4, change.entity);
                bind_text(insert, 5, change.id);
                bind_text(insert, 6, change.field);
                bind_text(insert, 7, change.value_json);
                must(sqlite3_step(insert), db_);
                sqlite3_reset(insert);
                // A duplicate stamp inserts nothing and leaves its number free, which keeps seq
                // without gaps. After 500, a new change gets 501, a duplicate tries 502 in vain,
                // and the next new change gets 502.
                if (sqlite3_changes(db_) == 1) ++seq;
            }
            sqlite3_bind_int64(advance, 1, seq);
            sqlite3_bind_int64(advance, 2, id);
            must(sqlite3_step(advance), db_);
            sqlite3_reset(advance);
            exec("COMMIT");
            // The server answers each push with the changes after the device's cursor.
            read_page(id, seq - static_cast<std::int64_t>(batch.size()));
            figures.ingest += seconds_since(start);
        }
        sqlite3_finalize(last);
        sqlite3_finalize(insert);
        sqlite3_finalize(advance);

        Clock::time_point start = Clock::now();
        std::size_t count = 0;
        // The initial page = 1 only lets the loop begin; an empty page ends it. 100,000 changes
        // take five pages of 20,000 and a sixth, empty one, which is timed as well.
        for (std::int64_t after = 0, page = 1; page > 0;) {
            std::vector<StoredChange> changes = read_page(id, after);
            page = static_cast<std::int64_t>(changes.size());
            if (page > 0) after = changes.back().seq;
            count += changes.size();
        }
        figures.pull = seconds_since(start);
        if (count != kIngestChanges) return std::nullopt;
        return figures;
    }

  private:
    // One page as the server reads it, in a read transaction, every column copied out.
    std::vector<StoredChange> read_page(std::int64_t account, std::int64_t after) {
        // Prepared on first use and kept until the destructor, so later pages don't pay for
        // compiling the SQL again.
        if (rows_ == nullptr) {
            rows_ = prepare(
                "SELECT seq, hlc, entity, id, field, value_json FROM changes "
                "WHERE account_id = ? AND seq > ? ORDER BY seq LIMIT ?");
        }
        // SQLite does not nest BEGIN, so callers must have no transaction open; run() calls this
        // only after its COMMIT.
        exec("BEGIN");
        sqlite3_bind_int64(rows_, 1, account);
        sqlite3_bind_int64(rows_, 2, after);
        sqlite3_bind_int64(rows_, 3, 20'000);  // the server's page
        std::vector<StoredChange> changes;
        while (sqlite3_step(rows_) == SQLITE_ROW) {
            changes.push_back(
                {sqlite3_column_int64(rows_, 0),
                 {text(rows_, 1), text(rows_, 2), text(rows_, 3), text(rows_, 4), text(rows_, 5)}});
        }
        sqlite3_reset(rows_);
        exec("COMMIT");
        return changes;
    }

    void exec(const char* sql) { must(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }
    // The caller owns the statement and must finalize it before the connection closes.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        must(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), db_);
        return statement;
    }
    static void bind_text(sqlite3_stmt* statement, int at, const std::string& text) {
        // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the string must stay
        // alive and unchanged until the statement has been stepped. The records in the batch do.
        sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    static std::string text(sqlite3_stmt* statement, int at) {
        // SQLite's pointer is valid only until the next step or reset, hence the copy into a
        // string. A NULL column, which value_json may be, becomes an empty string.
        const unsigned char* text = sqlite3_column_text(statement, at);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* rows_ = nullptr;
};

// The same changes as records, as the server holds them once a body is read.
std::vector<std::vector<ChangeRecord>> ingest_records(const std::vector<std::string>& bodies) {
    std::vector<std::vector<ChangeRecord>> batches;
    for (const std::string& body : bodies) {
        std::vector<ChangeRecord> batch;
        for (const json& item : json::parse(body)) {
            // dump() turns the value back into JSON text, so a title keeps its quotation marks in
            // value_json.
            batch.push_back(
                {item["hlc"], item["entity"], item["id"], item["field"], item["value"].dump()});
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

// Sorts its own copy, so the caller's lists stay in round order, which the ratios per round depend
// on. The list must not be empty; with five rounds the index is 5 / 2 = 2, the middle one.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rounds alternate between the server and the reference, each with an account of its own.
bool ingest_and_pull(RunningServer& server) {
    const std::vector<std::string> bodies = ingest_bodies();
    const auto records = ingest_records(bodies);
    // The process id keeps the databases of two simultaneous runs apart.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tallyfern-direct-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    DirectSqlite direct((dir / "direct.db").string());
    std::vector<double> ingest, pull, direct_ingest, direct_pull;
    for (int round = 0; round < kRounds; ++round) {
        std::string account = "bulk-" + std::to_string(round);
        auto served = through_server(server, bodies, account);
        auto reference = direct.run(records, account);
        if (!served || !reference) return false;
        ingest.push_back(served->ingest);
        pull.push_back(served->pull);
        direct_ingest.push_back(reference->ingest);
        direct_pull.push_back(reference->pull);
    }
    std::filesystem::remove_all(dir);
    // Each round's own ratio too: the load of a shared machine moves between rounds.
    auto ratios = [](const std::vector<double>& served, const std::vector<double>& direct) {
        std::vector<double> each;
        for (std::size_t i = 0; i < served.size(); ++i) each.push_back(served[i] / direct[i]);
        return median(each);
    };
    std::printf(
        "ingest: %d changes in batches of %d, medians of %d rounds: server %.3f s, "
        "SQLite directly %.3f s, ratio %.2f (median of the rounds' ratios %.2f)\n",
        kIngestChanges, kBatch, kRounds, median(ingest), median(direct_ingest),
        median(ingest) / median(direct_ingest), ratios(ingest, direct_ingest));
    std::printf(
        "pull:   %d changes by a fresh device: server %.3f s, paged select %.3f s, "
        "ratio %.2f (median of the rounds' ratios %.2f)\n",
        kIngestChanges, median(pull), median(direct_pull), median(pull) / median(direct_pull),
        ratios(pull, direct_pull));
    return true;
}

bool concurrent_small_syncs(RunningServer& server) {
    // Two devices per account, as one person with a laptop and a desktop.
    std::vector<std::string> tokens;
    // Integer division pairs neighbours: clients 0 and 1 share "person-0", and 200 clients make
    // 100 accounts.
    for (int c = 0; c < kClients; ++c)
        tokens.push_back(server.token("person-" + std::to_string(c / 2)));
    // Sized before the threads start, and each thread writes only to its own index, so neither
    // list needs a lock.
    std::vector<std::vector<double>> latencies(kClients);
    std::vector<int> failures(kClients, 0);
    // Counts the main thread too, so no client sends before the others are set up and the main
    // thread is about to start the clock.
    std::latch ready(kClients + 1);

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            HttpConnection connection(server.port());
            std::string node = "device-" + std::to_string(c);
            std::optional<std::int64_t> cursor;
            ready.arrive_and_wait();
            for (int round = 0; round < kSyncsPerClient; ++round) {
                json changes = json::array();
                for (int k = 0; k < kChangesPerSmallSync; ++k) {
                    // Time and counter keep a client's stamps distinct, and the node separates it
                    // from the other clients: round 3, k = 2 gives kBaseMs + 3, counter 2 and task
                    // number 32.
                    changes.push_back(small_change(kBaseMs + round, k, node, round * 10 + k));
                }
                std::string body = sync_body(cursor, changes);
                Clock::time_point start = Clock::now();
                HttpReply reply = connection.sync(tokens[c], std::move(body));
                // Recorded before the status is checked, so failed requests count in the
                // percentiles and in the request rate too.
                latencies[c].push_back(seconds_since(start) * 1000.0);
                if (reply.status != 200) {
                    // The cursor stays where it was, so the next round asks again from the last
                    // answer that succeeded.
                    ++failures[c];
                    continue;
                }
                cursor = reply.json()["cursor"].get<std::int64_t>();
            }
        });
    }
    ready.arrive_and_wait();
    Clock::time_point start = Clock::now();
    for (std::thread& client : clients) client.join();
    double wall = seconds_since(start);

    std::vector<double> all;
    for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
    std::sort(all.begin(), all.end());
    int failed = 0;
    for (int f : failures) failed += f;
    // Takes the entry at or just below the wanted rank, without interpolating: of 10,000
    // latencies, p99 is index 9,899, from 0.99 × 9,999 = 9,899.01.
    auto percentile = [&](double p) { return all[static_cast<std::size_t>(p * (all.size() - 1))]; };
    std::printf(
        "small:  %d clients x %d syncs of %d changes: %.3f s, %.0f requests/s, "
        "p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d failed\n",
        kClients, kSyncsPerClient, kChangesPerSmallSync, wall, all.size() / wall, percentile(0.50),
        percentile(0.99), all.back(), failed);
    return failed == 0;
}

}  // namespace

int main() {
    tallyfern::sync::ServerOptions options = loopback_options();
    options.threads = 0;  // one per core, as in production
    RunningServer server(options);
    std::printf("tallyfern-sync benchmark on 127.0.0.1:%u, %u cores\n", server.port(),
                std::thread::hardware_concurrency());
    // The small syncs are skipped when the bulk part fails. Otherwise they run on the same server,
    // whose database by then holds the bulk accounts.
    bool ok = ingest_and_pull(server) && concurrent_small_syncs(server);
    return ok ? 0 : 1;
}
