#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <thread>

#include "pg_db.h"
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

// Until `condition` holds, for at most a minute; false if it never did.
template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 3000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The push is caught inside its transaction: another session holds the account's row, so the
// push waits for it with its statements sent, and the database goes away right then.
TEST(ServerOutage, ADatabaseLostInTheMiddleOfAPushLosesNothingAndStoresNothingTwice) {
    if (!testing_postgres()) GTEST_SKIP() << "a database server to lose: PostgreSQL only";
    for (std::string mode : {"fast", "immediate"}) {
        SCOPED_TRACE("stopped " + mode);
        RunningServer server;
        std::string token = server.token();
        ASSERT_EQ(server.sync(token, std::nullopt, changes_of(0, 5)).status, 200);

        tallyfern::sync::PgConnection holder(server.db());
        holder.exec("BEGIN");
        holder.exec("SELECT 1 FROM accounts WHERE id = " +
                    std::to_string(server.account_of(token)) + " FOR UPDATE");
        HttpReply during;
        std::thread push([&] { during = server.sync(token, std::nullopt, changes_of(5, 5)); });
        tallyfern::sync::PgConnection watcher(server.db());
        watcher.prepare("waiting",
                        "SELECT count(*) FROM pg_stat_activity "
                        "WHERE wait_event_type = 'Lock' AND datname = current_database()");
        bool caught = eventually([&] { return watcher.run("waiting", {}).integer(0, 0) == 1; });
        TestPostgres::instance().stop(mode);
        push.join();
        ASSERT_TRUE(caught) << "the push never waited for the account's row";
        EXPECT_EQ(during.status, 503);
        EXPECT_EQ(during.reason(), "storage_unavailable");
        TestPostgres::instance().start();

        EXPECT_EQ(push_until_acknowledged(server, token, changes_of(5, 5)).status, 200);
        std::vector<std::string> stored = server.stored_stamps(token);
        std::vector<std::string> expected;
        for (const json& change : changes_of(0, 10)) expected.push_back(change["hlc"]);
        EXPECT_EQ(stored, expected);
    }
}

// A test run killed before it could stop its cluster: the guard stops it and removes its files.
TEST(ServerOutage, AKilledTestRunLeavesNoClusterRunning) {
    if (!testing_postgres()) GTEST_SKIP() << "the PostgreSQL test cluster";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        close(ends[0]);
        TestPostgres cluster;
        std::string dir = cluster.dir().string() + "\n";
        if (write(ends[1], dir.data(), dir.size()) != static_cast<ssize_t>(dir.size())) _exit(1);
        for (;;) pause();  // until killed
    }
    close(ends[1]);
    std::string dir;
    char c;
    while (read(ends[0], &c, 1) == 1 && c != '\n') dir.push_back(c);
    close(ends[0]);
    ASSERT_FALSE(dir.empty()) << "the child's cluster did not start";
    pid_t postmaster = 0;
    std::ifstream(dir + "/data/postmaster.pid") >> postmaster;
    ASSERT_GT(postmaster, 0);

    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(dir); }))
        << dir << " is still there";
    EXPECT_TRUE(eventually([&] { return kill(postmaster, 0) != 0; }))
        << "PostgreSQL " << postmaster << " still runs";
}

}  // namespace
