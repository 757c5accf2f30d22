// The database commands: SQL and parameters in, change counts or rows as JSON out.
#pragma once

#include "command_table.h"
#include "db.h"

namespace tallyfern::core {

// Adds db_exec, db_run, db_all, db_first, db_transaction, db_begin, db_commit and db_rollback. Each
// holds the DbState lock for its whole run; `state` must outlive `table`.
void register_db_commands(CommandTable& table, DbState& state);

}  // namespace tallyfern::core
