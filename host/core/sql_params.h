// Turns the JSON parameters of a statement into values SQLite can bind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>
#include <vector>

#include "result.h"

namespace tallyfern::core {

// A value ready to bind: NULL, INTEGER, REAL or TEXT. Text views into the JSON it came from.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string_view>;

inline constexpr std::string_view kUnsupportedParameter =
    "unsupported parameter type: only null, number, string and boolean are allowed";

// Converts positional parameters in order; the first unsupported one fails the whole list.
Result<std::vector<SqlValue>> to_sql_values(const nlohmann::json::array_t& params);

}  // namespace tallyfern::core
