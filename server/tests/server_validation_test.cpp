#include <gtest/gtest.h>

#include "support/running_server.h"

namespace {

using namespace sync_test;
using nlohmann::json;

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr std::int64_t kDay = 86'400'000;

tallyfern::sync::ServerOptions small_limits() {
    tallyfern::sync::ServerOptions options = loopback_options();
    options.limits.max_body_bytes = 64 * 1024;
    options.rules.max_change_bytes = 8 * 1024;
    return options;
}

struct ServerValidation : ::testing::Test {
    RunningServer server{small_limits(), [] { return kNow; }};
    std::string token = server.token("me");
};

TEST_F(ServerValidation, ABadChangeRefusesTheRequestAndStoresNoneOfIt) {
    json good = change(stamp(kNow, 0));
    json no_value = change(stamp(kNow, 1));
    no_value.erase("value");
    json numeric_id = change(stamp(kNow, 1));
    numeric_id["id"] = 7;
    struct Bad {
        const char* what;
        json item;
        const char* reason;
    };
    const Bad bad[] = {
        {"malformed stamp", change("1700000000000-01-node"), "invalid_change"},
        {"no value", no_value, "invalid_change"},
        {"id not text", numeric_id, "invalid_change"},
        {"stamp beyond the clock margin", change(stamp(kNow + kDay + 1, 0)), "clock_ahead"},
        {"change over its limit", change(stamp(kNow, 1), std::string(8 * 1024, 'x')),
         "invalid_change"},
    };
    for (const auto& [what, item, reason] : bad) {
        HttpReply reply = server.sync(token, std::nullopt, json::array({good, item}));
        EXPECT_EQ(reply.status, 400) << what;
        EXPECT_EQ(reply.reason(), reason) << what;
    }
    EXPECT_TRUE(server.stored_stamps(token).empty());
}

TEST_F(ServerValidation, StampsUpToTheMarginAreAccepted) {
    HttpReply reply = server.sync(
        token, std::nullopt, json::array({change(stamp(kNow + kDay, 0)), change(stamp(0, 0))}));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(server.stored_stamps(token).size(), 2u);
}

TEST_F(ServerValidation, BodiesOverTheLimitGet413AndNothingIsStored) {
    json changes = json::array();
    for (int i = 0; i < 40; ++i) changes.push_back(change(stamp(kNow, i), std::string(2000, 'x')));
    std::string body = sync_body(std::nullopt, changes);
    ASSERT_GT(body.size(), 64u * 1024);

    HttpReply declared = HttpConnection(server.port()).sync(token, body);
    EXPECT_EQ(declared.status, 413);
    EXPECT_EQ(declared.reason(), "payload_too_large");

    // Without a declared length the limit applies as the chunks arrive.
    std::string chunked =
        "POST /sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
        "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += 4096) {
        std::string part = body.substr(at, 4096);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        chunked += size + part + "\r\n";
    }
    chunked += "0\r\n\r\n";
    HttpReply streamed = raw_exchange(server.port(), chunked);
    EXPECT_EQ(streamed.status, 413);
    EXPECT_EQ(streamed.reason(), "payload_too_large");

    EXPECT_TRUE(server.stored_stamps(token).empty());
}

TEST_F(ServerValidation, MalformedBodiesGetTheirReasonAndNothingIsStored) {
    const std::pair<std::string, std::string> cases[] = {
        {"{\"cursor\":null,\"changes\":[", "invalid_json"},
        {"cursor=null", "invalid_json"},
        {"[]", "invalid_request"},
        {R"({"cursor":null,"changes":null})", "invalid_request"},
        {R"({"cursor":-3,"changes":[]})", "invalid_cursor"},
        {R"({"cursor":"0","changes":[]})", "invalid_cursor"},
    };
    for (const auto& [body, reason] : cases) {
        HttpReply reply = HttpConnection(server.port()).sync(token, body);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_EQ(reply.reason(), reason) << body;
    }
    EXPECT_TRUE(server.stored_stamps(token).empty());
}

}  // namespace
