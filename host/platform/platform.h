// The seams between the platform-neutral host and one desktop platform.
// Each platform (GTK today; macOS and Windows on paper, see docs/platforms.md)
// provides these functions in its own folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "result.h"

namespace tallyfern::platform {

// Per-application data directory for the identifier, not yet created.
Result<std::filesystem::path> app_data_directory(const std::string& app_id);

// Runs `job` on the main (window) thread, soon; callable from any thread.
void post_to_main_thread(std::function<void()> job);

}  // namespace tallyfern::platform
