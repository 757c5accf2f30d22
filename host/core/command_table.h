// The registry of host commands: names, required arguments, thread, and one exception boundary.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "result.h"

namespace tallyfern::core {

// A command answers with one JSON value or fails with one plain error string.
using CommandResult = Result<nlohmann::json>;
using CommandHandler = std::function<CommandResult(const nlohmann::json& args)>;

// A reply already written as JSON text: large results skip building a JSON tree.
struct JsonText {
    std::string text;
};
using TextResult = Result<JsonText>;
using TextHandler = std::function<TextResult(const nlohmann::json& args)>;

enum class ArgKind { text, number, array };

// A named argument that a command requires; other members of the arguments are ignored.
struct RequiredArg {
    std::string name;
    ArgKind kind;
};

// Where a command runs: most on a worker, those that touch the window on the main thread.
enum class Runs { on_worker, on_main_thread };

// Maps command names to handlers. Fill it before serving; `call` is then safe from any thread
// (the transport calls each command on the thread it asks for).
class CommandTable {
  public:
    // Registering the same name twice is a programming error and throws std::logic_error.
    void add(std::string name, std::vector<RequiredArg> args, CommandHandler handler,
             Runs runs = Runs::on_worker);
    void add_text(std::string name, std::vector<RequiredArg> args, TextHandler handler);

    // The thread `name` asks for; unknown commands run on a worker, where `call` refuses them.
    Runs runs(std::string_view name) const;

    // `args` must be a JSON object holding the command's arguments; the handler runs only when
    // each required one is there with the right kind. An exception escaping a handler becomes an
    // "internal error" reply.
    CommandResult call(std::string_view name, const nlohmann::json& args) const;
    // The same call with the reply as JSON text, as the transports send it.
    TextResult call_text(std::string_view name, const nlohmann::json& args) const;

  private:
    struct Command {
        std::vector<RequiredArg> args;
        std::variant<CommandHandler, TextHandler> handler;
        Runs runs;
    };

    template <class Reply, class Convert>
    Reply dispatch(std::string_view name, const nlohmann::json& args, Convert convert) const;
    void insert(std::string name, Command command);

    std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace tallyfern::core
