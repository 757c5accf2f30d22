/*
 * Checks that to_valid_utf8 keeps well-formed text byte for byte and puts U+FFFD in place of
 * broken sequences.
 */
#include "utf8.h"

#include <gtest/gtest.h>

using namespace tallyfern::core;

namespace {

constexpr const char* kFffd = "\xEF\xBF\xBD";

// A sequence that is valid as far as it goes gets one mark, so E2 82 gives one. When the second
// byte cannot follow the first, each byte gets its own, so E0 80 80 gives three.
TEST(ToValidUtf8, KeepsWellFormedTextAndReplacesEachMaximalInvalidSubpart) {
    const std::string r = kFffd;
    const struct {
        // Some literals are split because a hex escape swallows every hex digit after it, such as
        // the a after \xFF.
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xFF"
         "a",
         r + "a"},
        {"\x80", r},
        {"\xE2\x82", r},  // truncated sequence at the end
        {"\xE2\x82"
         "a",
         r + "a"},  // truncated sequence before ASCII
        {"\xF0\x9F\x98", r},
        {"\xC0\xAF", r + r},                  // overlong
        {"\xE0\x80\x80", r + r + r},          // overlong
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"\xC3\xA9\xFF\xC3\xA9", "\xC3\xA9" + r + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        EXPECT_EQ(to_valid_utf8(c.input), c.expected);
    }
}

}  // namespace
