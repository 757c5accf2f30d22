#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "cli_options.h"
#include "http_server.h"
#include "migrate.h"
#include "open_storage.h"
#include "postgres_storage.h"
#include "token_admin.h"

namespace {

using namespace tallyfern::sync;

// Blocks SIGINT and SIGTERM in every thread, then waits for one on this thread, so the
// server threads never run a signal handler.
// Every connection takes a descriptor: allow as many as the system lets this process have,
// since the usual soft limit (1024) is no more than --max-connections.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int serve_until_signal(const ServeCommand& command) {
    raise_descriptor_limit();
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    std::unique_ptr<Storage> storage = open_storage(command.db_path, command.storage);
    HttpServer server(*storage, command.server);
    std::uint16_t port = server.start();
    std::cerr << "tallyfern-sync: serving " << (command.server.tls ? "https" : "http") << " on "
              << command.server.listen << " port " << port << ", database "
              << (is_postgres_url(command.db_path) ? "on PostgreSQL" : command.db_path)
              << std::endl;
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
    std::cerr << "tallyfern-sync: stopped" << std::endl;
    return 0;
}

int run(const Command& command) {
    if (std::holds_alternative<HelpCommand>(command)) {
        std::cout << help_text();
        return 0;
    }
    if (const auto* serve = std::get_if<ServeCommand>(&command)) return serve_until_signal(*serve);
    // One connection does for a command.
    StorageOptions one{.pool_size = 1};
    if (const auto* create = std::get_if<TokenCreateCommand>(&command)) {
        return create_token(*open_storage(create->db_path, one), create->account, std::cout,
                            std::cerr);
    }
    if (const auto* list = std::get_if<TokenListCommand>(&command)) {
        return list_tokens(*open_storage(list->db_path, one), std::cout);
    }
    if (const auto* copy = std::get_if<MigrateCommand>(&command)) {
        return migrate(copy->from, copy->to, std::cout, std::cerr);
    }
    const auto& revoke = std::get<TokenRevokeCommand>(command);
    return revoke_token(*open_storage(revoke.db_path, one), revoke.selector, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // Answer pieces are read on whichever pull worker is free: with glibc's arena per thread,
    // a long pull leaves freed pieces in many arenas and the peak grows with the account.
    mallopt(M_ARENA_MAX, 4);
    std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = parse_command_line(args);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        std::cerr << "tallyfern-sync: " << error->message << "\n";
        return 2;
    }
    try {
        return run(std::get<Command>(parsed));
    } catch (const std::exception& e) {
        std::cerr << "tallyfern-sync: " << e.what() << "\n";
        return 1;
    }
}
