// Writing changes as the compact JSON the wire carries.
#pragma once

#include <string>
#include <string_view>

#include "change_record.h"

namespace tallyfern::sync {

// Appends `text` (valid UTF-8) as a JSON string literal.
void append_json_string(std::string& out, std::string_view text);

// Appends the change as a compact JSON object with members entity, id, field, value, hlc.
void append_change_json(std::string& out, const ChangeView& change);

// The size of the change's JSON object, as append_change_json would write it.
std::size_t change_json_size(const ChangeRecord& change);

}  // namespace tallyfern::sync
