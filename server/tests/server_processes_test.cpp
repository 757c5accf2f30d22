#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "open_storage.h"
#include "support/running_server.h"
#include "support/test_backend.h"
#include "tokens.h"

namespace {

using namespace sync_test;
using nlohmann::json;

// One `tallyfern-sync serve` process of the built program.
class ServerProcess {
  public:
    explicit ServerProcess(const std::string& db) {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ends[1], STDERR_FILENO);
            close(ends[0]);
            close(ends[1]);
            execl(TALLYFERN_SYNC_BINARY, TALLYFERN_SYNC_BINARY, "serve", "--db", db.c_str(),
                  "--port", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        std::string line;
        char c;
        while (read(ends[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        log_ = ends[0];
        if (auto at = line.find(" port "); at != std::string::npos) {
            port_ = static_cast<std::uint16_t>(std::stoi(line.substr(at + 6)));
        }
        first_line_ = line;
    }
    const std::string& first_line() const { return first_line_; }
    ~ServerProcess() { kill_now(); }

    std::uint16_t port() const { return port_; }
    void kill_now() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(log_);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int log_ = -1;
    std::uint16_t port_ = 0;
    std::string first_line_;
};

// Two server processes over one PostgreSQL database, 50 clients pushing and pulling at random
// against either, one process killed with SIGKILL half-way and started again: every client
// ends with every acknowledged change, each once, in answers whose cursors never skipped.
TEST(ServerProcesses, TwoProcessesOneKilledMidWayLoseNothing) {
    if (!testing_postgres()) GTEST_SKIP() << "processes sharing a database: PostgreSQL only";
    constexpr int kClients = 50;
    constexpr int kRounds = 30;
    std::string db = TestPostgres::instance().create_database();
    auto storage = tallyfern::sync::open_storage(db);
    std::vector<std::string> tokens;
    for (int c = 0; c < kClients; ++c) {
        tallyfern::sync::IssuedToken token = tallyfern::sync::issue_token();
        storage->add_token("household", token.selector, token.hash);
        tokens.push_back(token.text);
    }

    std::unique_ptr<ServerProcess> servers[2] = {std::make_unique<ServerProcess>(db),
                                                 std::make_unique<ServerProcess>(db)};
    ASSERT_NE(servers[0]->port(), 0) << servers[0]->first_line();
    ASSERT_NE(servers[1]->port(), 0) << servers[1]->first_line();
    std::atomic<std::uint16_t> ports[2] = {servers[0]->port(), servers[1]->port()};

    std::mutex acknowledged_mutex;
    std::set<std::string> acknowledged;
    std::vector<std::set<std::string>> received(kClients);
    std::vector<std::int64_t> cursors(kClients, 0);
    std::atomic<int> skipped{0};
    std::atomic<int> rounds_done{0};

    auto sync_once = [&](int c, const json& changes, std::mt19937& random) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::uint16_t port = ports[random() % 2];
            HttpReply reply;
            try {
                reply = HttpConnection(port).sync(
                    tokens[c],
                    sync_body(cursors[c] == 0 ? std::nullopt : std::optional(cursors[c]), changes));
            } catch (const std::exception&) {
                reply.status = 0;  // refused: the process is down
            }
            if (reply.status != 200) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            json answer = reply.json();
            std::int64_t before = position_of(cursors[c]);
            std::int64_t after = position_of(answer["cursor"]);
            if (after - before != std::int64_t(answer["changes"].size()) && before != 0) ++skipped;
            for (const json& item : answer["changes"]) received[c].insert(item["hlc"]);
            cursors[c] = answer["cursor"];
            std::lock_guard lock(acknowledged_mutex);
            for (const json& item : changes) acknowledged.insert(item["hlc"]);
            return true;
        }
        return false;
    };

    std::vector<std::thread> clients;
    std::atomic<int> gave_up{0};
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            std::mt19937 random(c);
            for (int round = 0; round < kRounds; ++round) {
                json changes = json::array();
                int count = random() % 4;  // a pull only, now and then
                for (int k = 0; k < count; ++k) {
                    changes.push_back(
                        change(stamp(1'700'000'000'000 + round, k, "client-" + std::to_string(c))));
                }
                if (!sync_once(c, changes, random)) ++gave_up;
                ++rounds_done;
            }
        });
    }
    while (rounds_done < kClients * kRounds / 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    servers[0]->kill_now();
    servers[0] = std::make_unique<ServerProcess>(db);
    ports[0] = servers[0]->port();
    for (std::thread& client : clients) client.join();

    EXPECT_EQ(gave_up, 0);
    EXPECT_EQ(skipped, 0);
    std::mt19937 random(99);
    for (int c = 0; c < kClients; ++c) {
        ASSERT_TRUE(sync_once(c, json::array(), random));
        EXPECT_EQ(received[c], acknowledged) << "client " << c;
    }
}

}  // namespace
