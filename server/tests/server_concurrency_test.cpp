/*
 * Lets twelve threads push to one account at the same time and checks that each of them receives
 * all 2400 changes once. Every client keeps its own ClientLog, sends the cursor of its last good
 * answer with its next push, and gathers the stamps that come back. After the threads are joined,
 * the main thread does one more pull per client and compares the totals. The second test repeats
 * this with two servers on one PostgreSQL database.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "open_storage.h"
#include "support/running_server.h"
#include "support/test_backend.h"

namespace {

using namespace sync_test;
using nlohmann::json;

constexpr int kClients = 12;
constexpr int kRounds = 25;
constexpr int kChangesPerRound = 8;

// What one client saw. The vector of logs gets its full size before the threads start and each
// thread writes only its own element, so no lock is needed; the main thread reads them after
// join().
struct ClientLog {
    std::vector<std::string> received;
    std::int64_t cursor = 0;
    bool cursor_went_back = false;
    int failures = 0;
};

// Each client pushes its own changes with the cursor of its last answer, as the app does.
// Because answers cover (cursor, new cursor] exactly, every client must end up with every
// change exactly once, however the writers interleave.
TEST(ServerConcurrency, EveryClientEndsWithEveryChangeExactlyOnce) {
    RunningServer server;
    std::vector<std::string> tokens;
    for (int i = 0; i < kClients; ++i) tokens.push_back(server.token("shared"));
    std::vector<ClientLog> logs(kClients);

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            ClientLog& log = logs[c];
            HttpConnection connection(server.port());
            // Sends no cursor until an answer has set one. A failed request is counted and leaves
            // the cursor as it was, and the main thread checks the count after the join.
            auto exchange = [&](const json& changes) {
                HttpReply reply = connection.sync(
                    tokens[c], sync_body(log.cursor == 0 ? std::nullopt
                                                         : std::optional<std::int64_t>(log.cursor),
                                         changes));
                if (reply.status != 200) {
                    ++log.failures;
                    return;
                }
                json answer = reply.json();
                for (const json& item : answer["changes"]) log.received.push_back(item["hlc"]);
                std::int64_t cursor = answer["cursor"];
                if (cursor < log.cursor) log.cursor_went_back = true;
                log.cursor = cursor;
            };
            for (int round = 0; round < kRounds; ++round) {
                json changes = json::array();
                for (int k = 0; k < kChangesPerRound; ++k) {
                    // Clients share times and counters, and the node name keeps their stamps
                    // apart: round 3, k 5 gives time 1700000000003 and counter 5 for each client.
                    changes.push_back(
                        change(stamp(1700000000000 + round, k, "client-" + std::to_string(c))));
                }
                exchange(changes);
            }
        });
    }
    for (std::thread& client : clients) client.join();

    // 12 clients * 25 rounds * 8 changes = 2400.
    constexpr std::size_t kTotal = kClients * kRounds * kChangesPerRound;
    for (int c = 0; c < kClients; ++c) {
        ClientLog& log = logs[c];
        // A final pull picks up what others pushed after this client's last round.
        HttpReply last =
            HttpConnection(server.port()).sync(tokens[c], sync_body(log.cursor, json::array()));
        ASSERT_EQ(last.status, 200);
        json answer = last.json();
        for (const json& item : answer["changes"]) log.received.push_back(item["hlc"]);

        EXPECT_EQ(log.failures, 0) << "client " << c;
        EXPECT_FALSE(log.cursor_went_back) << "client " << c;
        EXPECT_EQ(log.received.size(), kTotal) << "client " << c;
        // The size alone could hide a lost change behind a repeated one; size and set together
        // rule out both.
        EXPECT_EQ(std::set<std::string>(log.received.begin(), log.received.end()).size(), kTotal)
            << "client " << c;
        // The last position must equal the number of changes, so the stream may not skip any
        // positions.
        EXPECT_EQ(position_of(answer["cursor"]), kTotal);
    }
}

// Two servers over one PostgreSQL database, as two processes would be (each with its own
// connections, nothing shared in memory), with the clients spread over both.
TEST(ServerConcurrency, TwoServersOverOneDatabaseHandOutCursorsThatNeverSkip) {
    if (!testing_postgres()) GTEST_SKIP() << "servers sharing a database: PostgreSQL only";
    RunningServer first;
    auto second_storage = tallyfern::sync::open_storage(first.db());
    // Declared after the storage it is given, so it is destroyed before it.
    tallyfern::sync::HttpServer second(*second_storage, loopback_options());
    std::uint16_t ports[] = {first.port(), second.start()};
    std::vector<std::string> tokens;
    for (int i = 0; i < kClients; ++i) tokens.push_back(first.token("shared"));
    std::vector<ClientLog> logs(kClients);

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            ClientLog& log = logs[c];
            // The server alternates from round to round: client 3 starts at ports[1], then goes to
            // ports[0]. So a cursor handed out by one server is next used on the other.
            for (int round = 0; round < kRounds; ++round) {
                json changes = json::array();
                for (int k = 0; k < kChangesPerRound; ++k) {
                    changes.push_back(
                        change(stamp(1700000000000 + round, k, "client-" + std::to_string(c))));
                }
                // Each sync goes to either server.
                HttpReply reply =
                    HttpConnection(ports[(c + round) % 2])
                        .sync(tokens[c],
                              sync_body(log.cursor == 0 ? std::nullopt : std::optional(log.cursor),
                                        changes));
                if (reply.status != 200) {
                    ++log.failures;
                    continue;
                }
                json answer = reply.json();
                for (const json& item : answer["changes"]) log.received.push_back(item["hlc"]);
                std::int64_t cursor = answer["cursor"];
                if (cursor < log.cursor) log.cursor_went_back = true;
                log.cursor = cursor;
            }
        });
    }
    for (std::thread& client : clients) client.join();

    constexpr std::size_t kTotal = kClients * kRounds * kChangesPerRound;
    for (int c = 0; c < kClients; ++c) {
        ClientLog& log = logs[c];
        // Round 24 went to ports[(c + 24) % 2], which is ports[c % 2], so this is the server the
        // client used last.
        HttpReply last =
            HttpConnection(ports[c % 2]).sync(tokens[c], sync_body(log.cursor, json::array()));
        ASSERT_EQ(last.status, 200);
        json answer = last.json();
        for (const json& item : answer["changes"]) log.received.push_back(item["hlc"]);
        EXPECT_EQ(log.failures, 0) << "client " << c;
        EXPECT_FALSE(log.cursor_went_back) << "client " << c;
        EXPECT_EQ(std::set<std::string>(log.received.begin(), log.received.end()).size(), kTotal)
            << "client " << c;
        EXPECT_EQ(log.received.size(), kTotal) << "client " << c;
    }
    second.stop();
}

}  // namespace
