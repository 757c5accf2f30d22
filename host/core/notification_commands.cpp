#include "notification_commands.h"

namespace tallyfern::core {

using nlohmann::json;

void register_notification_commands(CommandTable& table, DesktopNotifier& notifier) {
    const auto permission = [&notifier](const json&) -> CommandResult {
        return json(notifier.available() ? "granted" : "denied");
    };
    table.add("notification_permission", {}, permission);
    // Linux desktops have no per-app consent to ask for: a server that answers is the grant.
    table.add("request_notification_permission", {}, permission);

    table.add("notify", {{"title", ArgKind::text}, {"body", ArgKind::text}},
              [&notifier](const json& args) -> CommandResult {
                  auto shown = notifier.show(args.at("title").get<std::string>(),
                                             args.at("body").get<std::string>());
                  if (!shown.ok()) return Error{shown.error()};
                  return json(nullptr);
              });
}

}  // namespace tallyfern::core
