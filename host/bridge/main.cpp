// Serves the host's command table (database, token and HTTP commands) over standard input
// and output, one JSON line per call.
#include <iostream>

#include "bridge_session.h"
#include "command_table.h"
#include "db.h"
#include "db_commands.h"
#include "http_commands.h"
#include "keyring_token_backend.h"
#include "token.h"

namespace {
constexpr std::size_t kWorkerThreads = 4;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tallyfern-host-bridge DBPATH\n";
        return 2;
    }
    auto db = Db::open(argv[1]);
    if (!db.ok()) {
        std::cerr << db.error() << '\n';
        return 1;
    }
    DbState state(std::move(db.value()));
    // The real keyring, so that interface tests can reach it through the bridge.
    tallyfern::linux_desktop::KeyringTokenBackend keyring;
    CommandTable table;
    register_db_commands(table, state);
    register_token_commands(table, keyring);
    // The same HTTP client and allow-list as the app, so sync can be tested end to end.
    RunningRequests running;
    register_http_commands(table, running);
    serve_lines(std::cin, std::cout, table, kWorkerThreads);
    return 0;
}
