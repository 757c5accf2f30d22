// A real server on loopback with its own database, for the tests and benchmarks.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "http_server.h"
#include "storage.h"
#include "support/http_client.h"

namespace sync_test {

// A directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The stream position a cursor names.
inline std::int64_t position_of(std::int64_t cursor) { return cursor / 65536; }

// 127.0.0.1, a free port, four threads; everything else at its default.
tallyfern::sync::ServerOptions loopback_options();

// A real server with its own database (an SQLite file, or a PostgreSQL database when the
// tests run on that), listening on 127.0.0.1.
class RunningServer {
  public:
    explicit RunningServer(tallyfern::sync::ServerOptions options = loopback_options(),
                           tallyfern::sync::Clock clock = tallyfern::sync::system_clock_ms);
    ~RunningServer();

    std::uint16_t port() const { return port_; }
    tallyfern::sync::Storage& storage() { return *storage_; }
    // The file path or the PostgreSQL URL.
    const std::string& db() const { return db_; }

    // A new token of the account.
    std::string token(std::string_view account = "default");
    // One exchange on a fresh connection.
    HttpReply sync(std::string_view token, std::optional<std::int64_t> cursor,
                   const nlohmann::json& changes);
    // The account of a token.
    tallyfern::sync::AccountId account_of(std::string_view token);
    // The stamps the account holds, read straight from storage in stream order.
    std::vector<std::string> stored_stamps(std::string_view token);

    // A consistent copy of the database, as the documented backup takes it; returns its path.
    std::string backup();
    // Stops, puts the copy in place as the documentation says, and starts again (on a new port).
    void restore(const std::string& backup_path);

  private:
    void start();

    TempDir dir_;
    tallyfern::sync::ServerOptions options_;
    tallyfern::sync::Clock clock_;
    int backups_ = 0;
    std::string db_;
    std::unique_ptr<tallyfern::sync::Storage> storage_;
    std::unique_ptr<tallyfern::sync::HttpServer> server_;
    std::uint16_t port_ = 0;
};

}  // namespace sync_test
