#include "app/export_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;
using tallyfern::app::ExportFolders;
using tallyfern::app::register_export_folder_commands;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ExportFoldersTest : public testing::Test {
  protected:
    ExportFoldersTest() {
        register_export_folder_commands(table, folders, [this](const std::string& title) {
            titles.push_back(title);
            return answer;
        });
    }
    // The folder id the page gets once `answer` was chosen.
    std::int64_t choose() {
        answer = dir.path() / "out";
        const json chosen = table.call("export_folder_choose", {{"title", "Export"}}).value();
        EXPECT_EQ(chosen.at("name"), (dir.path() / "out").string());
        return chosen.at("folder").get<std::int64_t>();
    }
    CommandResult write(std::int64_t folder, const std::string& path, const std::string& text) {
        return table.call("export_folder_write",
                          {{"folder", folder}, {"path", path}, {"text", text}});
    }
    std::string contents(const std::string& name) {
        std::ifstream in(dir.path() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Every file below the temp folder, relative to it.
    std::vector<std::string> files() {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (entry.is_regular_file())
                found.push_back(entry.path().lexically_relative(dir.path()));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    TempDir dir;
    ExportFolders folders;
    CommandTable table;
    std::optional<fs::path> answer;
    std::vector<std::string> titles;
};

TEST_F(ExportFoldersTest, ACancelledChoiceGivesNothingToWriteInto) {
    EXPECT_EQ(table.call("export_folder_choose", {{"title", "Export as Markdown"}}).value(),
              json(nullptr));
    EXPECT_EQ(titles, std::vector<std::string>{"Export as Markdown"});
    EXPECT_EQ(write(1, "Inbox.md", "x").error(), "No folder was chosen for this export");
    EXPECT_TRUE(files().empty());
}

TEST_F(ExportFoldersTest, WritesBelowTheChosenFolderWithTheFoldersOnTheWay) {
    const auto folder = choose();
    EXPECT_TRUE(write(folder, "Inbox.md", "# Inbox\n").ok());
    EXPECT_TRUE(write(folder, "Home/Pages/Plan.md", "# Plan\n").ok());
    // A second export over the first replaces its files.
    EXPECT_TRUE(write(folder, "Inbox.md", "# Inbox again\n").ok());
    EXPECT_EQ(contents("out/Inbox.md"), "# Inbox again\n");
    EXPECT_EQ(contents("out/Home/Pages/Plan.md"), "# Plan\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"out/Home/Pages/Plan.md", "out/Inbox.md"}));
}

TEST_F(ExportFoldersTest, RefusesNamesThatCouldLeaveTheFolder) {
    const auto folder = choose();
    fs::create_directories(dir.path() / "out" / "Taken.md");
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"", "the name is empty"},
        {"/tmp/x.md", "the name is absolute"},
        {"../x.md", "every part of the name must be a file or folder name"},
        {"Home/../../x.md", "every part of the name must be a file or folder name"},
        {"..", "every part of the name must be a file or folder name"},
        {"./x.md", "every part of the name must be a file or folder name"},
        {"Home//x.md", "every part of the name must be a file or folder name"},
        {"Home/", "every part of the name must be a file or folder name"},
        {std::string("x\0.md", 5), "the name holds a NUL character"},
    };
    for (const auto& refused : cases) {
        EXPECT_EQ(write(folder, refused.name, "x").error(),
                  "Refused to write \"" + refused.name + "\": " + refused.why)
            << refused.name;
    }
    EXPECT_EQ(write(folder, "Taken.md", "x").error().rfind("Could not write ", 0), 0u);
    EXPECT_EQ(write(folder + 1, "x.md", "x").error(), "No folder was chosen for this export");
    EXPECT_TRUE(files().empty());
}

}  // namespace
