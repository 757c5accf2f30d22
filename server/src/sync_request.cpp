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

struct ChangeCheck {
    std::optional<ChangeRecord> change;  // nullopt: malformed
    bool ahead = false;                  // stamped later than the clock margin allows
};

ChangeCheck check_change(ChangeRecord change, const ChangeRules& rules, std::int64_t now_ms) {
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

// A string as json::dump() writes it: UTF-8 kept, quotes, backslashes and control characters
// escaped.
void append_quoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out.append("\\u00");
                    out.push_back(kHex[(c >> 4) & 0xF]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

// Reads the body as it is parsed, without a document of the whole body: the fields of each
// change go straight into its record and its value into compact JSON text, exactly as
// json::dump() writes it (an object or array value through a small document of its own, since
// dump() sorts keys). A key given twice counts as a document counts it: the last one holds.
class BodyReader final : public nlohmann::json_sax<json> {
  public:
    BodyReader(const ChangeRules& rules, std::int64_t now_ms) : rules_(rules), now_ms_(now_ms) {}

    std::variant<SyncRequest, Refusal> result() {
        if (!top_is_object_ || !cursor_ || !changes_is_array_) return refused("invalid_request");
        auto cursor = read_cursor(*cursor_);
        if (auto* refusal = std::get_if<Refusal>(&cursor)) return *refusal;
        if (malformed_) return refused("invalid_change");
        if (ahead_) {
            return Refusal{
                400,
                "clock_ahead",
                {{"serverTime", now_ms_}, {"maxTime", now_ms_ + rules_.clock_margin_ms}}};
        }
        request_.cursor = std::get<std::optional<std::int64_t>>(cursor);
        return std::move(request_);
    }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool binary(binary_t&) override { return true; }  // never produced from JSON text

    bool string(string_t& value) override {
        Place at = place();
        // Copied, not moved: the lexer then keeps its buffer for the next string.
        if (at == Place::change_text) {
            text_field_->assign(value);
            present_ |= text_bit_;
            not_text_ &= ~text_bit_;
        } else if (at == Place::change_value) {
            item_.value_json.clear();
            item_.value_json.reserve(value.size() + 2);
            append_quoted(item_.value_json, value);
            has_value_ = true;
        } else {
            take(at, std::move(value));
        }
        return true;
    }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        (stack_.back() == Frame::value ? value_key_ : key_).assign(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // The envelope's objects and arrays as far as the exchange reads them; `skip` is anything
    // it does not read.
    enum class Frame { top, changes, change, value, skip };
    // Where a value that starts now belongs.
    enum class Place { top, cursor, changes, item, change_text, change_value, in_value, ignored };

    Place place() {
        if (stack_.empty()) return Place::top;
        switch (stack_.back()) {
            case Frame::top:
                if (key_ == "cursor") return Place::cursor;
                if (key_ == "changes") return Place::changes;
                return Place::ignored;
            case Frame::changes:
                return Place::item;
            case Frame::change:
                if (key_ == "value") return Place::change_value;
                return select_text_field(key_) ? Place::change_text : Place::ignored;
            case Frame::value:
                return Place::in_value;
            case Frame::skip:
                break;
        }
        return Place::ignored;
    }

    bool select_text_field(std::string_view name) {
        static constexpr std::string_view kNames[] = {"hlc", "entity", "id", "field"};
        std::string* fields[] = {&item_.hlc, &item_.entity, &item_.id, &item_.field};
        for (unsigned i = 0; i < 4; ++i) {
            if (name == kNames[i]) {
                text_field_ = fields[i];
                text_bit_ = 1U << i;
                return true;
            }
        }
        return false;
    }

    bool scalar(json value) {
        take(place(), std::move(value));
        return true;
    }

    // A value that is not one of a change's text fields given as text.
    void take(Place at, json value) {
        switch (at) {
            case Place::top:
                top_is_object_ = false;
                break;
            case Place::cursor:
                cursor_ = std::move(value);
                break;
            case Place::changes:
                changes_is_array_ = false;
                break;
            case Place::item:
                malformed_ = true;
                break;
            case Place::change_text:
                present_ |= text_bit_;
                not_text_ |= text_bit_;
                break;
            case Place::change_value:
                item_.value_json = value.dump();
                has_value_ = true;
                break;
            case Place::in_value:
                add_to_value(std::move(value));
                break;
            case Place::ignored:
                break;
        }
    }

    bool open(json container) {
        Place at = place();
        Frame frame = Frame::skip;
        if (at == Place::top && container.is_object()) {
            frame = Frame::top;
        } else if (at == Place::changes && container.is_array()) {
            changes_is_array_ = true;
            request_.changes.clear();
            malformed_ = false;
            ahead_ = false;
            frame = Frame::changes;
        } else if (at == Place::item && container.is_object()) {
            item_ = {};
            has_value_ = false;
            present_ = 0;
            not_text_ = 0;
            frame = Frame::change;
        } else if (at == Place::change_value) {
            value_ = std::move(container);
            value_stack_.assign(1, &value_);
            has_value_ = true;
            frame = Frame::value;
        } else if (at == Place::in_value) {
            value_stack_.push_back(add_to_value(std::move(container)));
            frame = Frame::value;
        } else {
            take(at, std::move(container));  // an object or array where the exchange has none
        }
        stack_.push_back(frame);
        return true;
    }

    bool close() {
        Frame frame = stack_.back();
        stack_.pop_back();
        if (frame == Frame::change) finish_change();
        if (frame == Frame::value) {
            value_stack_.pop_back();
            if (value_stack_.empty()) item_.value_json = value_.dump();
        }
        return true;
    }

    json* add_to_value(json value) {
        json& parent = *value_stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        json& slot = parent[value_key_];
        slot = std::move(value);
        return &slot;
    }

    void finish_change() {
        constexpr unsigned kAllText = 0xF;
        ChangeCheck checked;
        if (has_value_ && present_ == kAllText && not_text_ == 0) {
            checked = check_change(std::move(item_), rules_, now_ms_);
        }
        if (!checked.change) {
            malformed_ = true;
            return;
        }
        ahead_ = ahead_ || checked.ahead;
        request_.changes.push_back(std::move(*checked.change));
    }

    const ChangeRules& rules_;
    std::int64_t now_ms_;
    std::vector<Frame> stack_;
    std::string key_;
    bool top_is_object_ = true;
    std::optional<json> cursor_;
    bool changes_is_array_ = false;
    SyncRequest request_;
    bool malformed_ = false;
    bool ahead_ = false;
    // The change being read: which text fields it has given, and which of them last as
    // something other than text.
    ChangeRecord item_;
    std::string* text_field_ = nullptr;
    unsigned text_bit_ = 0;
    unsigned present_ = 0;
    unsigned not_text_ = 0;
    bool has_value_ = false;
    json value_;
    std::vector<json*> value_stack_;
    std::string value_key_;
};

}  // namespace

std::variant<SyncRequest, Refusal> parse_sync_request(std::string_view body,
                                                      const ChangeRules& rules,
                                                      std::int64_t now_ms) {
    // Deeper than this is always inside a change's value: that change is refused.
    if (nests_deeper_than(body, kEnvelopeDepth + kMaxValueDepth)) return refused("invalid_change");
    BodyReader reader(rules, now_ms);
    if (!json::sax_parse(body, &reader)) {
        // Only a change's strings can carry a lone surrogate, so it is that change that is
        // refused: the client then sets it aside instead of failing for ever.
        return refused(has_lone_surrogate(body) ? "invalid_change" : "invalid_json");
    }
    return reader.result();
}

}  // namespace tallyfern::sync
