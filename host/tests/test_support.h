// Small helpers shared by the host tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "result.h"

namespace tallyfern::tests {

// The error of a result, or a marker that can never equal an expected error.
template <class T>
std::string error_text(const core::Result<T>& result) {
    return result.ok() ? "(no error)" : result.error();
}

inline nlohmann::json::array_t parse_params(std::string_view json_text) {
    return nlohmann::json::parse(json_text).get<nlohmann::json::array_t>();
}

}  // namespace tallyfern::tests
