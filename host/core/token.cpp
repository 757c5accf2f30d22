/*
 * Registers three commands that each open the credential item, do one operation on it and let the
 * handle go when the command ends. with_item turns a failed open into an error; the lambdas then
 * map the outcome to JSON or to a message naming the store.
 */
#include "token.h"

namespace tallyfern::core {

namespace {

using nlohmann::json;

// Opens the item and runs `use` on it; the store's name completes every failure message.
template <class Use>
CommandResult with_item(TokenBackend& backend, Use use) {
    // Owns the handle until use returns, so use must not keep the reference it gets.
    const auto item = backend.open();
    if (item == nullptr) return Error{"Could not open " + backend.store_name()};
    return use(*item);
}

}  // namespace

void register_token_commands(CommandTable& table, TokenBackend& backend) {
    table.add("get_token", {}, [&backend](const json&) {
        return with_item(backend, [&backend](TokenItem& item) -> CommandResult {
            auto found = item.read();
            switch (found.status) {
                case ItemStatus::done:
                    return json(std::move(found.secret));
                // Having no token stored is a normal answer, null, and not an error.
                case ItemStatus::missing:
                    return json(nullptr);
                case ItemStatus::failed:
                    break;
            }
            return Error{"Could not read the token from " + backend.store_name()};
        });
    });

    table.add("set_token", {{"token", ArgKind::text}}, [&backend](const json& args) {
        // Borrows the string inside args, so the handler makes no further copy of the secret.
        const auto& token = args.at("token").get_ref<const std::string&>();
        // Only emptiness is the host's business; spaces and length are the interface's.
        if (token.empty()) return CommandResult(Error{"The token is empty"});
        return with_item(backend, [&](TokenItem& item) -> CommandResult {
            if (!item.write(token)) {
                return Error{"Could not save the token to " + backend.store_name()};
            }
            return json(nullptr);
        });
    });

    table.add("clear_token", {}, [&backend](const json&) {
        return with_item(backend, [&backend](TokenItem& item) -> CommandResult {
            // A missing item counts as success, so clearing twice in a row answers null both
            // times.
            if (item.remove() == ItemStatus::failed) {
                return Error{"Could not remove the token from " + backend.store_name()};
            }
            return json(nullptr);
        });
    });
}

}  // namespace tallyfern::core
