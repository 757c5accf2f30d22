// The token commands of the command line: create, list and revoke.
#pragma once

#include <ostream>
#include <string_view>

#include "storage.h"

namespace tallyfern::sync {

bool is_valid_account_name(std::string_view name);

// The admin commands: `out` gets what the operator asked for, `err` the failures. Each returns
// the process exit status.
int create_token(Storage& storage, std::string_view account, std::ostream& out, std::ostream& err);
int list_tokens(Storage& storage, std::ostream& out);
int revoke_token(Storage& storage, std::string_view selector, std::ostream& out, std::ostream& err);

}  // namespace tallyfern::sync
