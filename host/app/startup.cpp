/*
 * Prepares the data directory and opens the database in it. The order matters: the directory is
 * restricted first, then the database file is created and existing files are tightened, and only
 * then does SQLite open them. An error returned at one step ends the start-up before the later
 * ones.
 */
#include "startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "config.h"

namespace tallyfern::app {

namespace {

namespace fs = std::filesystem;

constexpr fs::perms kPrivateDirectory = fs::perms::owner_all;
constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;
// SQLite gives its journal files the mode of the database file.
constexpr const char* kDatabaseSuffixes[] = {"", "-wal", "-shm", "-journal"};

core::Error failure(const std::string& what, const fs::path& path, const std::error_code& ec) {
    return core::Error{"cannot " + what + " " + path.string() + ": " + ec.message()};
}

}  // namespace

fs::path app_database_path(const fs::path& data_dir) { return data_dir / config::kDatabaseFile; }

core::Result<std::unique_ptr<core::DbState>> open_app_database(const fs::path& data_dir) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) return failure("create", data_dir, ec);
    fs::permissions(data_dir, kPrivateDirectory, ec);
    if (ec) return failure("protect", data_dir, ec);

    const fs::path database = app_database_path(data_dir);
    // Created here rather than by SQLite, which would make it readable by everyone.
    const int created = ::open(database.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Only the file's existence is wanted, so the descriptor is closed at once. An existing
    // database keeps its contents, as the flags do not truncate, and also its old mode, which the
    // loop below corrects.
    if (created >= 0) ::close(created);
    for (const char* suffix : kDatabaseSuffixes) {
        const fs::path file = database.string() + suffix;
        // The status is that of the entry itself, so symbolic links are skipped, as are journal
        // files that do not exist.
        if (fs::is_regular_file(fs::symlink_status(file, ec))) {
            fs::permissions(file, kPrivateFile, ec);
            if (ec) return failure("protect", file, ec);
        }
    }

    auto opened = core::Db::open(database.string());
    if (!opened.ok()) return core::Error{opened.error()};
    return std::make_unique<core::DbState>(std::move(opened.value()));
}

}  // namespace tallyfern::app
