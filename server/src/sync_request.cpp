#include "sync_request.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "hlc_stamp.h"
#include "wire_json.h"

namespace tallyfern::sync {
namespace {

using nlohmann::json;

// Values are re-serialised recursively; this keeps a hostile body from exhausting the stack.
constexpr int kMaxDepth = 256;
// Cursors are JSON numbers on the client, so only exactly representable integers are meaningful.
constexpr double kMaxCursor = 9007199254740992.0;  // 2^53

// Brackets outside strings, counted before parsing: cheaper than a parser callback.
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

std::optional<json> parse_json(std::string_view body, bool& bad_unicode) {
    try {
        return json::parse(body);
    } catch (const json::parse_error& e) {
        // Browsers serialise a lone UTF-16 surrogate (half of a split emoji) as "\udXXX",
        // which is not storable text. Only a change's strings can hold one, so it is that
        // change that is refused: the client then sets it aside instead of failing for ever.
        bad_unicode = std::string_view(e.what()).find("surrogate") != std::string_view::npos;
    } catch (const json::exception&) {
        // number out of range and the like: plain bad JSON
    }
    return std::nullopt;
}

bool is_text(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string();
}

std::optional<ChangeRecord> read_change(const json& item, const ChangeRules& rules,
                                        std::int64_t now_ms) {
    if (!item.is_object() || !is_text(item, "hlc") || !is_text(item, "entity") ||
        !is_text(item, "id") || !is_text(item, "field") || !item.contains("value")) {
        return std::nullopt;
    }
    ChangeRecord change{item["hlc"].get<std::string>(), item["entity"].get<std::string>(),
                        item["id"].get<std::string>(), item["field"].get<std::string>(),
                        item["value"].dump()};
    std::optional<std::int64_t> millis = stamp_milliseconds(change.hlc);
    if (!millis || *millis - now_ms > rules.clock_margin_ms) return std::nullopt;
    if (change_json_size(change) > rules.max_change_bytes) return std::nullopt;
    return change;
}

std::variant<std::optional<std::int64_t>, RequestRefusal> read_cursor(const json& value) {
    if (value.is_null()) return std::optional<std::int64_t>{};
    if (value.is_number_unsigned() || value.is_number_integer()) {
        if (value.is_number_integer() && value.get<std::int64_t>() < 0) {
            return RequestRefusal{"invalid_cursor"};
        }
        auto cursor = value.get<std::uint64_t>();
        if (cursor > static_cast<std::uint64_t>(kMaxCursor))
            return RequestRefusal{"invalid_cursor"};
        return std::optional<std::int64_t>{static_cast<std::int64_t>(cursor)};
    }
    if (value.is_number_float()) {
        double cursor = value.get<double>();
        if (cursor >= 0 && cursor <= kMaxCursor && std::floor(cursor) == cursor) {
            return std::optional<std::int64_t>{static_cast<std::int64_t>(cursor)};
        }
    }
    return RequestRefusal{"invalid_cursor"};
}

}  // namespace

std::variant<SyncRequest, RequestRefusal> parse_sync_request(std::string_view body,
                                                             const ChangeRules& rules,
                                                             std::int64_t now_ms) {
    // The envelope is three levels deep, so deeper nesting is always inside a change's value.
    if (nests_deeper_than(body, kMaxDepth)) return RequestRefusal{"invalid_change"};
    bool bad_unicode = false;
    std::optional<json> parsed = parse_json(body, bad_unicode);
    if (!parsed) return RequestRefusal{bad_unicode ? "invalid_change" : "invalid_json"};
    if (!parsed->is_object() || !parsed->contains("cursor") || !parsed->contains("changes") ||
        !(*parsed)["changes"].is_array()) {
        return RequestRefusal{"invalid_request"};
    }

    SyncRequest request;
    auto cursor = read_cursor((*parsed)["cursor"]);
    if (auto* refusal = std::get_if<RequestRefusal>(&cursor)) return *refusal;
    request.cursor = std::get<std::optional<std::int64_t>>(cursor);

    const json& changes = (*parsed)["changes"];
    request.changes.reserve(changes.size());
    for (const json& item : changes) {
        std::optional<ChangeRecord> change = read_change(item, rules, now_ms);
        if (!change) return RequestRefusal{"invalid_change"};
        request.changes.push_back(std::move(*change));
    }
    return request;
}

}  // namespace tallyfern::sync
