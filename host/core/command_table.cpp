/*
 * Keeps commands by name and runs each through one gate: look-up, argument check, handler, then
 * conversion to the reply form the caller wants. A handler yields either a JSON value or finished
 * JSON text; `call` and `call_text` each pass one form through and convert the other. The
 * conversion runs inside the same try block as the handler, so a failure to parse a text reply
 * also comes back as an error result and not as an exception.
 */
#include "command_table.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "utf8.h"

namespace tallyfern::core {

namespace {

using nlohmann::json;

// Whole numbers and fractions both count as `number`, so a handler that needs an integer has to
// check that itself.
bool has_kind(const json& value, ArgKind kind) {
    switch (kind) {
        case ArgKind::text:
            return value.is_string();
        case ArgKind::number:
            return value.is_number();
        case ArgKind::array:
            return value.is_array();
    }
    return false;
}

std::string_view kind_description(ArgKind kind) {
    switch (kind) {
        case ArgKind::text:
            return "text";
        case ArgKind::number:
            return "a number";
        case ArgKind::array:
            return "an array";
    }
    return "";
}

// Reports the first problem in the order of `required`, or nullopt when the handler may run. With
// "sql" as text and "params" as array required, {"sql":5} gives "\"sql\" must be text"; the
// missing "params" is not mentioned.
std::optional<std::string> argument_problem(const std::vector<RequiredArg>& required,
                                            const json& args) {
    if (!args.is_object()) return "expected an object";
    for (const auto& arg : required) {
        const auto found = args.find(arg.name);
        if (found == args.end()) return "missing \"" + arg.name + "\"";
        if (!has_kind(*found, arg.kind)) {
            return "\"" + arg.name + "\" must be " + std::string(kind_description(arg.kind));
        }
    }
    return std::nullopt;
}

}  // namespace

// try_emplace leaves an existing entry as it is, so after the throw the first registration still
// holds, and `entry` points at it for the message.
void CommandTable::insert(std::string name, Command command) {
    const auto [entry, added] = commands_.try_emplace(std::move(name), std::move(command));
    if (!added) throw std::logic_error("command registered twice: " + entry->first);
}

void CommandTable::add(std::string name, std::vector<RequiredArg> args, CommandHandler handler,
                       Runs runs) {
    insert(std::move(name), Command{std::move(args), std::move(handler), runs});
}

void CommandTable::add_text(std::string name, std::vector<RequiredArg> args, TextHandler handler) {
    insert(std::move(name), Command{std::move(args), std::move(handler), Runs::on_worker});
}

Runs CommandTable::runs(std::string_view name) const {
    const auto found = commands_.find(name);
    return found == commands_.end() ? Runs::on_worker : found->second.runs;
}

// Looks the command up, checks its arguments, runs it and converts its reply to `Reply`.
template <class Reply, class Convert>
Reply CommandTable::dispatch(std::string_view name, const json& args, Convert convert) const {
    const auto found = commands_.find(name);
    if (found == commands_.end()) return Error{"unknown command: " + to_valid_utf8(name)};
    const auto& [command_name, command] = *found;
    if (auto problem = argument_problem(command.args, args)) {
        return Error{"invalid arguments for " + command_name + ": " + *problem};
    }
    try {
        return std::visit([&](const auto& handler) { return convert(handler(args)); },
                          command.handler);
    } catch (const std::exception& failure) {
        return Error{"internal error in " + command_name + ": " + to_valid_utf8(failure.what())};
    } catch (...) {
        // Reached by thrown values not derived from std::exception, which carry no message to pass
        // on.
        return Error{"internal error in " + command_name};
    }
}

CommandResult CommandTable::call(std::string_view name, const json& args) const {
    return dispatch<CommandResult>(name, args, [](auto&& reply) -> CommandResult {
        // Chosen at compile time for each handler type: only the branch that fits the reply's type
        // is compiled, so both kinds of handler can go through one lambda.
        if constexpr (std::is_same_v<std::decay_t<decltype(reply)>, CommandResult>) {
            return std::move(reply);
        } else {
            if (!reply.ok()) return Error{reply.error()};
            return json::parse(reply.value().text);
        }
    });
}

TextResult CommandTable::call_text(std::string_view name, const json& args) const {
    return dispatch<TextResult>(name, args, [](auto&& reply) -> TextResult {
        if constexpr (std::is_same_v<std::decay_t<decltype(reply)>, TextResult>) {
            return std::move(reply);
        } else {
            if (!reply.ok()) return Error{reply.error()};
            // Replacing bad UTF-8 keeps the output valid JSON and keeps dump from throwing.
            return JsonText{reply.value().dump(-1, ' ', false, json::error_handler_t::replace)};
        }
    });
}

}  // namespace tallyfern::core
