// Drives the real bridge executable through its standard input and output.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "child_process.h"
#include "db.h"
#include "temp_dir.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

// Each test gets a folder of its own, so the databases made here are not shared between tests. The
// helpers work in lockstep, one line out and one line back, except where a test writes to the pipe
// itself.
class BridgeProcessTest : public testing::Test {
  protected:
    // The executable's path goes in front as argv[0], so args holds only what the bridge sees as
    // its own arguments. ChildProcess can be neither copied nor moved, so it has to be returned as
    // an unnamed temporary, which is built directly in the caller's variable.
    ChildProcess start(const std::vector<std::string>& args) {
        std::vector<std::string> argv{TALLYFERN_BRIDGE_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return ChildProcess(argv);
    }

    std::string db_path() const { return dir.file("bridge.db"); }

    // Blocks until a whole line has arrived. If the output ends first, the test is marked as
    // failed and a JSON null is returned, so that the caller's comparison still runs. A line that
    // is not JSON makes the parser throw, which also fails the test.
    static json next_reply(ChildProcess& bridge) {
        auto line = bridge.read_line();
        if (!line) {
            ADD_FAILURE() << "bridge closed its output early";
            return nullptr;
        }
        return json::parse(*line);
    }

    // dump() escapes newlines inside strings, so the one added here is the only line break in the
    // message.
    static json request(ChildProcess& bridge, const json& message) {
        bridge.write_input(message.dump() + "\n");
        return next_reply(bridge);
    }

    TempDir dir;
};

TEST_F(BridgeProcessTest, RepliesToEachLineWithTheSameId) {
    ChildProcess bridge = start({db_path()});
    // The ids cover number, text, object, null, fraction and array. The third one is the object
    // {"k":[1,"x"]}, because a braced list of pairs that start with text becomes an object.
    const json ids[] = {7, "abc", {{"k", {1, "x"}}}, nullptr, 1.5, json::array({1, 2})};
    for (const auto& id : ids) {
        SCOPED_TRACE(id.dump());
        const json reply =
            request(bridge, {{"id", id},
                             {"cmd", "db_first"},
                             {"args", {{"sql", "SELECT ? AS echoed"}, {"params", {"hi"}}}}});
        EXPECT_EQ(reply, (json{{"id", id}, {"ok", {{"echoed", "hi"}}}}));
    }
    // wait() closes the bridge's input first, and that end of input is what lets it finish with
    // status 0.
    EXPECT_EQ(bridge.wait(), 0);
}

TEST_F(BridgeProcessTest, BadLinesGetErrorsAndLoseNothing) {
    ChildProcess bridge = start({db_path()});
    // The table must exist for the refused insert and the row count further down, hence ASSERT.
    ASSERT_EQ(
        request(bridge, {{"id", 1}, {"cmd", "db_exec"}, {"args", {{"sql", "CREATE TABLE t(x)"}}}}),
        (json{{"id", 1}, {"ok", nullptr}}));

    // The expected id is null where none can be read: broken JSON, a value that is not an object,
    // an absent id, or an id that is itself nested too deeply. In the row with id 8 the deep
    // nesting comes after the id, so the id is kept.
    const struct {
        std::string line;
        json id;
    } bad[] = {
        {"garbage", nullptr},
        {"[]", nullptr},
        {R"({"cmd": "db_begin"})", nullptr},
        {R"({"id": 3, "cmd": 7})", 3},
        {R"({"id": 4, "cmd": "db_begin", "args": "x"})", 4},
        {R"({"id": 7})", 7},
        // Nesting is bounded where the line is read: no crash, and the id still comes back.
        {R"({"id": 8, "cmd": "x", "args": {"v": )" + std::string(70000, '[') +
             std::string(70000, ']') + "}}",
         8},
        {R"({"id":)" + std::string(70000, '[') + std::string(70000, ']') + R"(,"cmd":"x"})",
         nullptr},
    };
    for (const auto& c : bad) {
        // Two of the lines hold 140,000 brackets each, so the trace shows just the first 60
        // characters.
        SCOPED_TRACE(c.line.substr(0, 60));
        bridge.write_input(c.line + "\n");
        const json reply = next_reply(bridge);
        EXPECT_EQ(reply["id"], c.id);
        // The wording is left open here. The reply only has to carry some text under "err" and no
        // "ok" beside it.
        EXPECT_TRUE(reply["err"].is_string() && !reply["err"].get<std::string>().empty()) << reply;
        EXPECT_FALSE(reply.contains("ok"));
    }
    // A lone surrogate in a string is answered under its id, stored as U+FFFD.
    bridge.write_input(
        R"({"id": 9, "cmd": "db_first", "args": {"sql": "SELECT ? AS s", "params": ["a\ud800"]}})"
        "\n");
    EXPECT_EQ(next_reply(bridge), (json{{"id", 9}, {"ok", {{"s", "a\xEF\xBF\xBD"}}}}));
    EXPECT_EQ(request(bridge, {{"id", "u"}, {"cmd", "nope"}}),
              (json{{"id", "u"}, {"err", "unknown command: nope"}}));
    // The braces around 1 make params [[1]], an array inside the array, which cannot be bound. The
    // count of 0 below shows that this insert stored nothing.
    EXPECT_EQ(request(bridge, {{"id", 5},
                               {"cmd", "db_run"},
                               {"args", {{"sql", "INSERT INTO t VALUES (?)"}, {"params", {{1}}}}}}),
              (json{{"id", 5},
                    {"err",
                     "unsupported parameter type: only null, number, string and boolean are "
                     "allowed"}}));

    // "args" may be left out; a last line without a newline is still answered.
    bridge.write_input(
        R"({"id": 6, "cmd": "db_all", "args": {"sql": "SELECT count(*) AS n FROM t", "params": []}})");
    // With no newline sent, closing the pipe is the only sign that the line is complete, so it has
    // to come before the reply is awaited.
    bridge.close_input();
    EXPECT_EQ(next_reply(bridge), (json{{"id", 6}, {"ok", {{{"n", 0}}}}}));
    // Anything left here would be a reply that no line had asked for.
    EXPECT_EQ(bridge.read_rest_of_output(), "");
    EXPECT_EQ(bridge.wait(), 0);
}

TEST_F(BridgeProcessTest, ManyLinesPipedAtOnceAreAllAnsweredBeforeExit) {
    constexpr int kLines = 500;
    {
        // The inner block makes sure the bridge has ended before the test opens the same database
        // file itself.
        ChildProcess bridge = start({db_path()});
        ASSERT_EQ(request(bridge, {{"id", "setup"},
                                   {"cmd", "db_exec"},
                                   {"args", {{"sql", "CREATE TABLE t(x)"}}}}),
                  (json{{"id", "setup"}, {"ok", nullptr}}));
        // Written from another thread: the replies must be read while the input is still going.
        std::thread writer([&bridge] {
            std::string lines;
            for (int i = 0; i < kLines; ++i) {
                lines += json{{"id", i},
                              {"cmd", "db_run"},
                              {"args", {{"sql", "INSERT INTO t VALUES (?)"}, {"params", {i}}}}}
                             .dump() +
                         "\n";
            }
            bridge.write_input(lines);
            // Closing the input makes the bridge finish and close its output, which in turn ends
            // the read loop below.
            bridge.close_input();
        });
        // Keyed by id, so the test does not depend on the order of the replies. emplace keeps the
        // first reply for an id, so a repeated id cannot make up for a missing one in the size
        // check.
        std::map<int, json> replies;
        while (auto line = bridge.read_line()) {
            const json reply = json::parse(*line);
            replies.emplace(reply.at("id").get<int>(), reply);
        }
        // Joined before wait(), because wait() closes the input too and both threads would
        // otherwise touch the same descriptor.
        writer.join();
        EXPECT_EQ(bridge.wait(), 0);
        ASSERT_EQ(replies.size(), static_cast<std::size_t>(kLines));
        for (const auto& [id, reply] : replies) {
            EXPECT_EQ(reply, (json{{"id", id}, {"ok", {{"changes", 1}}}}));
        }
    }
    // Read back through a separate connection, so the count shows what reached the file and not
    // just what the replies claimed.
    auto db = Db::open(db_path());
    ASSERT_TRUE(db.ok()) << db.error();
    auto rows = db.value().all("SELECT count(DISTINCT x) AS n FROM t", {});
    ASSERT_TRUE(rows.ok()) << rows.error();
    // This literal must change together with kLines.
    EXPECT_EQ(json(rows.value()).dump(), R"([{"n":500}])");
}

TEST_F(BridgeProcessTest, UnopenableDatabaseExitsWithStatusOneAndTheMessage) {
    // The path of a folder is passed, which cannot be opened as a database file.
    ChildProcess bridge = start({dir.path().string()});
    EXPECT_EQ(bridge.read_rest_of_output(), "");
    EXPECT_EQ(bridge.read_all_errors(), "SQL error: unable to open database file\n");
    EXPECT_EQ(bridge.wait(), 1);
}

TEST_F(BridgeProcessTest, WrongArgumentCountPrintsUsageAndExitsWithStatusTwo) {
    // One argument is right, so none and two are tried. With the program path added, the child's
    // argc is 1 and 3.
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
        SCOPED_TRACE(args.size());
        ChildProcess bridge = start(args);
        EXPECT_EQ(bridge.read_all_errors(), "usage: tallyfern-host-bridge DBPATH\n");
        EXPECT_EQ(bridge.wait(), 2);
    }
}

}  // namespace
