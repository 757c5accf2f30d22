#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "support/running_server.h"
#include "support/test_backend.h"

namespace {

using namespace sync_test;
using nlohmann::json;

constexpr std::int64_t kNow = 1'700'000'000'000;

json changes_of(int from, int count) {
    json changes = json::array();
    for (int i = from; i < from + count; ++i) changes.push_back(change(stamp(kNow, i, "outage")));
    return changes;
}

// The app's retry: the same push again a little later, until it is acknowledged.
HttpReply push_until_acknowledged(RunningServer& server, const std::string& token,
                                  const json& changes) {
    HttpReply reply;
    for (int attempt = 0; attempt < 20; ++attempt) {
        reply = server.sync(token, std::nullopt, changes);
        if (reply.status == 200) break;
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.reason(), "storage_unavailable");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return reply;
}

TEST(ServerOutage, ALostDatabaseIsAnswered503AndTheServerRecoversWithoutLosingAnything) {
    if (!testing_postgres()) GTEST_SKIP() << "a database server to lose: PostgreSQL only";
    RunningServer server;
    std::string token = server.token();
    ASSERT_EQ(server.sync(token, std::nullopt, changes_of(0, 5)).status, 200);

    TestPostgres::instance().stop();
    HttpReply during = server.sync(token, std::nullopt, changes_of(5, 5));
    EXPECT_EQ(during.status, 503);
    EXPECT_EQ(during.reason(), "storage_unavailable");
    TestPostgres::instance().start();

    // Pooled connections from before the outage are dropped as they fail; new ones follow.
    EXPECT_EQ(push_until_acknowledged(server, token, changes_of(5, 5)).status, 200);
    EXPECT_EQ(push_until_acknowledged(server, token, changes_of(0, 10)).status, 200);
    std::vector<std::string> stored = server.stored_stamps(token);
    EXPECT_EQ(stored.size(), 10u);
    EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()).size(), 10u);
}

}  // namespace
