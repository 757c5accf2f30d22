/*
 * Tests how command line runs are handed over and which files each may touch. A run begins with
 * its arguments, a folder and a callback; it is then taken, may read or write files through table
 * commands, and ends when an answer reaches the callback. CommandLineRuns holds the state that the
 * registered commands work on, so the fixture begins runs directly and does the rest through the
 * table. File access depends on the run's own arguments, with relative paths resolved against its
 * folder.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;
using tallyfern::app::CommandLineRuns;
using tallyfern::app::register_command_line_commands;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the callback received. The status starts at -1 so that a default value is not mistaken for
// success.
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

class CommandLineTest : public testing::Test {
  protected:
    CommandLineTest() { register_command_line_commands(table, runs); }

    // Begins one run from the temp folder and returns its id.
    std::int64_t begin(std::vector<std::string> args) {
        // The callback stores its result in the fixture, so a test can see whether and how often a
        // run was ended.
        runs.begin({std::move(args), dir.path(), [this](int status, auto& out, auto& err) {
                        finished.push_back({status, out, err});
                    }});
        // take() empties the list of waiting runs, and the newest is at the back. The run returned
        // here has thus already been handed over, and the file commands still accept its id.
        return runs.take().back().at("id").get<std::int64_t>();
    }
    CommandResult write(std::int64_t id, const std::string& path, const std::string& base64) {
        return table.call("command_line_write", {{"id", id}, {"path", path}, {"base64", base64}});
    }
    CommandResult read(std::int64_t id, const std::string& path) {
        return table.call("command_line_read", {{"id", id}, {"path", path}});
    }
    std::string contents(const std::string& name) {
        // Binary mode and stream iterators keep every byte, including zeros and white space.
        std::ifstream in(dir.path() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempDir dir;
    CommandLineRuns runs;
    CommandTable table;
    std::vector<Finished> finished;
};

TEST_F(CommandLineTest, TakeHandsEachRunOverOnceAndAnswerEndsIt) {
    runs.begin({{"add", "buy milk"}, dir.path(), [this](int status, auto& out, auto& err) {
                    finished.push_back({status, out, err});
                }});
    const json waiting = table.call("command_line_take", json::object()).value();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].at("args"), json({"add", "buy milk"}));
    // The second take is empty, yet the run can still be answered: taking it removes it from the
    // waiting list only.
    EXPECT_EQ(table.call("command_line_take", json::object()).value(), json::array());

    const json answer = {
        {"id", waiting[0].at("id")}, {"exitCode", 0}, {"stdout", "Added\n"}, {"stderr", ""}};
    EXPECT_TRUE(table.call("command_line_answer", answer).ok());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].status, 0);
    EXPECT_EQ(finished[0].out, "Added\n");
    // Answered once: a second answer finds no run.
    EXPECT_EQ(table.call("command_line_answer", answer).error(), "No command line run has this id");
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(CommandLineTest, WritesTheNamedFileFromTheCallersFolder) {
    const auto id = begin({"backup", "copy.gz"});
    ASSERT_TRUE(write(id, "copy.gz", "AAEC/w==").ok());  // 00 01 02 ff
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once.
    EXPECT_EQ(contents("copy.gz"), std::string("\x00\x01\x02\xff", 4));
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(fs::exists(dir.path() / "copy.gz.part"));
    // The same file by another spelling is still the file the run named.
    EXPECT_TRUE(write(id, "./sub/../copy.gz", "").ok());
}

// The direction counts as well as the name: a file named for restore can be read but not
// overwritten.
TEST_F(CommandLineTest, ReadsOnlyWhatARestoreNamed) {
    std::ofstream(dir.path() / "backup.gz") << "hello";
    const auto id = begin({"restore", "backup.gz"});
    // The five bytes of "hello" become eight base64 characters, the last one padding.
    EXPECT_EQ(read(id, "backup.gz").value(), "aGVsbG8=");
    EXPECT_EQ(write(id, "backup.gz", "").error(), "backup.gz was not named on the command line");
    EXPECT_EQ(contents("backup.gz"), "hello");
}

TEST_F(CommandLineTest, MarkdownExportWritesInsideItsFolderOnly) {
    const auto id = begin({"export", "--markdown", "out"});
    // Neither out nor out/Home exists yet, so the write has to create both folders.
    EXPECT_TRUE(write(id, "out/Home/Home.md", "IyBIb21l").ok());
    EXPECT_EQ(contents("out/Home/Home.md"), "# Home");
    // In turn: the folder itself, a path that climbs out with "..", a file beside the folder, an
    // absolute path, and a folder whose name merely starts with "out". The last one fails only if
    // whole path components are compared and not plain text prefixes.
    for (const char* outside :
         {"out", "out/../elsewhere.md", "outside.md", "/etc/passwd", "out2/a.md"}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(write(id, outside, "").error(),
                  std::string(outside) + " was not named on the command line");
    }
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere.md"));
}

// Each list mentions notes.md, but in a form that grants no access: a command that takes no file,
// one argument too many, an unsupported export option, and an unknown command. The name alone must
// not be enough.
TEST_F(CommandLineTest, RunsNotUnderstoodReachNoFile) {
    std::ofstream(dir.path() / "notes.md") << "mine";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"add", "notes.md"},
                                               {"backup", "notes.md", "extra"},
                                               {"export", "--pdf", "notes.md"},
                                               {"frob", "notes.md"}}) {
        const auto id = begin(args);
        EXPECT_FALSE(read(id, "notes.md").ok());
        EXPECT_FALSE(write(id, "notes.md", "").ok());
    }
    // The file has its first content after all four attempts, so the refused writes did not even
    // empty it.
    EXPECT_EQ(contents("notes.md"), "mine");
}

TEST_F(CommandLineTest, FailuresNameThePath) {
    fs::create_directory(dir.path() / "folder");
    // The folder is named by the run, so the write passes the name check and fails only at the
    // file itself.
    const auto id = begin({"backup", "folder"});
    EXPECT_EQ(write(id, "folder", "").error(),
              "Could not write " + (dir.path() / "folder").string() + ": it is a folder");
    const auto missing = begin({"restore", "missing.gz"});
    // rfind with position 0 tests for a prefix, which leaves the rest of the message open.
    EXPECT_EQ(read(missing, "missing.gz").error().rfind("Could not read ", 0), 0u);
    EXPECT_EQ(read(12345, "missing.gz").error(), "No command line run has this id");
}

}  // namespace
