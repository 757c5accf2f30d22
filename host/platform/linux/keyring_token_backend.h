// The sync token in the desktop keyring, through the Secret Service (libsecret).
#pragma once

#include "token.h"

namespace tallyfern::linux_desktop {

// Item attributes: service "dev.tallyfern.desktop", account "sync-token".
class KeyringTokenBackend final : public TokenBackend {
  public:
    std::string store_name() const override;
    std::unique_ptr<TokenItem> open() override;
};

}  // namespace tallyfern::linux_desktop
