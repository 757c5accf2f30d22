#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

// A command answers with one JSON value or fails with one plain error string.
using CommandResult = Result<nlohmann::json>;
using CommandHandler = std::function<CommandResult(const nlohmann::json& args)>;

enum class ArgKind { text, array };

// A named argument that a command requires; other members of the arguments are ignored.
struct RequiredArg {
    std::string name;
    ArgKind kind;
};

// Maps command names to handlers. Fill it before serving; `call` is then safe from any thread.
class CommandTable {
  public:
    // Registering the same name twice is a programming error and throws std::logic_error.
    void add(std::string name, std::vector<RequiredArg> args, CommandHandler handler);

    // `args` must be a JSON object holding the command's arguments; the handler runs only when
    // each required one is there with the right kind. An exception escaping a handler becomes an
    // "internal error" reply.
    CommandResult call(std::string_view name, const nlohmann::json& args) const;

  private:
    struct Command {
        std::vector<RequiredArg> args;
        CommandHandler handler;
    };

    std::map<std::string, Command, std::less<>> commands_;
};
