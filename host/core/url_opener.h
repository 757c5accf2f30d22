// open_url: hands a web or mail link to the desktop's default handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "command_table.h"

// Only http, https and mailto links leave the app; any other scheme is refused.
Status check_openable_url(std::string_view url);

// Opens an already checked URL with the system's default handler.
using UrlLauncher = std::function<Status(const std::string& url)>;

// The command open_url {"url"}: checks the link, hands it to `launch` and answers null.
CommandResult open_url(const nlohmann::json& args, const UrlLauncher& launch);
