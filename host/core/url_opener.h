// open_url: hands a web or mail link to the desktop's default handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "command_table.h"

namespace tallyfern::core {

// Only http, https and mailto links leave the app; any other scheme is refused.
Status check_openable_url(std::string_view url);

// Opens an already checked URL with the system's default handler.
using UrlLauncher = std::function<Status(const std::string& url)>;

// Adds open_url {"url"}, on the main thread so the desktop can hand focus to the browser it
// opens: checks the link, hands it to `launch` and answers null.
void register_url_commands(CommandTable& table, UrlLauncher launch);

}  // namespace tallyfern::core
