// Loopback benchmark of tallyfern-sync: bulk ingest, bulk pull, and many small concurrent
// syncs. Starts the server in-process on 127.0.0.1 with a fresh database; every loop is bounded.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <latch>
#include <thread>
#include <vector>

#include "support/running_server.h"

namespace {

using namespace sync_test;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kIngestChanges = 100'000;
constexpr int kBatch = 500;  // the client's batch size
constexpr int kClients = 200;
constexpr int kSyncsPerClient = 50;
constexpr int kChangesPerSmallSync = 5;
constexpr std::int64_t kBaseMs = 1'700'000'000'000;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A task-title change of about the size the app sends for ordinary edits.
json small_change(std::int64_t ms, int counter, const std::string& node, int id) {
    return change(stamp(ms, counter, node), "Buy milk and bread #" + std::to_string(id), "task",
                  "3f2b7c1e-8d4a-4c1e-9f7a-" + std::to_string(100000000000 + id), "title");
}

bool ingest_and_pull(RunningServer& server) {
    std::string token = server.token("bulk");
    HttpConnection pusher(server.port());
    std::optional<std::int64_t> cursor;
    Clock::time_point start = Clock::now();
    for (int sent = 0; sent < kIngestChanges; sent += kBatch) {
        json batch = json::array();
        for (int i = sent; i < sent + kBatch; ++i) {
            batch.push_back(small_change(kBaseMs + i / 10000, i % 10000, "bulk-device", i));
        }
        HttpReply reply = pusher.sync(token, sync_body(cursor, batch));
        if (reply.status != 200) {
            std::fprintf(stderr, "ingest failed: HTTP %d %s\n", reply.status, reply.body.c_str());
            return false;
        }
        cursor = reply.json()["cursor"].get<std::int64_t>();
    }
    double ingest = seconds_since(start);
    std::printf("ingest: %d changes in %d requests of %d: %.3f s, %.0f changes/s\n", kIngestChanges,
                kIngestChanges / kBatch, kBatch, ingest, kIngestChanges / ingest);

    std::string fresh = server.token("bulk");
    HttpConnection puller(server.port());
    std::optional<std::int64_t> at;
    std::size_t count = 0;
    std::size_t bytes = 0;
    int pages = 0;
    double pull = 0;  // waiting for answers, not reading them
    for (bool more = true; more && pages < 1000; ++pages) {
        start = Clock::now();
        HttpReply page = puller.sync(fresh, sync_body(at, json::array()));
        pull += seconds_since(start);
        if (page.status != 200) break;
        json answer = page.json();
        count += answer["changes"].size();
        bytes += page.body.size();
        at = answer["cursor"].get<std::int64_t>();
        more = answer.value("more", false);
    }
    if (count != kIngestChanges) {
        std::fprintf(stderr, "pull returned %zu changes\n", count);
        return false;
    }
    std::printf("pull:   %zu changes (%.1f MB) in %d pages: %.3f s, %.0f changes/s\n", count,
                bytes / 1e6, pages, pull, count / pull);
    return true;
}

bool concurrent_small_syncs(RunningServer& server) {
    // Two devices per account, as one person with a laptop and a desktop.
    std::vector<std::string> tokens;
    for (int c = 0; c < kClients; ++c)
        tokens.push_back(server.token("person-" + std::to_string(c / 2)));
    std::vector<std::vector<double>> latencies(kClients);
    std::vector<int> failures(kClients, 0);
    std::latch ready(kClients + 1);

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            HttpConnection connection(server.port());
            std::string node = "device-" + std::to_string(c);
            std::optional<std::int64_t> cursor;
            ready.arrive_and_wait();
            for (int round = 0; round < kSyncsPerClient; ++round) {
                json changes = json::array();
                for (int k = 0; k < kChangesPerSmallSync; ++k) {
                    changes.push_back(small_change(kBaseMs + round, k, node, round * 10 + k));
                }
                std::string body = sync_body(cursor, changes);
                Clock::time_point start = Clock::now();
                HttpReply reply = connection.sync(tokens[c], std::move(body));
                latencies[c].push_back(seconds_since(start) * 1000.0);
                if (reply.status != 200) {
                    ++failures[c];
                    continue;
                }
                cursor = reply.json()["cursor"].get<std::int64_t>();
            }
        });
    }
    ready.arrive_and_wait();
    Clock::time_point start = Clock::now();
    for (std::thread& client : clients) client.join();
    double wall = seconds_since(start);

    std::vector<double> all;
    for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
    std::sort(all.begin(), all.end());
    int failed = 0;
    for (int f : failures) failed += f;
    auto percentile = [&](double p) { return all[static_cast<std::size_t>(p * (all.size() - 1))]; };
    std::printf(
        "small:  %d clients x %d syncs of %d changes: %.3f s, %.0f requests/s, "
        "p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d failed\n",
        kClients, kSyncsPerClient, kChangesPerSmallSync, wall, all.size() / wall, percentile(0.50),
        percentile(0.99), all.back(), failed);
    return failed == 0;
}

}  // namespace

int main() {
    tallyfern::sync::ServerOptions options = loopback_options();
    options.threads = 0;  // one per core, as in production
    RunningServer server(options);
    std::printf("tallyfern-sync benchmark on 127.0.0.1:%u, %u cores\n", server.port(),
                std::thread::hardware_concurrency());
    bool ok = ingest_and_pull(server) && concurrent_small_syncs(server);
    return ok ? 0 : 1;
}
