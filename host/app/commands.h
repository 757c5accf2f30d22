// Which command families the host serves, with which services: the one composition of the
// command table, shared by the app and the bridge.
#pragma once

#include <filesystem>

#include "command_table.h"
#include "db.h"
#include "notification_commands.h"
#include "platform/platform.h"
#include "running_requests.h"
#include "token.h"

namespace tallyfern::app {

// What both the app and the bridge serve: database, installation, token and HTTP commands.
struct SharedServices {
    core::DbState& db;
    std::filesystem::path database_path;
    core::TokenBackend& tokens;
    core::RunningRequests& fetches;
};

// What only the app serves on top: notifications and the window (on the main thread).
struct WindowServices {
    core::DesktopNotifier& notifier;
    platform::Window& window;
};

inline constexpr double kMinWebViewZoom = 0.5;
inline constexpr double kMaxWebViewZoom = 3.0;

// Every service must outlive `table`.
void register_shared_commands(core::CommandTable& table, const SharedServices& services);
void register_window_commands(core::CommandTable& table, const WindowServices& services);

}  // namespace tallyfern::app
