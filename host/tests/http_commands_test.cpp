// http_fetch and http_fetch_cancel against a real HTTP server on 127.0.0.1.
#include "http_commands.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "loopback_http_server.h"
#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

constexpr std::size_t kSmallCap = std::size_t{1} << 20;

class HttpCommandsTest : public testing::Test {
  protected:
    HttpCommandsTest() {
        register_http_commands(table, running, {{"sync.example.app", "tail.example"}, kSmallCap});
    }

    CommandResult fetch(json args) {
        json defaults{{"id", "r1"}, {"method", "GET"}, {"timeoutMs", 20000}};
        defaults.update(args);
        return table.call("http_fetch", defaults);
    }

    // Runs a fetch on its own thread, as a worker would, once the server holds its request.
    std::future<CommandResult> fetch_in_background(json args) {
        return std::async(std::launch::async, [this, args] { return fetch(args); });
    }

    void cancel(const std::string& id) {
        ASSERT_EQ(table.call("http_fetch_cancel", {{"id", id}}).value(), json(nullptr));
    }

    RunningRequests running;
    CommandTable table;
    CannedReply reply;
    LoopbackHttpServer server{[this](const ReceivedRequest&) { return reply; }};
};

TEST_F(HttpCommandsTest, AnswersWithStatusOkAndBody) {
    const struct {
        int status;
        bool ok;
    } cases[] = {{200, true}, {204, true}, {299, true}, {304, false}, {404, false}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        reply = {c.status, {}, c.status == 204 || c.status == 304 ? "" : "body é"};
        auto result = fetch({{"url", server.url("/sync")}});
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), (json{{"status", c.status}, {"ok", c.ok}, {"body", reply.body}}));
    }
}

TEST_F(HttpCommandsTest, SendsMethodHeadersAndBodyAsGiven) {
    reply = {200, {}, R"({"changes":[],"cursor":3})"};
    const std::string body = R"({"cursor":null,"changes":[]})";
    auto result = fetch({{"url", server.url("/base/sync?x=1")},
                         {"method", "post"},
                         {"headers",
                          {{"content-type", "application/json"},
                           {"Authorization", "Bearer s3cret"},
                           {"X-Empty", ""}}},
                         {"body", body}});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value()["body"], reply.body);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& got = requests[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/base/sync?x=1");
    EXPECT_EQ(got.body, body);
    EXPECT_EQ(got.headers.at("content-type"), "application/json");
    EXPECT_EQ(got.headers.at("authorization"), "Bearer s3cret");
    EXPECT_EQ(got.headers.at("x-empty"), "");
    EXPECT_EQ(got.headers.at("host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_FALSE(got.headers.contains("expect"));
}

TEST_F(HttpCommandsTest, AddsNoContentTypeOfItsOwn) {
    ASSERT_TRUE(fetch({{"url", server.url("/")}, {"method", "PUT"}, {"body", "x=1"}}).ok());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].body, "x=1");
    EXPECT_FALSE(requests[0].headers.contains("content-type"));
}

TEST_F(HttpCommandsTest, HandsRedirectsBackUnfollowed) {
    // Both targets are on this machine, so a followed redirect would show and stay local.
    for (const std::string& location :
         {server.url("/elsewhere"), "http://[::1]:" + std::to_string(server.port()) + "/"}) {
        SCOPED_TRACE(location);
        const auto before = server.requests().size();
        reply = {302, {{"Location", location}}, "moved"};
        auto result = fetch({{"url", server.url("/sync")}});
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), (json{{"status", 302}, {"ok", false}, {"body", "moved"}}));
        EXPECT_EQ(server.requests().size(), before + 1);
    }
}

TEST_F(HttpCommandsTest, RefusesResponsesOverTheCap) {
    const struct {
        const char* name;
        bool send_length;
    } cases[] = {{"announced length", true}, {"read until close", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply = {200, {}, std::string(kSmallCap + 1, 'x'), c.send_length};
        EXPECT_EQ(error_text(fetch({{"url", server.url("/big")}})),
                  "The response is larger than 1 MiB");
    }
    reply = {200, {}, std::string(kSmallCap, 'x')};
    auto exactly_the_cap = fetch({{"url", server.url("/big")}});
    ASSERT_TRUE(exactly_the_cap.ok()) << exactly_the_cap.error();
    EXPECT_EQ(exactly_the_cap.value()["body"].get_ref<const std::string&>().size(), kSmallCap);
}

TEST_F(HttpCommandsTest, GivesUpAtTheTimeLimit) {
    reply.hold = true;
    EXPECT_EQ(error_text(fetch({{"url", server.url("/slow")}, {"timeoutMs", 200}})),
              "The request timed out after 200 ms");
}

TEST_F(HttpCommandsTest, ReportsConnectionFailures) {
    const auto result =
        fetch({{"url", "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/sync"}});
    EXPECT_TRUE(error_text(result).starts_with("Request failed: ")) << error_text(result);
}

TEST_F(HttpCommandsTest, CancelStopsTheRunningRequest) {
    reply.hold = true;
    auto pending = fetch_in_background({{"id", "slow"}, {"url", server.url("/slow")}});
    ASSERT_TRUE(server.wait_for_requests(1));
    cancel("other");  // another id leaves it running
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    cancel("slow");
    EXPECT_EQ(error_text(pending.get()), "Request cancelled");

    // The id is free again once its request has ended.
    reply.hold = false;
    EXPECT_TRUE(fetch({{"id", "slow"}, {"url", server.url("/again")}}).ok());
}

TEST_F(HttpCommandsTest, CancelThatOvertakesItsRequestStillCancelsIt) {
    cancel("early");
    EXPECT_EQ(error_text(fetch({{"id", "early"}, {"url", server.url("/")}})), "Request cancelled");
    EXPECT_TRUE(server.requests().empty());
    // The early cancel is used up by the request it was meant for.
    EXPECT_TRUE(fetch({{"id", "early"}, {"url", server.url("/")}}).ok());
}

TEST_F(HttpCommandsTest, RefusesASecondRequestWithARunningId) {
    reply.hold = true;
    auto pending = fetch_in_background({{"id", "twice"}, {"url", server.url("/slow")}});
    ASSERT_TRUE(server.wait_for_requests(1));
    EXPECT_EQ(error_text(fetch({{"id", "twice"}, {"url", server.url("/slow")}})),
              "A request with id twice is already running");
    cancel("twice");
    EXPECT_EQ(error_text(pending.get()), "Request cancelled");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpCommandsTest, RefusesBadRequestsBeforeConnecting) {
    const std::string port = std::to_string(server.port());
    const struct {
        json args;
        std::string error;
    } cases[] = {
        // Servers off the list, each one reachable on this machine if the check let it through.
        {{{"url", "https://127.0.0.1:" + port + "/"}},
         "This server is not allowed: https://127.0.0.1:" + port},
        {{{"url", "https://localhost:" + port + "/"}},
         "This server is not allowed: https://localhost:" + port},
        {{{"url", "http://[::1]:" + port + "/"}},
         "This server is not allowed: http://[::1]:" + port},
        {{{"url", "http://localhost.:" + port + "/"}},
         "This server is not allowed: http://localhost.:" + port},
        {{{"url", "http://me:pw@127.0.0.1:" + port + "/"}},
         "URLs with a user name or password are not allowed"},
        {{{"url", "127.0.0.1:" + port}}, "This URL is not valid"},
        // Requests that could not be sent as given.
        {{{"url", server.url("/")}, {"method", "GET /x HTTP/1.1\r\nHost: a"}},
         "Invalid HTTP method: GET /x HTTP/1.1\r\nHost: a"},
        {{{"url", server.url("/")}, {"method", ""}}, "Invalid HTTP method: "},
        {{{"url", server.url("/")}, {"headers", {{"X-A", "1\r\nX-Injected: 1"}}}},
         "Invalid value for header X-A"},
        {{{"url", server.url("/")}, {"headers", {{"Bad Name", "1"}}}},
         "Invalid header name: Bad Name"},
        {{{"url", server.url("/")}, {"headers", {{"X-A", 1}}}}, "Invalid value for header X-A"},
        {{{"url", server.url("/")}, {"headers", json::array()}},
         "\"headers\" must be an object of text values"},
        {{{"url", server.url("/")}, {"body", 5}, {"method", "POST"}}, "\"body\" must be text"},
        {{{"url", server.url("/")}, {"body", "x"}}, "A GET request cannot have a body"},
        {{{"url", server.url("/")}, {"body", "x"}, {"method", "head"}},
         "A HEAD request cannot have a body"},
        {{{"url", server.url("/")}, {"timeoutMs", 0}},
         "\"timeoutMs\" must be a whole number of milliseconds above 0"},
        {{{"url", server.url("/")}, {"timeoutMs", -5}},
         "\"timeoutMs\" must be a whole number of milliseconds above 0"},
        {{{"url", server.url("/")}, {"timeoutMs", 1.5}},
         "\"timeoutMs\" must be a whole number of milliseconds above 0"},
        {{{"url", server.url("/")}, {"timeoutMs", "100"}},
         "\"timeoutMs\" must be a whole number of milliseconds above 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(error_text(fetch(c.args)), c.error);
    }
    EXPECT_EQ(error_text(table.call("http_fetch", {{"id", "x"}, {"method", "GET"}})),
              "invalid arguments for http_fetch: missing \"url\"");
    EXPECT_TRUE(server.requests().empty());
}

TEST(RunningRequests, CancelAllReachesEveryRunningRequest) {
    RunningRequests running;
    const auto first = running.start("a");
    const auto second = running.start("b");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(running.start("a"), nullptr);
    running.cancel_all();
    EXPECT_TRUE(first->cancelled().load());
    EXPECT_TRUE(second->cancelled().load());
    // Only the running ones: a later request starts clean.
    EXPECT_FALSE(running.start("c")->cancelled().load());
}

TEST(RunningRequests, RemembersOnlyTheLatestEarlyCancels) {
    RunningRequests running;
    for (int i = 0; i < 100; ++i) running.cancel("id" + std::to_string(i));
    EXPECT_FALSE(running.start("id0")->cancelled().load());
    EXPECT_TRUE(running.start("id99")->cancelled().load());
}

}  // namespace
