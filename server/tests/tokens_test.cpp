/*
 * Checks how tokens are issued, taken apart, matched against their hash and read from a Bearer
 * header. The selector is the part before the separator at index 16, and can be read without the
 * hash. Matching needs the full text.
 */
#include "tokens.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace tallyfern::sync;

TEST(Tokens, IssuedTokensAreFreshAndCarryTheirSelector) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        IssuedToken token = issue_token();
        EXPECT_TRUE(seen.insert(token.text).second);
        EXPECT_EQ(token_selector(token.text), token.selector);
        // Hashing the text again gives the same result, so the hash depends on nothing but the
        // text.
        EXPECT_EQ(token.hash, hash_token(token.text));
        EXPECT_TRUE(token_matches(token.text, token.hash));
    }
}

TEST(Tokens, AnyOtherSecretDoesNotMatch) {
    IssuedToken token = issue_token();
    std::string tampered = token.text;
    // Picks a digit that surely differs, keeping the token's shape valid.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_FALSE(token_matches(tampered, token.hash));
    EXPECT_FALSE(token_matches(issue_token().text, token.hash));
}

TEST(Tokens, SelectorOnlyForTokenShapedText) {
    std::string good = issue_token().text;
    // Each entry spoils the length, the separator or the lower-case hex digits.
    const std::string bad[] = {
        "",
        good.substr(1),
        good + "0",
        std::string(good).replace(16, 1, "-"),
        std::string(good).replace(3, 1, "G"),
        std::string(good).replace(40, 1, "A"),  // upper-case hex is not what we issue
        std::string(81, 'a'),
    };
    EXPECT_TRUE(token_selector(good));
    for (const auto& text : bad) EXPECT_FALSE(token_selector(text)) << text;
}

TEST(Tokens, BearerHeader) {
    // The scheme ignores case and needs a space after it; spaces around the token are dropped, and
    // an empty token counts as none.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Bearer abc", "abc"},       {"bearer abc", "abc"},     {"BEARER   abc  ", "abc"},
        {"Bearer", std::nullopt},    {"Bearer ", std::nullopt}, {"Bearerabc", std::nullopt},
        {"Basic abc", std::nullopt}, {"abc", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& [header, token] : cases) {
        auto found = bearer_token(header);
        EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, token) << header;
    }
}

}  // namespace
