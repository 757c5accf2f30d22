#include "sync_request.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "hlc_stamp.h"
#include "wire_json.h"

namespace tallyfern::sync {
namespace {

using nlohmann::json;

// The body object, its "changes" array and one change hold a change's value.
constexpr int kEnvelopeDepth = 3;
// Cursors are JSON numbers on the client, so only exactly representable integers are meaningful.
constexpr double kMaxCursorNumber = 9007199254740992.0;  // 2^53

Refusal refused(std::string reason) { return Refusal{400, std::move(reason)}; }

// Brackets outside strings, counted before parsing, so that neither the parser nor the
// re-serialising of values recurses without bound on a hostile body.
bool nests_deeper_than(std::string_view body, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The UTF-16 unit of the "\uXXXX" escape at `at` (just after the backslash), or -1.
int escaped_unit(std::string_view body, std::size_t at) {
    if (at + 5 > body.size() || body[at] != 'u') return -1;
    int unit = 0;
    for (std::size_t k = at + 1; k < at + 5; ++k) {
        int digit = hex_digit(body[k]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// True when a string escapes half of a surrogate pair without the other half. Browsers write
// a split emoji that way; it is not storable text.
bool has_lone_surrogate(std::string_view body) {
    bool in_string = false;
    bool awaiting_low = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (!in_string) {
            in_string = c == '"';
            continue;
        }
        if (c != '\\') {
            if (awaiting_low) return true;
            if (c == '"') in_string = false;
            continue;
        }
        int unit = escaped_unit(body, i + 1);
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (awaiting_low != low) return true;
        awaiting_low = unit >= 0xD800 && unit <= 0xDBFF;
        i += unit >= 0 ? 5 : 1;
    }
    return awaiting_low;
}

bool is_text(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string();
}

struct ChangeCheck {
    std::optional<ChangeRecord> change;  // nullopt: malformed
    bool ahead = false;                  // stamped later than the clock margin allows
};

ChangeCheck read_change(const json& item, const ChangeRules& rules, std::int64_t now_ms) {
    if (!item.is_object() || !is_text(item, "hlc") || !is_text(item, "entity") ||
        !is_text(item, "id") || !is_text(item, "field") || !item.contains("value")) {
        return {};
    }
    ChangeRecord change{item["hlc"].get<std::string>(), item["entity"].get<std::string>(),
                        item["id"].get<std::string>(), item["field"].get<std::string>(),
                        item["value"].dump()};
    std::optional<std::int64_t> millis = stamp_milliseconds(change.hlc);
    if (!millis || change_json_size(change) > rules.max_change_bytes) return {};
    bool ahead = *millis - now_ms > rules.clock_margin_ms;
    return {std::move(change), ahead};
}

std::variant<std::optional<std::int64_t>, Refusal> read_cursor(const json& value) {
    if (value.is_null()) return std::optional<std::int64_t>{};
    if (value.is_number_unsigned() || value.is_number_integer()) {
        if (value.is_number_integer() && value.get<std::int64_t>() < 0) {
            return refused("invalid_cursor");
        }
        auto cursor = value.get<std::uint64_t>();
        if (cursor > static_cast<std::uint64_t>(kMaxCursorNumber)) return refused("invalid_cursor");
        return std::optional<std::int64_t>{static_cast<std::int64_t>(cursor)};
    }
    if (value.is_number_float()) {
        double cursor = value.get<double>();
        if (cursor >= 0 && cursor <= kMaxCursorNumber && std::floor(cursor) == cursor) {
            return std::optional<std::int64_t>{static_cast<std::int64_t>(cursor)};
        }
    }
    return refused("invalid_cursor");
}

}  // namespace

std::variant<SyncRequest, Refusal> parse_sync_request(std::string_view body,
                                                      const ChangeRules& rules,
                                                      std::int64_t now_ms) {
    // Deeper than this is always inside a change's value: that change is refused.
    if (nests_deeper_than(body, kEnvelopeDepth + kMaxValueDepth)) return refused("invalid_change");
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        // Only a change's strings can carry a lone surrogate, so it is that change that is
        // refused: the client then sets it aside instead of failing for ever.
        return refused(has_lone_surrogate(body) ? "invalid_change" : "invalid_json");
    }
    if (!parsed.is_object() || !parsed.contains("cursor") || !parsed.contains("changes") ||
        !parsed["changes"].is_array()) {
        return refused("invalid_request");
    }

    SyncRequest request;
    auto cursor = read_cursor(parsed["cursor"]);
    if (auto* refusal = std::get_if<Refusal>(&cursor)) return *refusal;
    request.cursor = std::get<std::optional<std::int64_t>>(cursor);

    const json& changes = parsed["changes"];
    request.changes.reserve(changes.size());
    bool any_ahead = false;
    for (const json& item : changes) {
        ChangeCheck checked = read_change(item, rules, now_ms);
        if (!checked.change) return refused("invalid_change");
        any_ahead = any_ahead || checked.ahead;
        request.changes.push_back(std::move(*checked.change));
    }
    if (any_ahead) {
        return Refusal{400,
                       "clock_ahead",
                       {{"serverTime", now_ms}, {"maxTime", now_ms + rules.clock_margin_ms}}};
    }
    return request;
}

}  // namespace tallyfern::sync
