// Desktop notifications through the freedesktop notification server (libnotify).
#pragma once

#include <mutex>

#include "notification_commands.h"

namespace tallyfern::linux_desktop {

// libnotify keeps process-wide state, so every call here is serialised.
class LibnotifyNotifier final : public DesktopNotifier {
  public:
    bool available() override;
    Status show(const std::string& title, const std::string& body) override;

  private:
    bool initialised();

    std::mutex mutex_;
};

}  // namespace tallyfern::linux_desktop
