// The sync token in the desktop keyring, through the Secret Service (libsecret).
#pragma once

#include "token.h"

namespace tallyfern::platform::linux_desktop {

// Item attributes: service "dev.tallyfern.desktop", account "sync-token".
class KeyringTokenBackend final : public core::TokenBackend {
  public:
    std::string store_name() const override;
    std::unique_ptr<core::TokenItem> open() override;
};

}  // namespace tallyfern::platform::linux_desktop
