#include "json_text.h"

#include <charconv>
#include <iterator>

#include "utf8.h"

namespace tallyfern::core {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Yields whether the text was plain ASCII, found on the way.
bool append_escaped(std::string& out, std::string_view text) {
    std::size_t run = 0;  // start of the bytes not yet copied
    unsigned char seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        seen |= byte;
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        out.append(text, run, i - run);
        run = i + 1;
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
        }
    }
    out.append(text, run, text.size() - run);
    return seen < 0x80;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out += '"';
    // One pass for the common text; bytes that are not UTF-8 are rare enough to write twice.
    if (!append_escaped(out, text) && !is_valid_utf8(text)) {
        out.resize(start + 1);
        append_escaped(out, to_valid_utf8(text));
    }
    out += '"';
}

void append_json_integer(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value).ptr;
    out.append(buffer, end);
}

void append_json_real(std::string& out, double value) {
    char buffer[32];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value).ptr;
    const std::string_view written(buffer, static_cast<std::size_t>(end - buffer));
    out += written;
    // A whole-valued real stays a real when read back, as in nlohmann's output ("2.0").
    if (written.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace tallyfern::core
