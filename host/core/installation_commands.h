// Where this database is opened: an identity of the machine and of the database's folder,
// so that the interface can tell a copied database from the one it made.
#pragma once

#include <filesystem>

#include "command_table.h"

namespace tallyfern::core {

// Adds installation_id: text naming this machine (its machine id) and the folder that holds
// `database` (canonical path). A copy of the database opened in another folder or on another
// machine gets a different text.
void register_installation_commands(CommandTable& table, const std::filesystem::path& database);

}  // namespace tallyfern::core
