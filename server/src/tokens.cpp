/*
 * Makes device tokens from random bytes and takes them apart again when a client presents one. On
 * the way in, bearer_token cuts the token out of the header, token_selector checks its shape and
 * gives the key for finding the row, and token_matches compares digests.
 */
#include "tokens.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace tallyfern::sync {
namespace {

constexpr std::size_t kSelectorBytes = 8;
constexpr std::size_t kSecretBytes = 32;

std::string random_hex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    // RAND_bytes returns 1 only on success; with any other result the buffer must not become a
    // token.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("the system's random generator failed");
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string hex;
    for (char c : raw) {
        // Where char is signed, a byte such as 0xF0 would be negative and index outside kHex.
        auto byte = static_cast<unsigned char>(c);
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0xF]);
    }
    return hex;
}

bool is_lower_hex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

IssuedToken issue_token() {
    IssuedToken token;
    token.selector = random_hex(kSelectorBytes);
    token.text = token.selector + "." + random_hex(kSecretBytes);
    // The digest covers the whole text, selector and dot included, so token_matches needs the full
    // token too, not just the secret.
    token.hash = hash_token(token.text);
    return token;
}

std::optional<std::string> token_selector(std::string_view token) {
    constexpr std::size_t kSelectorChars = 2 * kSelectorBytes;
    // The length must be 16 + 1 + 64 = 81 characters. Testing it first keeps the index and both
    // substr calls in range.
    if (token.size() != kSelectorChars + 1 + 2 * kSecretBytes || token[kSelectorChars] != '.' ||
        !is_lower_hex(token.substr(0, kSelectorChars)) ||
        !is_lower_hex(token.substr(kSelectorChars + 1))) {
        return std::nullopt;
    }
    return std::string(token.substr(0, kSelectorChars));
}

TokenHash hash_token(std::string_view token) {
    TokenHash hash{};
    unsigned int size = 0;
    if (EVP_Digest(token.data(), token.size(), hash.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != hash.size()) {
        throw std::runtime_error("SHA-256 failed");
    }
    return hash;
}

bool token_matches(std::string_view token, const TokenHash& stored) {
    TokenHash given = hash_token(token);
    return CRYPTO_memcmp(given.data(), stored.data(), given.size()) == 0;
}

std::optional<std::string_view> bearer_token(std::string_view authorization) {
    constexpr std::string_view kScheme = "bearer";
    // With `<=`, a bare "Bearer" is refused here and the index of the space below stays in range.
    if (authorization.size() <= kScheme.size() ||
        !iequals(authorization.substr(0, kScheme.size()), kScheme) ||
        authorization[kScheme.size()] != ' ') {
        return std::nullopt;
    }
    // The result is a view into the caller's header value and is valid only as long as that text
    // is.
    std::string_view token = authorization.substr(kScheme.size());
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.remove_suffix(1);
    if (token.empty()) return std::nullopt;
    return token;
}

}  // namespace tallyfern::sync
