// The start-up hook: data directory and database, before the page can call anything.
#pragma once

#include <filesystem>
#include <memory>

#include "db.h"
#include "result.h"

namespace tallyfern {

// Creates `data_dir` with its parents and opens the database in it.
Result<std::unique_ptr<DbState>> open_app_database(const std::filesystem::path& data_dir);

}  // namespace tallyfern
