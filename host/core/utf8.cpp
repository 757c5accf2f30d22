/*
 * Checks and repairs UTF-8. The check hands the whole buffer to simdjson; the repair walks it with
 * scan, which asks classify how many continuation bytes a lead needs and which values the first
 * may have. scan returns a length of at least 1, so the loop in to_valid_utf8 moves forward and
 * ends.
 */
#include "utf8.h"

#include <simdjson.h>

namespace tallyfern::core {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
    std::size_t continuations;
    // Allowed range of the first continuation byte; it excludes overlong forms,
    // surrogates and code points above U+10FFFF.
    unsigned char first_min;
    unsigned char first_max;
};

// False for a byte that can't start a multi-byte sequence: 80 to BF, C0, C1 and F5 to FF. scan
// deals with ASCII before calling this.
bool classify(unsigned char lead, LeadByte& out) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        out = {1, 0x80, 0xBF};
    } else if (lead == 0xE0) {
        out = {2, 0xA0, 0xBF};
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        out = {2, 0x80, 0xBF};
    } else if (lead == 0xED) {
        out = {2, 0x80, 0x9F};
    } else if (lead == 0xF0) {
        out = {3, 0x90, 0xBF};
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        out = {3, 0x80, 0xBF};
    } else if (lead == 0xF4) {
        out = {3, 0x80, 0x8F};
    } else {
        return false;
    }
    return true;
}

struct Sequence {
    std::size_t length;  // of the well-formed sequence, or of the maximal invalid subpart
    bool valid;
};

// Needs i inside bytes. E2 82 41 gives length 2, invalid, and 41 is then scanned by itself. ED A0
// 80 stops at A0, which is above 9F, so each of its three bytes becomes a replacement.
Sequence scan(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return {1, true};
    LeadByte kind{};
    if (!classify(lead, kind)) return {1, false};
    std::size_t length = 1;
    while (length <= kind.continuations && i + length < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[i + length]);
        const unsigned char min = length == 1 ? kind.first_min : 0x80;
        const unsigned char max = length == 1 ? kind.first_max : 0xBF;
        if (next < min || next > max) break;
        ++length;
    }
    return {length, length == kind.continuations + 1};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    // Only a first estimate: a replacement takes three bytes, so repaired text can outgrow the
    // input.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Sequence sequence = scan(bytes, i);
        if (sequence.valid) {
            out += bytes.substr(i, sequence.length);
        } else {
            out += kReplacement;
        }
        i += sequence.length;
    }
    return out;
}

}  // namespace tallyfern::core
