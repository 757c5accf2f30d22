#include "command_table.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "utf8.h"

namespace {

using nlohmann::json;

bool has_kind(const json& value, ArgKind kind) {
    switch (kind) {
        case ArgKind::text:
            return value.is_string();
        case ArgKind::array:
            return value.is_array();
    }
    return false;
}

std::string_view kind_description(ArgKind kind) {
    switch (kind) {
        case ArgKind::text:
            return "text";
        case ArgKind::array:
            return "an array";
    }
    return "";
}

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

void CommandTable::add(std::string name, std::vector<RequiredArg> args, CommandHandler handler) {
    const auto [entry, added] =
        commands_.try_emplace(std::move(name), Command{std::move(args), std::move(handler)});
    if (!added) throw std::logic_error("command registered twice: " + entry->first);
}

CommandResult CommandTable::call(std::string_view name, const json& args) const {
    const auto found = commands_.find(name);
    if (found == commands_.end()) return Error{"unknown command: " + to_valid_utf8(name)};
    const auto& [command_name, command] = *found;
    if (auto problem = argument_problem(command.args, args)) {
        return Error{"invalid arguments for " + command_name + ": " + *problem};
    }
    try {
        return command.handler(args);
    } catch (const std::exception& failure) {
        return Error{"internal error in " + command_name + ": " + to_valid_utf8(failure.what())};
    } catch (...) {
        return Error{"internal error in " + command_name};
    }
}
