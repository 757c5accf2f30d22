#include "url_opener.h"

#include <algorithm>
#include <array>

namespace tallyfern::core {

namespace {

using nlohmann::json;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme in lower case (RFC 3986: a letter, then letters, digits, "+", "-", "."), or
// empty when the text does not start with one followed by ":".
std::string scheme_of(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return {};
    const auto scheme = url.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) return {};
    std::string lower(scheme);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

// Spaces and control characters never belong in a link; a handler could split on them.
bool has_space_or_control(std::string_view url) {
    return std::any_of(url.begin(), url.end(),
                       [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

}  // namespace

Status check_openable_url(std::string_view url) {
    static constexpr std::array<std::string_view, 3> kSchemes{"http", "https", "mailto"};
    const std::string scheme = scheme_of(url);
    if (has_space_or_control(url) ||
        std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end()) {
        return Error{"Only http, https and mailto links can be opened"};
    }
    return Done{};
}

void register_url_commands(CommandTable& table, UrlLauncher launch) {
    table.add(
        "open_url", {{"url", ArgKind::text}},
        [launch = std::move(launch)](const json& args) -> CommandResult {
            const auto& url = args.at("url").get_ref<const std::string&>();
            if (auto checked = check_openable_url(url); !checked.ok())
                return Error{checked.error()};
            if (auto opened = launch(url); !opened.ok()) return Error{opened.error()};
            return json(nullptr);
        },
        Runs::on_main_thread);
}

}  // namespace tallyfern::core
