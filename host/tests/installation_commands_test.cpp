#include "installation_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string installation_of(const fs::path& database) {
    CommandTable table;
    register_installation_commands(table, database);
    auto reply = table.call("installation_id", json::object());
    EXPECT_TRUE(reply.ok()) << reply.error();
    return reply.ok() ? reply.value().get<std::string>() : "";
}

TEST(InstallationId, NamesTheMachineAndTheDatabaseFolder) {
    TempDir home;
    const fs::path first = fs::path(home.path()) / "first";
    const fs::path copy = fs::path(home.path()) / "copy";
    fs::create_directories(first);
    fs::create_directories(copy);
    std::ofstream(first / "tallyfern.db").flush();
    fs::copy_file(first / "tallyfern.db", copy / "tallyfern.db");

    const std::string original = installation_of(first / "tallyfern.db");
    EXPECT_NE(original.find(fs::canonical(first).string()), std::string::npos) << original;
    // A copied database is told apart from the one it was copied from.
    EXPECT_NE(installation_of(copy / "tallyfern.db"), original);
    // The same folder, however it is named, is the same installation.
    EXPECT_EQ(installation_of(first / ".." / "first" / "tallyfern.db"), original);
    fs::create_directory_symlink(first, fs::path(home.path()) / "link");
    EXPECT_EQ(installation_of(fs::path(home.path()) / "link" / "tallyfern.db"), original);
    // Before the database exists too (the bridge is given a path it then creates).
    fs::remove(first / "tallyfern.db");
    EXPECT_EQ(installation_of(first / "tallyfern.db"), original);
}

}  // namespace
