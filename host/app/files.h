// Reading and writing the files the user named for the page: bounded reads, and writes that
// never leave a half-written file behind.
#pragma once

#include <filesystem>
#include <string>

#include "result.h"

namespace tallyfern::app {

// True when `path` lies below `folder` (both normal, absolute), never the folder itself.
bool inside(const std::filesystem::path& folder, const std::filesystem::path& path);

// The whole file, refused past 256 MiB.
core::Result<std::string> read_file(const std::filesystem::path& path);

// Creates the folders on the way; writes beside the target (".part") and renames it over, so a
// failed write leaves the old file whole.
core::Status write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tallyfern::app
