// The bridge's token commands when no Secret Service can be reached: clear errors, no crash.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "temp_dir.h"

using namespace tallyfern::tests;

namespace {

using nlohmann::json;

TEST(BridgeWithoutKeyring, TokenCommandsFailWithTheKeyringMessages) {
    TempDir dir;
    // A session bus that is not there: the real keyring is never touched by this test.
    ChildProcess bridge({"/usr/bin/env", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.file("no-bus"),
                         TALLYFERN_BRIDGE_PATH, dir.file("bridge.db")});
    const struct {
        const char* cmd;
        json args;
    } calls[] = {
        {"get_token", json::object()},
        {"set_token", {{"token", "s3cret-token"}}},
        {"clear_token", json::object()},
    };
    int id = 0;
    for (const auto& call : calls) {
        SCOPED_TRACE(call.cmd);
        bridge.write_input(json{{"id", ++id}, {"cmd", call.cmd}, {"args", call.args}}.dump() +
                           "\n");
        const auto line = bridge.read_line();
        ASSERT_TRUE(line.has_value()) << "the bridge stopped";
        EXPECT_EQ(json::parse(*line), (json{{"id", id}, {"err", "Could not open the keyring"}}));
    }
    // The database side goes on working.
    bridge.write_input(
        R"({"id": "db", "cmd": "db_first", "args": {"sql": "SELECT 1 AS one", "params": []}})"
        "\n");
    const auto line = bridge.read_line();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(json::parse(*line), (json{{"id", "db"}, {"ok", {{"one", 1}}}}));

    EXPECT_EQ(bridge.wait(), 0);
    // Neither the platform's detail nor the token is written anywhere.
    EXPECT_EQ(bridge.read_all_errors(), "");
}

}  // namespace
