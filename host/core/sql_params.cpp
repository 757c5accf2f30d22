/*
 * Maps JSON parameters to the kinds of value SQLite binds, keeping list order so that positions
 * still match. to_sql_values stops at the first element that to_sql_value refuses. Text isn't
 * copied: the views point into the strings of params, which must stay alive and unchanged while
 * the values are in use.
 */
#include "sql_params.h"

#include <limits>

namespace tallyfern::core {

namespace {

using nlohmann::json;

Result<SqlValue> to_sql_value(const json& param) {
    switch (param.type()) {
        case json::value_t::null:
            return SqlValue{nullptr};
        case json::value_t::boolean:
            return SqlValue{std::int64_t{param.get<bool>() ? 1 : 0}};
        case json::value_t::number_integer:
            return SqlValue{param.get<std::int64_t>()};
        case json::value_t::number_unsigned: {
            // Non-negative integers arrive unsigned; beyond int64 they become the nearest REAL.
            const auto value = param.get<std::uint64_t>();
            // 9223372036854775807 still fits and stays an INTEGER; 9223372036854775808 goes on to
            // the REAL below.
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return SqlValue{static_cast<std::int64_t>(value)};
            }
            return SqlValue{static_cast<double>(value)};
        }
        case json::value_t::number_float:
            return SqlValue{param.get<double>()};
        case json::value_t::string:
            return SqlValue{std::string_view{param.get_ref<const std::string&>()}};
        // Arrays and objects end up here.
        default:
            return Error{std::string(kUnsupportedParameter)};
    }
}

}  // namespace

Result<std::vector<SqlValue>> to_sql_values(const nlohmann::json::array_t& params) {
    std::vector<SqlValue> values;
    values.reserve(params.size());
    for (const auto& param : params) {
        auto value = to_sql_value(param);
        if (!value.ok()) return Error{value.error()};
        values.push_back(value.value());
    }
    return values;
}

}  // namespace tallyfern::core
