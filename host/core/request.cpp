#include "request.h"

#include <simdjson.h>

#include <algorithm>

namespace tallyfern::core {

namespace {

using nlohmann::json;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at `at`, or -1 when there is none.
int escape_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_value(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool is_high(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// What one pass over the text finds: its deepest nesting, and a copy with every escape of an
// unpaired surrogate replaced by "\ufffd" (none when there was no such escape).
struct Scan {
    int depth = 0;
    std::optional<std::string> fixed;
};

Scan scan(std::string_view text) {
    Scan found;
    int depth = 0;
    bool in_string = false;
    std::size_t copied = 0;  // text before this offset is already in `found.fixed`
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!in_string) {
            if (c == '"') {
                in_string = true;
            } else if (c == '[' || c == '{') {
                found.depth = std::max(found.depth, ++depth);
            } else if (c == ']' || c == '}') {
                --depth;
            }
            continue;
        }
        if (c == '"') {
            in_string = false;
        } else if (c == '\\') {
            const int unit = escape_at(text, i);
            if (unit < 0) {
                ++i;  // a one-character escape such as \" or \\ .
                continue;
            }
            if (is_high(unit) && is_low(escape_at(text, i + 6))) {
                i += 11;
                continue;
            }
            if (is_high(unit) || is_low(unit)) {
                if (!found.fixed) found.fixed.emplace();
                found.fixed->append(text.substr(copied, i - copied)).append("\\ufffd");
                copied = i + 6;
            }
            i += 5;
        }
    }
    if (found.fixed) found.fixed->append(text.substr(copied));
    return found;
}

Error invalid(std::string_view why) { return Error{"invalid request: " + std::string(why)}; }

// The call in a message read whole; `request.id` is already set.
void read_call(json& message, Request& request) {
    if (!message.is_object()) {
        request.id.reset();
        request.call = invalid("expected a JSON object");
    } else if (const auto cmd = message.find("cmd"); cmd == message.end()) {
        request.call = invalid("missing \"cmd\"");
    } else if (!cmd->is_string()) {
        request.call = invalid("\"cmd\" must be text");
    } else if (const auto given = message.find("args");
               given != message.end() && !given->is_object()) {
        request.call = invalid("\"args\" must be an object");
    } else {
        json args = given != message.end() ? std::move(*given) : json::object();
        request.call = Call{cmd->get<std::string>(), std::move(args)};
    }
}

// The careful reading, for text that is too deep or no JSON: values past the depth limit are
// dropped as they are read, so none is ever built, and the top-level "id" is kept as soon as
// it is complete, before anything later can fail.
Request read_refused(std::string_view text) {
    Request request{std::nullopt, Error{""}};
    bool too_deep = false;
    bool id_next = false;
    bool deep_before_id = false;
    const json::parser_callback_t keep = [&](int depth, json::parse_event_t event, json& value) {
        using Event = json::parse_event_t;
        if (event == Event::object_start || event == Event::array_start) {
            if (depth >= kMaxRequestDepth) too_deep = true;
            return !too_deep;
        }
        if (depth == 1 && event == Event::key) {
            id_next = value == "id";
            deep_before_id = too_deep;
        } else if (depth == 1 && id_next &&
                   (event == Event::value || event == Event::object_end ||
                    event == Event::array_end)) {
            id_next = false;
            // An id with levels dropped from it is not the id that was sent.
            if (too_deep == deep_before_id) request.id = value;
        }
        return true;
    };
    json message = json::parse(text.begin(), text.end(), keep, /*allow_exceptions=*/false);
    if (too_deep) {
        request.call =
            invalid("nested deeper than " + std::to_string(kMaxRequestDepth) + " levels");
    } else if (message.is_discarded()) {
        request.call = invalid("not valid JSON");
    } else {
        read_call(message, request);
    }
    return request;
}

// simdjson's tree as the JSON value nlohmann's parser builds from the same text: integers
// that are not negative are unsigned, and of repeated keys the last one wins.
json to_json(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
        case Type::ARRAY: {
            json array = json::array();
            auto& items = array.get_ref<json::array_t&>();
            for (const auto item : simdjson::dom::array(element)) items.push_back(to_json(item));
            return array;
        }
        case Type::OBJECT: {
            json object = json::object();
            for (const auto [key, value] : simdjson::dom::object(element)) {
                object[std::string(key)] = to_json(value);
            }
            return object;
        }
        case Type::INT64: {
            const auto value = std::int64_t(element);
            return value < 0 ? json(value) : json(static_cast<std::uint64_t>(value));
        }
        case Type::UINT64:
            return std::uint64_t(element);
        case Type::DOUBLE:
            return double(element);
        case Type::STRING:
            return std::string(std::string_view(element));
        case Type::BOOL:
            return bool(element);
        case Type::NULL_VALUE:
            break;
    }
    return nullptr;
}

// Messages up to this size are read by a parser each thread keeps; longer ones by a parser of
// their own, whose buffers (several times the message) go once it is read.
constexpr std::size_t kKeptParserCapacity = 64 * 1024;

// The message as a JSON value when simdjson reads it whole, within the depth limit. Anything
// it refuses (a lone surrogate, a number out of range, too deep, no JSON at all) is left to
// the careful reading, which gives the reason.
std::optional<json> read_quickly(std::string_view text) {
    const auto read = [&](simdjson::dom::parser& parser) -> std::optional<json> {
        simdjson::dom::element root;
        if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        return to_json(root);
    };
    if (text.size() > kKeptParserCapacity) {
        simdjson::dom::parser parser;
        if (parser.allocate(text.size(), kMaxRequestDepth) != simdjson::SUCCESS)
            return std::nullopt;
        return read(parser);
    }
    thread_local simdjson::dom::parser kept;
    thread_local const bool ready =
        kept.allocate(kKeptParserCapacity, kMaxRequestDepth) == simdjson::SUCCESS;
    if (!ready) return std::nullopt;
    return read(kept);
}

// The call of a message read whole.
Request from_message(json& message) {
    Request request{std::nullopt, Error{""}};
    if (message.is_object()) {
        if (const auto id = message.find("id"); id != message.end()) request.id = *id;
    }
    read_call(message, request);
    return request;
}

}  // namespace

Request parse_request(std::string_view text) {
    if (auto message = read_quickly(text)) return from_message(*message);
    // What simdjson refused may still be a request: a lone surrogate is read as U+FFFD, an
    // integer beyond 64 bits as a real.
    const Scan found = scan(text);
    if (found.fixed) text = *found.fixed;
    if (found.depth <= kMaxRequestDepth) {
        json message = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (!message.is_discarded()) return from_message(message);
    }
    return read_refused(text);
}

}  // namespace tallyfern::core
