// Throughput of one against two tallyfern-sync processes over one PostgreSQL database: 200
// clients making small syncs, spread over the processes. Runs the real program (its path is
// the first argument) against a PostgreSQL 15 of its own, as the tests start it. Each server
// process has cores of its own, as it would have a machine of its own; PostgreSQL and the
// clients share the rest, so that what two processes add is what the second one brings.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "open_storage.h"
#include "pg_db.h"
#include "postgres_storage.h"
#include "support/running_server.h"
#include "support/test_backend.h"
#include "tokens.h"

namespace {

using namespace sync_test;
using nlohmann::json;

constexpr int kClients = 200;
constexpr int kSyncs = 50;
constexpr int kRounds = 5;
constexpr int kServerCores = 2;  // for each server process

// Cores [first, first + count), wrapped around the machine's.
cpu_set_t cores(int first, int count) {
    int all = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < count; ++i) CPU_SET((first + i) % all, &set);
    return set;
}

struct Process {
    pid_t pid = -1;
    std::uint16_t port = 0;
};

Process start(const std::string& program, const std::string& db, const cpu_set_t& on) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    Process process;
    process.pid = fork();
    if (process.pid == 0) {
        sched_setaffinity(0, sizeof on, &on);
        dup2(ends[1], STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        std::string threads = std::to_string(kServerCores);  // one per core, as on its machine
        execl(program.c_str(), program.c_str(), "serve", "--db", db.c_str(), "--port", "0",
              "--threads", threads.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    std::string line;
    char c;
    while (read(ends[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    // Keep reading what the server logs, so that it never writes into a closed pipe.
    std::thread([fd = ends[0]] {
        char sink[4096];
        while (read(fd, sink, sizeof sink) > 0) {
        }
        close(fd);
    }).detach();
    if (auto at = line.find(" port "); at != std::string::npos) {
        process.port = static_cast<std::uint16_t>(std::stoi(line.substr(at + 6)));
    }
    return process;
}

// Syncs per second with the clients spread over `ports`.
double syncs_per_second(const std::vector<std::uint16_t>& ports,
                        const std::vector<std::string>& tokens, int round, int& failed) {
    std::latch ready(kClients + 1);
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            HttpConnection connection(ports[c % ports.size()]);
            std::string node = "r" + std::to_string(round) + "-" + std::to_string(c);
            std::optional<std::int64_t> cursor;
            ready.arrive_and_wait();
            for (int s = 0; s < kSyncs; ++s) {
                json changes = json::array();
                for (int k = 0; k < 5; ++k) {
                    changes.push_back(change(stamp(1'700'000'000'000 + s, k, node)));
                }
                HttpReply reply = connection.sync(tokens[c], sync_body(cursor, changes));
                if (reply.status != 200) {
                    ++failures;
                    continue;
                }
                cursor = reply.json()["cursor"].get<std::int64_t>();
            }
        });
    }
    ready.arrive_and_wait();
    auto begin = std::chrono::steady_clock::now();
    for (std::thread& client : clients) client.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    failed += failures;
    return kClients * kSyncs / seconds;
}

// PostgreSQL's own commit rate on the same database, disk and settings, as a reference: each
// transaction is what a small sync's push does (its account's row locked, five rows of a
// change's size inserted, the row updated, COMMIT), from `connections` sessions, as many as
// the servers' pools.
double pgbench_commits_per_second(const std::string& db, int connections) {
    std::string script = "/tmp/tallyfern-processes-bench-" + std::to_string(::getpid()) + ".sql";
    if (FILE* file = std::fopen(script.c_str(), "w")) {
        std::fputs(
            "\\set a random(1, 100)\n"
            "BEGIN;\n"
            "SELECT 1 FROM accounts WHERE id = :a FOR UPDATE;\n"
            "INSERT INTO commit_reference SELECT :a, g, repeat('x', 120) "
            "FROM generate_series(1, 5) g;\n"
            "UPDATE accounts SET last_seq = last_seq WHERE id = :a;\n"
            "COMMIT;\n",
            file);
        std::fclose(file);
    }
    std::string command = "/usr/lib/postgresql/15/bin/pgbench -n -M prepared -T 3 -j 4 -c " +
                          std::to_string(connections) + " -f " + script + " '" + db +
                          "' 2>/dev/null";
    double tps = 0;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, out)) {
            std::sscanf(line, "tps = %lf (without initial connection time)", &tps);
        }
        pclose(out);
    }
    std::remove(script.c_str());
    return tps;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH/TO/tallyfern-sync\n", argv[0]);
        return 2;
    }
    int all = static_cast<int>(std::thread::hardware_concurrency());
    if (all < 2 * kServerCores + 2) {
        std::fprintf(stderr, "needs %d cores, this machine has %d\n", 2 * kServerCores + 2, all);
        return 2;
    }
    // PostgreSQL, started below, and the clients on the cores the servers leave.
    cpu_set_t rest = cores(2 * kServerCores, all - 2 * kServerCores);
    sched_setaffinity(0, sizeof rest, &rest);
    std::string db = TestPostgres::instance().create_database();
    std::vector<std::string> tokens;
    {
        tallyfern::sync::PgConnection(db).exec(
            "CREATE TABLE commit_reference (account_id BIGINT, n INT, body TEXT)");
        auto storage = tallyfern::sync::open_storage(db);
        for (int c = 0; c < kClients; ++c) {
            tallyfern::sync::IssuedToken token = tallyfern::sync::issue_token();
            storage->add_token("person-" + std::to_string(c / 2), token.selector, token.hash);
            tokens.push_back(token.text);
        }
    }
    Process first = start(argv[1], db, cores(0, kServerCores));
    Process second = start(argv[1], db, cores(kServerCores, kServerCores));
    if (!first.port || !second.port) {
        std::fprintf(stderr, "a server did not start\n");
        return 1;
    }
    std::vector<double> one, two, commits_one, commits_two;
    int failed = 0;
    const int pool = static_cast<int>(tallyfern::sync::PostgresStorage::kDefaultPool);
    for (int round = 0; round < kRounds; ++round) {  // interleaved
        one.push_back(syncs_per_second({first.port}, tokens, 2 * round, failed));
        two.push_back(syncs_per_second({first.port, second.port}, tokens, 2 * round + 1, failed));
        commits_one.push_back(pgbench_commits_per_second(db, pool));
        commits_two.push_back(pgbench_commits_per_second(db, 2 * pool));
    }
    for (Process p : {first, second}) {
        kill(p.pid, SIGTERM);
        waitpid(p.pid, nullptr, 0);
    }
    std::printf(
        "%d clients x %d syncs, median of %d interleaved rounds, %d cores per server: one "
        "process %.0f syncs/s, two processes %.0f syncs/s, ratio %.2f, %d failed\n",
        kClients, kSyncs, kRounds, kServerCores, median(one), median(two),
        median(two) / median(one), failed);
    std::printf(
        "PostgreSQL alone (pgbench, a push's statements), same rounds: %d sessions %.0f "
        "commits/s, %d sessions %.0f commits/s, ratio %.2f\n",
        pool, median(commits_one), 2 * pool, median(commits_two),
        median(commits_two) / median(commits_one));
    return failed ? 1 : 0;
}
