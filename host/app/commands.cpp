/*
 * Fills the command table by passing each command family the service it works with. The first set
 * needs no window; the second adds notifications, links and window operations wrapped as
 * main-thread commands. Nothing is executed here: the handlers run later, when a command is called
 * by name.
 */
#include "commands.h"

#include <algorithm>

#include "db_commands.h"
#include "http_commands.h"
#include "installation_commands.h"
#include "url_opener.h"

namespace tallyfern::app {

using core::ArgKind;
using core::CommandResult;
using core::Runs;
using nlohmann::json;

void register_shared_commands(core::CommandTable& table, const SharedServices& services) {
    core::register_db_commands(table, services.db);
    core::register_installation_commands(table, services.database_path);
    core::register_token_commands(table, services.tokens);
    core::register_http_commands(table, services.fetches);
}

void register_window_commands(core::CommandTable& table, const WindowServices& services) {
    core::register_notification_commands(table, services.notifier);
    // The handlers capture the window itself and not services, which may be a temporary that is
    // gone once registration returns.
    platform::Window& window = services.window;
    core::register_url_commands(
        table, [&window](const std::string& url) { return window.open_link(url); });

    // Turns a window method without arguments into a command that replies null. The method pointer
    // is captured by value because this parameter ends with the call, long before the command
    // runs.
    const auto add = [&](std::string name, void (platform::Window::*operation)()) {
        table.add(
            std::move(name), {},
            [&window, operation](const json&) -> CommandResult {
                (window.*operation)();
                return json(nullptr);
            },
            Runs::on_main_thread);
    };
    add("window_start_dragging", &platform::Window::start_dragging);
    add("window_toggle_maximize", &platform::Window::toggle_maximize);
    add("window_destroy", &platform::Window::destroy);
    add("window_present", &platform::Window::present);
    // Kept where text stays usable.
    table.add(
        "set_webview_zoom", {{"zoom", ArgKind::number}},
        [&window](const json& args) -> CommandResult {
            // A zoom of 0.1 is raised to 0.5 and 5 is lowered to 3; out-of-range values are
            // adjusted, not refused.
            window.set_zoom(
                std::clamp(args.at("zoom").get<double>(), kMinWebViewZoom, kMaxWebViewZoom));
            return json(nullptr);
        },
        Runs::on_main_thread);
}

}  // namespace tallyfern::app
