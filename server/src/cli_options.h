// The command line: which command to run, with its options checked.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "http_server.h"
#include "open_storage.h"

namespace tallyfern::sync {

struct HelpCommand {};
struct ServeCommand {
    std::string db_path;  // a file, or a postgresql:// URL
    ServerOptions server;
    StorageOptions storage;
};
struct TokenCreateCommand {
    std::string db_path;
    std::string account = "default";
};
struct TokenListCommand {
    std::string db_path;
};
struct TokenRevokeCommand {
    std::string db_path;
    std::string selector;
};
struct MigrateCommand {
    std::string from;  // SQLite file
    std::string to;    // postgresql:// URL
};
using Command = std::variant<HelpCommand, ServeCommand, TokenCreateCommand, TokenListCommand,
                             TokenRevokeCommand, MigrateCommand>;

struct UsageError {
    std::string message;
};

// `args` are the arguments after the program name.
std::variant<Command, UsageError> parse_command_line(std::span<const std::string_view> args);

std::string_view help_text();

}  // namespace tallyfern::sync
