// Desktop notifications for reminders: permission queries and showing one.
#pragma once

#include <string>

#include "command_table.h"

namespace tallyfern::core {

class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    // True when a notification server answers; the desktop asks the user nothing.
    virtual bool available() = 0;
    // `body` is plain text: the notifier keeps the server from reading it as markup.
    virtual Status show(const std::string& title, const std::string& body) = 0;
};

// Adds notification_permission and request_notification_permission, both answering "granted"
// or "denied", and notify {"title", "body"}. `notifier` must outlive `table`.
void register_notification_commands(CommandTable& table, DesktopNotifier& notifier);

}  // namespace tallyfern::core
