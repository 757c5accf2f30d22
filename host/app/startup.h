// The start-up hook's work: the private data directory and the database, before the page can
// call anything.
#pragma once

#include <filesystem>
#include <memory>

#include "db.h"
#include "result.h"

namespace tallyfern::app {

// Creates `data_dir` with its parents and opens the database in it. Tasks and pages are
// private: the directory is made 0700 and the database files 0600, also when they already
// existed with wider modes.
core::Result<std::unique_ptr<core::DbState>> open_app_database(
    const std::filesystem::path& data_dir);

// The database file in `data_dir`.
std::filesystem::path app_database_path(const std::filesystem::path& data_dir);

}  // namespace tallyfern::app
