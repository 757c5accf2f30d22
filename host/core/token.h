// The sync token: one secret kept by the platform's credential store, never by the host.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "command_table.h"

namespace tallyfern::core {

enum class ItemStatus { done, missing, failed };

struct ItemSecret {
    ItemStatus status;
    std::string secret;  // the stored bytes when status is done
};

// The one credential-store item of the token, open for a single command.
class TokenItem {
  public:
    virtual ~TokenItem() = default;
    virtual ItemSecret read() = 0;
    // Creates the item or replaces its secret; false when the store refuses.
    virtual bool write(std::string_view secret) = 0;
    virtual ItemStatus remove() = 0;
};

// A platform's credential store. Implementations keep no copy of the secret, report no
// platform detail and must allow `open` from several threads at once.
class TokenBackend {
  public:
    virtual ~TokenBackend() = default;
    // How messages name the store, e.g. "the keyring".
    virtual std::string store_name() const = 0;
    // A fresh handle on the item, or null when the store cannot be reached.
    virtual std::unique_ptr<TokenItem> open() = 0;
};

// Adds get_token, set_token and clear_token; `backend` must outlive `table`.
void register_token_commands(CommandTable& table, TokenBackend& backend);

}  // namespace tallyfern::core
