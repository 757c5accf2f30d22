// Which stored changes lose their value once a newer change of the same field is stored.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallyfern::sync {

// A page's content is the one large field, and a device needs only its newest readable value,
// so older ones are dropped: the same rule devices prune their own logs by.
inline constexpr std::string_view kSupersededEntity = "page";
inline constexpr std::string_view kSupersededField = "content";
// Content longer than this as JSON text (quotes included) is not read by devices.
inline constexpr std::size_t kMaxReadableContentJson = 1'000'002;

bool is_page_content(std::string_view entity, std::string_view field);

// True for a page content value that devices accept, so that it stands in for every older
// content change of its page: a JSON string of at most kMaxReadableContentJson bytes.
bool supersedes_older(std::string_view value_json);

}  // namespace tallyfern::sync
