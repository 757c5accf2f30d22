/*
 * Cheap string tests that tell which changes take part in superseding.
 */
#include "superseded.h"

namespace tallyfern::sync {

bool is_page_content(std::string_view entity, std::string_view field) {
    return entity == kSupersededEntity && field == kSupersededField;
}

bool supersedes_older(std::string_view value_json) {
    // Emptiness comes first: front() needs a character.
    return !value_json.empty() && value_json.front() == '"' &&
           value_json.size() <= kMaxReadableContentJson;
}

}  // namespace tallyfern::sync
