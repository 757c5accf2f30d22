#include <gtest/gtest.h>

#include <set>

#include "support/running_server.h"

namespace {

using namespace sync_test;
using nlohmann::json;

constexpr std::int64_t kNow = 1'700'000'000'000;

json changes_of(std::string_view node, int from, int count, std::size_t value_size = 1) {
    json changes = json::array();
    for (int i = from; i < from + count; ++i) {
        changes.push_back(change(stamp(kNow, i, node), std::string(value_size, 'v'), "task",
                                 "t" + std::to_string(i)));
    }
    return changes;
}

std::vector<std::string> stamps_in(const HttpReply& reply) {
    std::vector<std::string> stamps;
    json answer = reply.json();
    for (const json& item : answer["changes"]) stamps.push_back(item["hlc"]);
    return stamps;
}

std::int64_t cursor_of(const HttpReply& reply) { return reply.json()["cursor"]; }

TEST(ServerExchange, DevicesOfOneAccountSeeEachOthersChangesOnce) {
    RunningServer server;
    std::string laptop = server.token("me");
    std::string phone = server.token("me");

    HttpReply first = server.sync(laptop, std::nullopt, changes_of("laptop", 0, 3));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(stamps_in(first).size(), 3u);  // its own pushes come back, covered by the cursor
    EXPECT_EQ(cursor_of(first), 3);

    HttpReply fresh = server.sync(phone, std::nullopt, json::array());
    EXPECT_EQ(stamps_in(fresh), stamps_in(first));
    EXPECT_EQ(cursor_of(fresh), 3);

    HttpReply reply = server.sync(phone, 3, changes_of("phone", 0, 1));
    EXPECT_EQ(stamps_in(reply), std::vector<std::string>{stamp(kNow, 0, "phone")});
    EXPECT_EQ(cursor_of(reply), 4);

    HttpReply caught_up = server.sync(laptop, 3, json::array());
    EXPECT_EQ(stamps_in(caught_up), std::vector<std::string>{stamp(kNow, 0, "phone")});
    HttpReply nothing_new = server.sync(laptop, 4, json::array());
    EXPECT_TRUE(stamps_in(nothing_new).empty());
    EXPECT_EQ(cursor_of(nothing_new), 4);
}

TEST(ServerExchange, ValuesAndFieldsComeBackAsSent) {
    RunningServer server;
    std::string token = server.token();
    json value = {{"v", 1},
                  {"blocks", json::array({{{"text", "quote \" tab\t \u00e9 \U0001F600"}}})}};
    json sent = json::array({change(stamp(kNow, 0), value, "page", "p-1", "content"),
                             change(stamp(kNow, 1), nullptr, "pagelink", "p|q", "deleted"),
                             change(stamp(kNow, 2), 12.5, "task", "t\n1", "order")});
    HttpReply reply = server.sync(token, std::nullopt, sent);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json()["changes"], sent);
}

TEST(ServerExchange, RepushedChangesAreStoredOnce) {
    RunningServer server;
    std::string token = server.token();
    json batch = changes_of("a", 0, 5);
    ASSERT_EQ(server.sync(token, std::nullopt, batch).status, 200);
    // A retry after a lost answer, then a full resync from the start.
    HttpReply retry = server.sync(token, 5, batch);
    EXPECT_TRUE(stamps_in(retry).empty());
    EXPECT_EQ(cursor_of(retry), 5);
    HttpReply resync = server.sync(token, std::nullopt, batch);
    EXPECT_EQ(stamps_in(resync).size(), 5u);
    EXPECT_EQ(cursor_of(resync), 5);
    // Duplicates inside one request too.
    json twice = changes_of("b", 0, 1);
    twice.push_back(twice[0]);
    EXPECT_EQ(server.sync(token, 5, twice).status, 200);
    EXPECT_EQ(server.stored_stamps(token).size(), 6u);
}

TEST(ServerExchange, AccountsNeverSeeEachOther) {
    RunningServer server;
    std::string mine = server.token("me");
    std::string theirs = server.token("you");
    server.sync(mine, std::nullopt, changes_of("a", 0, 2));
    HttpReply other = server.sync(theirs, std::nullopt, changes_of("a", 0, 1));
    EXPECT_EQ(stamps_in(other).size(), 1u);  // the same stamp is a separate change there
    EXPECT_EQ(cursor_of(other), 1);
    EXPECT_EQ(server.stored_stamps(mine).size(), 2u);
}

TEST(ServerExchange, CursorBeyondTheStreamSendsEverything) {
    RunningServer server;
    std::string token = server.token();
    server.sync(token, std::nullopt, changes_of("a", 0, 2));
    // As after restoring an older backup: the device's cursor is ahead of the stream.
    HttpReply reply = server.sync(token, 500, json::array());
    EXPECT_EQ(stamps_in(reply).size(), 2u);
    EXPECT_EQ(cursor_of(reply), 2);
}

TEST(ServerExchange, LargePullIsStreamedWhole) {
    RunningServer server;
    std::string token = server.token();
    for (int batch = 0; batch < 6; ++batch) {
        ASSERT_EQ(server.sync(token, std::nullopt, changes_of("a", batch * 500, 500, 300)).status,
                  200);
    }
    HttpReply reply = server.sync(token, std::nullopt, json::array());
    EXPECT_TRUE(reply.chunked);
    std::vector<std::string> stamps = stamps_in(reply);
    ASSERT_EQ(stamps.size(), 3000u);
    EXPECT_EQ(std::set<std::string>(stamps.begin(), stamps.end()).size(), 3000u);
    EXPECT_EQ(cursor_of(reply), 3000);

    // HTTP/1.0 has no chunks: the body ends with the connection.
    std::string request = "POST /sync HTTP/1.0\r\nAuthorization: Bearer " + token +
                          "\r\nContent-Type: application/json\r\nContent-Length: 30\r\n\r\n" +
                          R"({"cursor":2000,"changes":[]})" + "  ";
    HttpReply old = raw_exchange(server.port(), request, false);
    EXPECT_EQ(old.status, 200);
    EXPECT_FALSE(old.chunked);
    EXPECT_EQ(stamps_in(old).size(), 1000u);
}

TEST(ServerExchange, OneConnectionServesManyRequests) {
    RunningServer server;
    std::string token = server.token();
    HttpConnection connection(server.port());
    std::int64_t cursor = 0;
    for (int i = 0; i < 20; ++i) {
        HttpReply reply = connection.sync(token, sync_body(cursor, changes_of("a", i, 1)));
        ASSERT_EQ(reply.status, 200);
        // A refusal keeps the connection too, since its body was read.
        EXPECT_EQ(connection.sync(token, "not json").reason(), "invalid_json");
        cursor = cursor_of(reply);
    }
    EXPECT_EQ(cursor, 20);
}

TEST(ServerExchange, ExpectContinueGetsAnInterimAnswer) {
    RunningServer server;
    std::string token = server.token();
    std::string body = sync_body(std::nullopt, changes_of("a", 0, 1));
    std::string request = "POST /sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                          "\r\nContent-Type: application/json; charset=utf-8\r\n"
                          "Expect: 100-continue\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    HttpReply reply = raw_exchange(server.port(), request);
    EXPECT_TRUE(reply.continued);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(server.stored_stamps(token).size(), 1u);
}

}  // namespace
