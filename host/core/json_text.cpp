#include "json_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "utf8.h"

namespace tallyfern::core {

namespace {

constexpr char kHex[] = "0123456789abcdef";

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Whether any of the eight bytes of `word` is a control character, a quote or a backslash:
// text is checked a word at a time, and only words holding one are looked at byte by byte.
bool needs_escaping(std::uint64_t word) {
    const auto zero_in = [](std::uint64_t value) { return (value - kEveryByte) & ~value; };
    const std::uint64_t control = (word - 0x20 * kEveryByte) & ~word;
    const std::uint64_t quote = zero_in(word ^ ('"' * kEveryByte));
    const std::uint64_t backslash = zero_in(word ^ ('\\' * kEveryByte));
    return ((control | quote | backslash) & kHighBits) != 0;
}

// Yields whether the text was plain ASCII, found on the way.
bool append_escaped(std::string& out, std::string_view text) {
    std::size_t run = 0;  // start of the bytes not yet copied
    unsigned char seen = 0;
    std::uint64_t seen_words = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::uint64_t word; i + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if (!needs_escaping(word)) {
                seen_words |= word;
                i += sizeof word - 1;
                continue;
            }
        }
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
    return seen < 0x80 && (seen_words & kHighBits) == 0;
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
