// Desktop notifications through the freedesktop notification server (libnotify).
#pragma once

#include <mutex>

#include "notification_commands.h"

namespace tallyfern::platform::linux_desktop {

// libnotify keeps process-wide state, so every call here is serialised.
class LibnotifyNotifier final : public core::DesktopNotifier {
  public:
    bool available() override;
    core::Status show(const std::string& title, const std::string& body) override;

  private:
    bool initialised();

    std::mutex mutex_;
};

}  // namespace tallyfern::platform::linux_desktop
