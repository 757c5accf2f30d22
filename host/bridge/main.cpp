// Serves the host's shared commands (database, token and HTTP) over standard input and
// output, one JSON line per call.
#include <cstdlib>
#include <iostream>
#include <optional>

#include "app/commands.h"
#include "app/export_folders.h"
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
    // No window to ask in: the folder a test names stands for the user's choice.
    app::ExportFolders export_folders;
    app::register_export_folder_commands(
        table, export_folders, [](const std::string&) -> std::optional<std::filesystem::path> {
            const char* folder = std::getenv("TALLYFERN_CHOSEN_FOLDER");
            if (folder == nullptr || *folder == '\0') return std::nullopt;
            return std::filesystem::path(folder);
        });
    bridge::serve_lines(std::cin, std::cout, table, kWorkerThreads);
    return 0;
}
