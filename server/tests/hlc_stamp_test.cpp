/*
 * Runs a table of stamps through stamp_milliseconds, which gives the milliseconds of a well-formed
 * stamp and nullopt for any other text. The accepted shape is 13 ASCII digits, a dash, 4 digits, a
 * dash and a node id that is not empty and has no line break.
 */
#include "hlc_stamp.h"

#include <gtest/gtest.h>

namespace {

using tallyfern::sync::stamp_milliseconds;

struct StampCase {
    std::string text;
    std::optional<std::int64_t> millis;
};

TEST(HlcStamp, MatchesTheClientsPattern) {
    // An all-zero time is a valid 0, distinct from nullopt. The Arabic-Indic literal is split
    // because a hex escape takes in every hex digit after it, so \xA1 would swallow the 7 and the
    // zeros.
    const StampCase cases[] = {
        {"1700000000000-0000-abc", 1700000000000},
        {"0000000000000-9999-x", 0},
        {"1700000000000-0003-5b3c1f8e-2d4a-4c1e-9f7a-0123456789ab", 1700000000000},
        {"1700000000000-0000--", 1700000000000},            // node id "-" is one character
        {"1700000000000-0000-n\xC3\xA9ud", 1700000000000},  // non-ASCII node id
        {"123-0001-abc", std::nullopt},                     // short milliseconds
        {"1700000000000-001-abc", std::nullopt},            // short counter
        {"1700000000000-0000-", std::nullopt},              // empty node id
        {"1700000000000-0000", std::nullopt},
        {"17000000000000-0000-abc", std::nullopt},  // 14 digits
        {"170000000000a-0000-abc", std::nullopt},
        {"1700000000000_0000-abc", std::nullopt},
        {"1700000000000-0000_abc", std::nullopt},
        {"1700000000000-0000-ab\nc", std::nullopt},  // line breaks end the node id
        {"1700000000000-0000-abc\r", std::nullopt},
        {"1700000000000-0000-a\xE2\x80\xA8", std::nullopt},  // U+2028
        {"1700000000000-0000-a\xE2\x80\xA9", std::nullopt},  // U+2029
        {"\xD9\xA1"
         "700000000000-0000-abc",
         std::nullopt},  // Arabic-Indic digit
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stamp_milliseconds(c.text), c.millis) << c.text;
    }
}

}  // namespace
