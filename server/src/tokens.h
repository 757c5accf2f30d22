// Device tokens: issuing them, and checking a presented token against its stored digest.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tallyfern::sync {

using TokenHash = std::array<unsigned char, 32>;

// A token is "<selector>.<secret>": the selector names the token in lists and finds its row;
// the secret is checked against the stored SHA-256 digest.
struct IssuedToken {
    std::string text;
    std::string selector;
    TokenHash hash;
};

// A fresh token from the system's CSPRNG.
IssuedToken issue_token();

// The selector of a token-shaped text, or nullopt.
std::optional<std::string> token_selector(std::string_view token);

TokenHash hash_token(std::string_view token);

// Constant-time comparison of the token's digest with the stored one.
bool token_matches(std::string_view token, const TokenHash& stored);

// The token of an "Authorization: Bearer <token>" header value, or nullopt.
std::optional<std::string_view> bearer_token(std::string_view authorization);

}  // namespace tallyfern::sync
