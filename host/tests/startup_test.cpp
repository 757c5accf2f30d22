/*
 * Checks open_app_database on real directories. The data directory and the database files must end
 * up open to their owner alone, whether the directory is new or already there with wide
 * permissions, and a database that cannot be opened must come back as an SQL error.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

namespace fs = std::filesystem;
using tallyfern::app::open_app_database;

// Gives the nine permission bits, or 0 when stat fails, so a missing file fails the 0600 check as
// well.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

TEST(OpenAppDatabase, KeepsTheDataPrivate) {
    TempDir home;
    const fs::path fresh = fs::path(home.file("fresh")) / "dev.tallyfern.desktop";
    const fs::path old = home.file("old");
    fs::create_directories(old);
    fs::permissions(old, fs::perms::all);
    for (const char* name : {"tallyfern.db", "tallyfern.db-wal", "tallyfern.db-shm"}) {
        std::ofstream(old / name).flush();
        fs::permissions(old / name, fs::perms::all);
    }
    std::ofstream(old / "notes.txt").flush();
    fs::permissions(old / "notes.txt", fs::perms::all);
    // Only the main file stays behind with wide permissions; the two side files checked below must
    // be created anew.
    fs::remove(old / "tallyfern.db-wal");
    fs::remove(old / "tallyfern.db-shm");

    for (const fs::path& dir : {fresh, old}) {
        SCOPED_TRACE(dir.string());
        auto state = open_app_database(dir);
        ASSERT_TRUE(state.ok()) << state.error();
        auto wrote = state.value()->with_db([](Db& db) {
            return db.exec("CREATE TABLE IF NOT EXISTS t(x); INSERT INTO t VALUES (1)");
        });
        ASSERT_TRUE(wrote.ok()) << wrote.error();
        EXPECT_EQ(mode_of(dir), 0700u);
        // The state is still alive here, which matters because SQLite normally deletes the -wal
        // and -shm files when the last connection closes.
        for (const char* name : {"tallyfern.db", "tallyfern.db-wal", "tallyfern.db-shm"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(mode_of(dir / name), 0600u);
        }
    }
    // Only the database's own files are touched.
    EXPECT_EQ(mode_of(old / "notes.txt"), 0777u);
}

TEST(OpenAppDatabase, ADirectoryInPlaceOfTheFileFailsWithTheSqlError) {
    TempDir home;
    fs::create_directories(fs::path(home.path()) / "tallyfern.db");
    auto state = open_app_database(home.path());
    ASSERT_FALSE(state.ok());
    // rfind at position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(state.error().rfind("SQL error: ", 0), 0u) << state.error();
}

}  // namespace
