/*
 * Lets the page write text files below folders picked in a dialog, without ever handing over a
 * path of its own choosing. Choosing a folder stores it under a new id, and each write names that
 * id plus a relative name, which is checked and joined to the stored folder before the file is
 * written.
 */
#include "export_folders.h"

#include <utility>

#include "files.h"

namespace tallyfern::app {

namespace fs = std::filesystem;
using core::ArgKind;
using core::CommandResult;
using nlohmann::json;

core::Result<fs::path> export_file_name(const std::string& name) {
    const auto refused = [&](const char* why) {
        return core::Error{"Refused to write \"" + name + "\": " + why};
    };
    if (name.empty()) return refused("the name is empty");
    // File system calls take C strings and would stop at the NUL, so the file written would differ
    // from the name checked.
    if (name.find('\0') != std::string::npos) return refused("the name holds a NUL character");
    if (name.front() == '/') return refused("the name is absolute");
    fs::path relative;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        // For "a/b.md" this yields "a", then "b.md". On the last part end is npos, and substr cuts
        // the oversized count at the end of the name. "a//b" and "a/" each produce an empty part
        // and are refused.
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return refused("every part of the name must be a file or folder name");
        }
        relative /= part;
        if (end == std::string::npos) return relative;
        start = end + 1;
    }
}

std::int64_t ExportFolders::add(fs::path folder) {
    std::lock_guard lock(mutex_);
    folders_.emplace(next_id_, std::move(folder));
    // Ids start at 1 and are not reused; choosing the same folder twice gives two ids.
    return next_id_++;
}

core::Result<fs::path> ExportFolders::target(std::int64_t id, const std::string& name) const {
    fs::path folder;
    {
        std::lock_guard lock(mutex_);
        auto found = folders_.find(id);
        if (found == folders_.end()) return core::Error{"No folder was chosen for this export"};
        // Copied so that the checks below run without the lock.
        folder = found->second;
    }
    auto relative = export_file_name(name);
    if (!relative.ok()) return core::Error{relative.error()};
    fs::path path = (folder / relative.value()).lexically_normal();
    if (!inside(folder, path)) return core::Error{"Refused to write \"" + name + "\""};
    return path;
}

void register_export_folder_commands(core::CommandTable& table, ExportFolders& folders,
                                     FolderChooser choose) {
    table.add("export_folder_choose", {{"title", ArgKind::text}},
              [&folders, choose = std::move(choose)](const json& args) -> CommandResult {
                  auto chosen = choose(args.at("title").get<std::string>());
                  // Cancelling is a normal outcome: the page gets null, not an error.
                  if (!chosen) return json(nullptr);
                  // The containment check compares paths by their parts, so the stored folder must
                  // be absolute and normal.
                  const fs::path folder = fs::absolute(*chosen).lexically_normal();
                  return json{{"folder", folders.add(folder)}, {"name", folder.string()}};
              });
    table.add("export_folder_write",
              {{"folder", ArgKind::number}, {"path", ArgKind::text}, {"text", ArgKind::text}},
              [&folders](const json& args) -> CommandResult {
                  auto path = folders.target(args.at("folder").get<std::int64_t>(),
                                             args.at("path").get<std::string>());
                  if (!path.ok()) return core::Error{path.error()};
                  auto written = write_file(path.value(), args.at("text").get<std::string>());
                  if (!written.ok()) return core::Error{written.error()};
                  return json(nullptr);
              });
}

}  // namespace tallyfern::app
