/*
 * Writes a change as compact JSON and computes the size of that JSON without building it. Both
 * sides share needs_escape and short_escape, so the computed size follows the written text; a
 * change to the escaping or to the member names must be made on both sides.
 */
#include "wire_json.h"

namespace tallyfern::sync {
namespace {

constexpr std::string_view kHex = "0123456789abcdef";

// The escape for one byte, or empty when the byte goes out as itself.
std::string_view short_escape(char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return {};
    }
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and be
// taken for control characters.
bool needs_escape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

std::size_t json_string_size(std::string_view text) {
    std::size_t size = text.size() + 2;
    for (char c : text) {
        if (needs_escape(c)) size += short_escape(c).empty() ? 5 : short_escape(c).size() - 1;
    }
    return size;
}

}  // namespace

// Runs of bytes that go out as themselves are appended whole.
void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    // Start of the bytes not yet written; after each escape it moves just past the escaped byte.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!needs_escape(c)) continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (std::string_view escape = short_escape(c); !escape.empty()) {
            out.append(escape);
        } else {
            auto byte = static_cast<unsigned char>(c);
            out.append("\\u00");
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    // Writes what follows the last escape, or the whole text when nothing needed one.
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

void append_change_json(std::string& out, const ChangeView& change) {
    out.append("{\"entity\":");
    append_json_string(out, change.entity);
    out.append(",\"id\":");
    append_json_string(out, change.id);
    out.append(",\"field\":");
    append_json_string(out, change.field);
    out.append(",\"value\":");
    // The value is already JSON and goes out unchanged; quoting it here would turn an object or
    // number into a string.
    out.append(change.value_json);
    out.append(",\"hlc\":");
    append_json_string(out, change.hlc);
    out.push_back('}');
}

std::size_t change_json_size(const ChangeRecord& change) {
    // Counts the punctuation and member names only; the quotes around the four strings come from
    // json_string_size.
    constexpr std::size_t kFrame =
        std::string_view("{\"entity\":,\"id\":,\"field\":,\"value\":,\"hlc\":}").size();
    return kFrame + json_string_size(change.entity) + json_string_size(change.id) +
           json_string_size(change.field) + change.value_json.size() + json_string_size(change.hlc);
}

}  // namespace tallyfern::sync
