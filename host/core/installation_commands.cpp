/*
 * Answers installation_id with the machine id and the database's folder, joined by a newline. The
 * folder is worked out once, at registration; the machine id is read again on each call.
 */
#include "installation_commands.h"

#include <fstream>
#include <string>
#include <system_error>

namespace tallyfern::core {

namespace {

// The machine id of systemd, or of D-Bus on systems without it; empty when neither exists.
std::string machine_id() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        if (file >> id && !id.empty()) return id;
    }
    return {};
}

}  // namespace

void register_installation_commands(CommandTable& table, const std::filesystem::path& database) {
    std::error_code ec;
    // This also resolves a path whose last parts do not exist yet. If it fails, the absolute path
    // is used, then the path as given.
    std::filesystem::path path = std::filesystem::weakly_canonical(database, ec);
    if (ec) path = std::filesystem::absolute(database, ec);
    if (ec) path = database;
    const std::filesystem::path folder = path.parent_path();
    table.add("installation_id", {},
              [folder = folder.string()](const nlohmann::json&) -> CommandResult {
                  return nlohmann::json(machine_id() + "\n" + folder);
              });
}

}  // namespace tallyfern::core
