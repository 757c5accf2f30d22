/*
 * Runs a real HTTP server over its own store in a temporary directory and gives tests ways to talk
 * to it or look behind it. The constructor opens the store and starts the server; restore tears
 * both down, swaps the database and goes through the same start again. The database location is
 * kept throughout, so it can be reopened.
 */
#include "support/running_server.h"

#include <random>

#include "open_storage.h"
#include "sqlite_db.h"
#include "support/test_backend.h"
#include "sync_exchange.h"
#include "tokens.h"

namespace sync_test {

TempDir::TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("tallyfern-sync-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, ec);
}

tallyfern::sync::ServerOptions loopback_options() {
    tallyfern::sync::ServerOptions options;
    options.listen = "127.0.0.1";
    // Port 0 lets the system pick a free one; start() returns the actual number.
    options.port = 0;
    options.threads = 4;
    return options;
}

RunningServer::RunningServer(tallyfern::sync::ServerOptions options, tallyfern::sync::Clock clock)
    : options_(std::move(options)), clock_(std::move(clock)) {
    storage_ = fresh_storage(dir_.path(), &db_);
    start();
}

void RunningServer::start() {
    // Already open on the first start; after restore() it is empty and is reopened from the kept
    // location.
    if (!storage_) storage_ = tallyfern::sync::open_storage(db_);
    server_ = std::make_unique<tallyfern::sync::HttpServer>(*storage_, options_, clock_);
    port_ = server_->start();
}

std::string RunningServer::backup() {
    if (testing_postgres()) return TestPostgres::instance().dump(db_);
    // The counter gives each backup its own name, as VACUUM INTO refuses to write over an existing
    // database.
    std::string path = (dir_.path() / ("backup-" + std::to_string(++backups_) + ".db")).string();
    tallyfern::sync::SqliteConnection(db_).exec(("VACUUM INTO '" + path + "'").c_str());
    return path;
}

void RunningServer::restore(const std::string& backup_path) {
    // The server goes first because it works on the store, and both must be gone before the
    // database under them is replaced.
    server_.reset();
    storage_.reset();
    if (testing_postgres()) {
        TestPostgres::instance().restore(db_, backup_path);
    } else {
        std::filesystem::copy_file(backup_path, db_,
                                   std::filesystem::copy_options::overwrite_existing);
        // These belong to the replaced database. SQLite could otherwise apply the old write-ahead
        // log to the restored copy.
        std::filesystem::remove(db_ + "-wal");
        std::filesystem::remove(db_ + "-shm");
    }
    start();
}

RunningServer::~RunningServer() {
    server_.reset();
    storage_.reset();
}

std::string RunningServer::token(std::string_view account) {
    tallyfern::sync::IssuedToken token = tallyfern::sync::issue_token();
    storage_->add_token(account, token.selector, token.hash);
    return token.text;
}

HttpReply RunningServer::sync(std::string_view token, std::optional<std::int64_t> cursor,
                              const nlohmann::json& changes) {
    return HttpConnection(port_).sync(token, sync_body(cursor, changes));
}

tallyfern::sync::AccountId RunningServer::account_of(std::string_view token) {
    tallyfern::sync::SyncExchange exchange(*storage_, {}, {}, 0, tallyfern::sync::system_clock_ms);
    // A token that is not accepted gives account 0.
    return exchange.authenticate("Bearer " + std::string(token)).value_or(0);
}

std::vector<std::string> RunningServer::stored_stamps(std::string_view token) {
    auto snapshot = storage_->snapshot(account_of(token));
    std::vector<std::string> stamps;
    std::int64_t after = 0;
    for (;;) {
        // One snapshot serves the whole loop, so changes committed meanwhile cannot shift the
        // pages. Each page continues after the last position read, and an empty one marks the end.
        auto page = snapshot->page(after, 1000, 1 << 20);
        if (page.empty()) return stamps;
        for (const auto& row : page) {
            stamps.push_back(row.change.hlc);
            after = row.seq;
        }
    }
}

}  // namespace sync_test
