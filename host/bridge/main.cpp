// Serves the host's shared commands (database, token and HTTP) over standard input and
// output, one JSON line per call.
#include <iostream>

#include "app/commands.h"
#include "bridge_session.h"
#include "platform/platform.h"

namespace {
constexpr std::size_t kWorkerThreads = 4;
}

int main(int argc, char** argv) {
    using namespace tallyfern;
    // Requests and replies are whole lines: C stdio's per-character locking would dominate.
    std::ios::sync_with_stdio(false);
    if (argc != 2) {
        std::cerr << "usage: tallyfern-host-bridge DBPATH\n";
        return 2;
    }
    auto db = core::Db::open(argv[1]);
    if (!db.ok()) {
        std::cerr << db.error() << '\n';
        return 1;
    }
    core::DbState state(std::move(db.value()));
    // The real keyring, so that interface tests can reach it through the bridge; the same
    // HTTP client and allow-list as the app, so sync can be tested end to end.
    const auto tokens = platform::make_token_store();
    core::RunningRequests fetches;
    core::CommandTable table;
    app::register_shared_commands(table, {state, argv[1], *tokens, fetches});
    bridge::serve_lines(std::cin, std::cout, table, kWorkerThreads);
    return 0;
}
