#include "fetch_allow_list.h"

#include <curl/curl.h>

#include <algorithm>
#include <optional>

namespace tallyfern::core {

namespace {

constexpr std::string_view kHttpsPort = "443";

// A part of the URL as libcurl parsed it; nullopt when the URL has no such part.
std::optional<std::string> url_part(CURLU* handle, CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string copy(text);
    curl_free(text);
    return copy;
}

std::string ascii_lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

bool is_label_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// One or more dot-separated labels of lower-case letters, digits and "-".
bool is_label_list(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    if (text.find("..") != std::string_view::npos) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '.' || is_label_char(c); });
}

bool is_private_network_host(std::string_view host, std::string_view domain) {
    const std::string suffix = "." + std::string(domain);
    if (host.size() <= suffix.size() || !host.ends_with(suffix)) return false;
    return is_label_list(host.substr(0, host.size() - suffix.size()));
}

}  // namespace

void AllowedUrl::Free::operator()(Curl_URL* handle) const { curl_url_cleanup(handle); }

SyncHosts configured_sync_hosts() {
    return {TALLYFERN_HOSTED_SYNC_HOST, TALLYFERN_PRIVATE_NETWORK_DOMAIN};
}

Result<AllowedUrl> allow_fetch_url(std::string_view url, const SyncHosts& hosts) {
    const Error invalid{"This URL is not valid"};
    // libcurl reads a C string: a NUL would hide the rest of the URL from the check.
    if (url.find('\0') != std::string_view::npos) return invalid;
    std::unique_ptr<CURLU, void (*)(CURLU*)> handle(curl_url(), curl_url_cleanup);
    if (handle == nullptr) return Error{"Out of memory"};
    // Any scheme parses, so that the refusal names it; only http and https are ever sent.
    if (curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(),
                     CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return invalid;
    }
    // The message never repeats the URL: user info or a malformed one could carry a password.
    if (url_part(handle.get(), CURLUPART_USER) || url_part(handle.get(), CURLUPART_PASSWORD) ||
        url_part(handle.get(), CURLUPART_OPTIONS)) {
        return Error{"URLs with a user name or password are not allowed"};
    }

    const std::string scheme = ascii_lower(url_part(handle.get(), CURLUPART_SCHEME).value_or(""));
    const std::string host = ascii_lower(url_part(handle.get(), CURLUPART_HOST).value_or(""));
    const auto explicit_port = url_part(handle.get(), CURLUPART_PORT);
    const auto port = url_part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);

    bool allowed = false;
    bool loopback = false;
    if (scheme == "https") {
        allowed =
            port == kHttpsPort && (host == hosts.hosted_sync_host ||
                                   is_private_network_host(host, hosts.private_network_domain));
    } else if (scheme == "http") {
        loopback = allowed = host == "localhost" || host == "127.0.0.1";
    }
    if (!allowed) {
        std::string origin = scheme + "://" + host;
        if (explicit_port) origin += ":" + *explicit_port;
        return Error{"This server is not allowed: " + origin};
    }
    return AllowedUrl(handle.release(), loopback);
}

}  // namespace tallyfern::core
