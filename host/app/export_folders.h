// Folders the user chose for an export from the interface: the page writes only below one
// it was given, by relative names without "." or ".." parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "command_table.h"

namespace tallyfern::app {

// Asks the user for a folder and waits for the answer; nothing when they cancel. Worker thread.
using FolderChooser = std::function<std::optional<std::filesystem::path>(const std::string& title)>;

// A name the page may write below a chosen folder: relative, "/"-separated, every part a
// plain name; the refusal otherwise.
core::Result<std::filesystem::path> export_file_name(const std::string& name);

class ExportFolders {
  public:
    // Any thread.
    std::int64_t add(std::filesystem::path folder);
    // Where `name` lands below the folder of `id`, or the refusal.
    core::Result<std::filesystem::path> target(std::int64_t id, const std::string& name) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::int64_t, std::filesystem::path> folders_;
    std::int64_t next_id_ = 1;
};

// export_folder_choose and export_folder_write (worker); `folders` must outlive `table`.
void register_export_folder_commands(core::CommandTable& table, ExportFolders& folders,
                                     FolderChooser choose);

}  // namespace tallyfern::app
