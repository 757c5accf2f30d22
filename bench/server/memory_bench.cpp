// Peak memory of a tallyfern-sync process while 64 fresh devices pull a 20 MB account at once.
// Runs the real program (its path is the first argument) on 127.0.0.1 with a fresh database;
// any further arguments go to `serve`, e.g. --cache 16MiB.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/running_server.h"

namespace {

using namespace sync_test;
using nlohmann::json;

// Spawns the program twice, first to create a token in a fresh database and then to serve it, and
// learns the token and the port from the first line each child writes. One connection pushes the
// whole account in batches, handing each reply's cursor to the next request; then the puller
// threads read it back page by page. Memory is read from /proc, outside the server, so the server
// must still be running at both readings and is stopped only afterwards. The exit status is 1 if a
// puller came up short.
constexpr int kPullers = 64;
constexpr int kChanges = 20'000;
constexpr std::size_t kValueBytes = 1'000;  // 20,000 × about 1 KB: a 20 MB account
// Must divide kChanges: the push loop fills whole batches (20,000 / 500 = 40), so a remainder
// would push extra changes and no puller's count would match.
constexpr int kBatch = 500;

// Runs `args` with standard output or error read through a pipe; returns the child's id.
pid_t spawn(const std::vector<std::string>& args, int& output, bool read_stderr) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], read_stderr ? STDERR_FILENO : STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers that the
        // fork copied from the parent.
        _exit(127);
    }
    // While the parent held a writing end, read_line would never see end of file from a child that
    // dies before finishing its line.
    close(pipe_ends[1]);
    output = pipe_ends[0];
    return child;
}

// Reads byte by byte, so nothing past the newline is consumed. End of file or an error also ends
// the line, so a child that fails early yields an empty or partial string.
std::string read_line(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

// Kilobytes of a /proc status field ("VmRSS", "VmHWM") of the process.
long status_kb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon keeps a field from matching a longer name. For "VmRSS:   5120 kB", stol skips
        // the blanks, stops at the unit and gives 5120.
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH/TO/tallyfern-sync [serve options]\n", argv[0]);
        return 2;
    }
    std::string program = argv[1];
    TempDir dir;
    std::string db = (dir.path() / "sync.db").string();

    int out = -1;
    pid_t maker = spawn({program, "token", "create", "--db", db}, out, false);
    std::string token = read_line(out);
    close(out);
    waitpid(maker, nullptr, 0);

    std::vector<std::string> serve = {program, "serve", "--db", db, "--port", "0"};
    for (int i = 2; i < argc; ++i) serve.push_back(argv[i]);
    int log = -1;
    pid_t server = spawn(serve, log, true);
    std::string started = read_line(log);  // "... port N, database ..."
    auto at = started.find(" port ");
    if (at == std::string::npos) {
        std::fprintf(stderr, "server did not start: %s\n", started.c_str());
        return 1;
    }
    // Skips the six characters of " port "; stoi stops at the comma, so " port 43817, database"
    // gives 43817.
    auto port = static_cast<std::uint16_t>(std::stoi(started.substr(at + 6)));

    HttpConnection pusher(port);
    std::optional<std::int64_t> cursor;
    for (int sent = 0; sent < kChanges; sent += kBatch) {
        json batch = json::array();
        for (int i = sent; i < sent + kBatch; ++i) {
            // The time is fixed, so counter and node must keep the stamps distinct: change 12,345
            // gets counter 2,345 and node "n1".
            batch.push_back(
                change(stamp(1'700'000'000'000, i % 10'000, "n" + std::to_string(i / 10'000)),
                       std::string(kValueBytes, 'x'), "task", "t" + std::to_string(i), "title"));
        }
        HttpReply reply = pusher.sync(token, sync_body(cursor, batch));
        if (reply.status != 200) {
            std::fprintf(stderr, "push failed: HTTP %d\n", reply.status);
            kill(server, SIGTERM);
            return 1;
        }
        cursor = reply.json()["cursor"].get<std::int64_t>();
    }
    long before_kb = status_kb(server, "VmRSS");

    std::atomic<int> incomplete{0};
    std::vector<std::thread> pullers;
    auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < kPullers; ++p) {
        pullers.emplace_back([&] {
            HttpConnection connection(port);
            // Empty for the first request, which makes the pull start at the beginning of the
            // account.
            std::optional<std::int64_t> at;
            std::size_t received = 0;
            for (int page = 0; page < 1000; ++page) {
                HttpReply reply = connection.sync(token, sync_body(at, json::array()));
                if (reply.status != 200) break;
                json answer = reply.json();
                received += answer["changes"].size();
                at = answer["cursor"].get<std::int64_t>();
                if (!answer.value("more", false)) break;
            }
            // A failed request, or running out of the 1,000 pages, also ends the loop and shows up
            // here as a wrong count.
            if (received != kChanges) ++incomplete;
        });
    }
    for (std::thread& puller : pullers) puller.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // VmHWM is the highest resident size since the process began, so it covers the pushes too. It
    // has to be read before the kill, as the figure goes with the process.
    long peak_kb = status_kb(server, "VmHWM");
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    // Closed only once the server has ended, because writing to a pipe without a reader raises
    // SIGPIPE in the writer.
    close(log);

    std::printf("%d concurrent full pulls of %d changes (%.0f MB) in %.2f s%s\n", kPullers,
                kChanges, kChanges * (kValueBytes + 120) / 1e6, seconds,
                incomplete ? ", SOME INCOMPLETE" : "");
    // The account counts as 20,000 × 1,120 = 22,400,000 bytes, so a peak of 102,400 kB (100 MiB)
    // prints as 4.7×.
    std::printf("server RSS: %.0f MiB after the pushes, peak %.0f MiB (%.1f× the account)\n",
                before_kb / 1024.0, peak_kb / 1024.0,
                peak_kb * 1024.0 / (kChanges * (kValueBytes + 120)));
    return incomplete ? 1 : 0;
}
