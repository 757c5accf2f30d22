/*
 * Sends one request through a fresh libcurl handle and blocks until the response is whole or the
 * transfer stops. Two callbacks share a Transfer on the sender's stack: one gathers the body up to
 * a limit, the other polls the caller's cancel flag. libcurl reports either stop as an error code,
 * which is turned into a readable reason together with what the Transfer recorded.
 */
#include "http_client.h"

#include <curl/curl.h>

#include <memory>

namespace tallyfern::core {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Transfer {
    const std::atomic<bool>& cancelled;
    std::size_t max_bytes;
    std::string body;
    // Tells a body cut off by collect_body from other write errors, which end with the same code.
    bool too_large = false;
};

size_t collect_body(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The body never grows past max_bytes, so this subtraction cannot wrap. With a limit of 10 and
    // 8 bytes held, a chunk of 2 fits and one of 3 stops the transfer.
    if (bytes > transfer.max_bytes - transfer.body.size()) {
        transfer.too_large = true;
        return 0;  // libcurl stops the transfer
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// libcurl calls this often while the transfer runs, and about once a second when it idles.
int check_cancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero answer makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<Transfer*>(user)->cancelled.load() ? 1 : 0;
}

bool curl_ready() {
    // A local static is set up once even when threads race here; a failed start is remembered, not
    // retried.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

using CurlHandle = std::unique_ptr<CURL, void (*)(CURL*)>;
using HeaderList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

// libcurl drops a header written "Name:"; "Name;" is its way to send one with an empty value.
std::string header_line(const std::string& name, const std::string& value) {
    return value.empty() ? name + ";" : name + ": " + value;
}

bool build_headers(HeaderList& list, const HttpRequest& request) {
    const auto append = [&list](const std::string& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown == nullptr) return false;
        // The new pointer heads the same nodes, so the old one is let go, not freed. When the
        // append fails, the list still owns what it had.
        list.release();
        list.reset(grown);
        return true;
    };
    bool typed = false;
    for (const auto& [name, value] : request.headers) {
        // The comparison ignores case, so "content-type" counts too.
        typed = typed || curl_strequal(name.c_str(), "Content-Type");
        if (!append(header_line(name, value))) return false;
    }
    // No 100-continue pause before large bodies, and no form content type the caller never set.
    return append("Expect:") && (typed || append("Content-Type:"));
}

void set_method(CURL* curl, const HttpRequest& request) {
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        // With NOBODY libcurl does not wait for a body that a HEAD response never carries.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        // libcurl does not copy the body, so `request` must stay unchanged until the transfer
        // ends. The explicit size lets the body hold NUL bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        // POSTFIELDS already implies POST; for PUT or DELETE only the method word is replaced.
        if (request.method != "POST") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
    }
}

Error failure(CURLcode code, const Transfer& transfer, const HttpRequest& request,
              const char* detail) {
    if (code == CURLE_ABORTED_BY_CALLBACK) return Error{"Request cancelled"};
    // The first test catches a body that outgrew the limit on arrival, the second a size libcurl
    // itself refused.
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        return Error{"The response is larger than " + std::to_string(transfer.max_bytes / kMiB) +
                     " MiB"};
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        return Error{"The request timed out after " + std::to_string(request.timeout_ms) + " ms"};
    }
    return Error{std::string("Request failed: ") +
                 (detail[0] != '\0' ? detail : curl_easy_strerror(code))};
}

}  // namespace

Result<HttpResponse> send_http_request(const AllowedUrl& url, const HttpRequest& request,
                                       const std::atomic<bool>& cancelled,
                                       std::size_t max_response_bytes) {
    if (cancelled.load()) return Error{"Request cancelled"};
    if (!curl_ready()) return Error{"Request failed: the HTTP client could not start"};
    CurlHandle handle(curl_easy_init(), curl_easy_cleanup);
    HeaderList headers(nullptr, curl_slist_free_all);
    if (handle == nullptr || !build_headers(headers, request)) return Error{"Out of memory"};
    CURL* curl = handle.get();

    Transfer transfer{cancelled, max_response_bytes, {}};
    char detail[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_CURLU, url.handle());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to a host that the allow-list never checked.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (url.loopback()) curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals would hit whichever thread
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tallyfern");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_response_bytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress callback only while NOPROGRESS is 0; without this, a cancel would
    // go unseen.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_cancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    set_method(curl, request);

    const CURLcode code = curl_easy_perform(curl);
    // An HTTP error status is no transfer failure: a 404 or 500 is returned below as a response.
    if (code != CURLE_OK) return failure(code, transfer, request, detail);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{status, std::move(transfer.body)};
}

}  // namespace tallyfern::core
