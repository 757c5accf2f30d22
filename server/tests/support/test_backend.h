// Which storage backend the server tests run on, and a real PostgreSQL for them when that is it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "storage.h"

namespace sync_test {

// True when TALLYFERN_SYNC_TEST_BACKEND is "postgresql"; the suite then runs every backend-
// neutral test against PostgreSQL instead of SQLite.
bool testing_postgres();

// A PostgreSQL 15 cluster of its own in a temporary directory, reached over a Unix socket
// only, run as an unprivileged user (the postgres account when the tests run as root), and
// removed when the tests end. A guard process outlives a test run that is killed, and then
// stops the cluster and removes its directory.
class TestPostgres {
  public:
    static TestPostgres& instance();  // started on first use
    TestPostgres();
    TestPostgres(const TestPostgres&) = delete;
    TestPostgres& operator=(const TestPostgres&) = delete;
    ~TestPostgres();

    const std::filesystem::path& dir() const { return dir_; }

    // A new, empty database; returns its URL.
    std::string create_database();
    // Stops and starts the server, as an outage would: "fast" ends every session and shuts
    // down cleanly, "immediate" as a crash does.
    void stop(std::string_view mode = "fast");
    void start();
    // Dumps a database to a file (returned), and restores one from it in place of the
    // database's content.
    std::string dump(const std::string& url);
    void restore(const std::string& url, const std::string& file);

  private:
    void initialise();  // a fresh cluster in dir_, started
    void guard();       // starts the guard process
    std::string as_owner(const std::string& command) const;
    int run(const std::string& command) const;
    std::string url_of(const std::string& database) const;

    std::filesystem::path dir_;
    int guard_ = -1;  // the write end of the guard's pipe
    int databases_ = 0;
    int dumps_ = 0;
};

// Fresh storage for one test: an SQLite file in `dir`, or a new PostgreSQL database.
std::unique_ptr<tallyfern::sync::Storage> fresh_storage(const std::filesystem::path& dir,
                                                        std::string* location = nullptr);

}  // namespace sync_test
