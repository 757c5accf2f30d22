/*
 * Sends requests to a running server and checks who may sync and what gets logged. Tokens are
 * issued through the server helper, revoked through a storage object, and then used in requests to
 * see the 401 answer. The stored stamps are read back afterwards to show that refused pushes left
 * nothing behind. The log test captures stderr around the server's whole life and searches it for
 * pieces of the token.
 */
#include <gtest/gtest.h>

#include "open_storage.h"
#include "support/running_server.h"
#include "tokens.h"

namespace {

using namespace sync_test;
using nlohmann::json;

std::string one_change() {
    return sync_body(std::nullopt, json::array({change(stamp(1700000000000, 0))}));
}

TEST(ServerAuth, RefusedTokensGetUnauthorizedAndNothingIsStored) {
    RunningServer server;
    std::string good = server.token("me");
    std::string revoked = server.token("me");
    server.storage().revoke_token(*tallyfern::sync::token_selector(revoked));
    std::string wrong_secret = good;
    // Picks a last character that surely differs: an 'a' becomes 'b' and anything else becomes
    // 'a'.
    wrong_secret.back() = wrong_secret.back() == 'a' ? 'b' : 'a';

    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"no header", std::nullopt},
        {"empty", ""},
        {"scheme only", "Bearer"},
        {"other scheme", "Basic " + good},
        {"token without scheme", good},
        {"not a token", "Bearer hunter2"},
        {"unknown token", "Bearer " + tallyfern::sync::issue_token().text},
        {"wrong secret", "Bearer " + wrong_secret},
        {"revoked", "Bearer " + revoked},
    };
    for (const auto& [what, authorization] : cases) {
        Headers headers = {{"content-type", "application/json"}};
        // A missing value sends no header at all, while an empty string sends the header with
        // nothing in it.
        if (authorization) headers.emplace_back("Authorization", *authorization);
        HttpReply reply =
            HttpConnection(server.port()).send("POST", "/sync", headers, one_change());
        EXPECT_EQ(reply.status, 401) << what;
        EXPECT_EQ(reply.reason(), "unauthorized") << what;
    }
    EXPECT_TRUE(server.stored_stamps(good).empty());
    // The same body is accepted with the good token, so the refusals above came from the token and
    // not from the change.
    EXPECT_EQ(HttpConnection(server.port()).sync(good, one_change()).status, 200);
}

TEST(ServerAuth, RevocationAppliesToTheNextRequestOnAnOpenConnection) {
    RunningServer server;
    std::string token = server.token("me");
    HttpConnection connection(server.port());
    EXPECT_EQ(connection.sync(token, sync_body(std::nullopt, json::array())).status, 200);
    server.storage().revoke_token(*tallyfern::sync::token_selector(token));
    HttpReply reply = connection.sync(token, sync_body(std::nullopt, json::array()));
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.reason(), "unauthorized");
}

// As `tallyfern-sync token revoke` does on another machine, between two requests of one
// connection.
TEST(ServerAuth, RevocationByAnotherProcessAppliesToTheNextRequest) {
    RunningServer server;
    std::string keeper = server.token("me");  // to read the account with afterwards
    // These stamps are later than the one pushed before the revocation, so a change stored by
    // mistake would show up in the final comparison.
    const std::pair<const char*, json> requests[] = {
        {"a push", json::array({change(stamp(1700000000100, 0))})},
        {"a pull", json::array()},
        {"a push of page content",
         json::array({change(stamp(1700000000200, 0), "text", "page", "p1", "content")})},
    };
    for (const auto& [what, changes] : requests) {
        // Each round revokes its token, so the next needs a new one. The first push repeats the
        // same stamp every round and is stored once.
        std::string token = server.token("me");
        HttpConnection connection(server.port());
        std::string before =
            sync_body(std::nullopt, json::array({change(stamp(1700000000000, 0))}));
        ASSERT_EQ(connection.sync(token, before).status, 200) << what;
        // A second storage object over the same database does the revoking, so the call does not
        // pass through the server's own object.
        tallyfern::sync::open_storage(server.db())
            ->revoke_token(*tallyfern::sync::token_selector(token));
        HttpReply reply = connection.sync(token, sync_body(std::nullopt, changes));
        EXPECT_EQ(reply.status, 401) << what;
        EXPECT_EQ(reply.reason(), "unauthorized") << what;
        EXPECT_EQ(HttpConnection(server.port()).sync(token, before).status, 401) << what;
    }
    EXPECT_EQ(server.stored_stamps(keeper), std::vector<std::string>{stamp(1700000000000, 0)});
}

}  // namespace

namespace {

TEST(ServerLog, RequestLinesNeverCarryTokensOrQueries) {
    tallyfern::sync::ServerOptions options = loopback_options();
    options.limits.log_requests = true;
    std::string token;
    ::testing::internal::CaptureStderr();
    {
        RunningServer server(options);
        token = server.token();
        HttpConnection(server.port())
            .send("POST", "/sync?token=" + token,
                  {{"content-type", "application/json"}, {"Authorization", "Bearer " + token}},
                  sync_body(std::nullopt, json::array()));
        HttpConnection(server.port()).sync(token + "x", sync_body(std::nullopt, json::array()));
    }  // stopping joins every thread, so every line is written by now
    std::string log = ::testing::internal::GetCapturedStderr();
    // The space right after /sync shows that the query was cut off.
    EXPECT_NE(log.find(" POST /sync 200 "), std::string::npos) << log;
    EXPECT_NE(log.find(" POST /sync 401 "), std::string::npos) << log;
    // Searching for the first 16 characters also catches a token logged only in part.
    EXPECT_EQ(log.find(token.substr(0, 16)), std::string::npos) << log;
    EXPECT_EQ(log.find("token"), std::string::npos) << log;
}

}  // namespace
