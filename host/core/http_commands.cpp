/*
 * Registers the commands that let the interface send an HTTP request and cancel it. A fetch checks
 * its arguments, then its URL, then claims its id in the shared registry, and only then sends; the
 * first refusal ends it, so bad input never takes an id. Cancelling reaches the running fetch
 * through the same registry. A response with an error status is still an answer, not a failed
 * command.
 */
#include "http_commands.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tallyfern::core {

namespace {

using nlohmann::json;

// RFC 9110 token characters: what a method or a header name may be made of. ASCII only,
// whatever the locale.
bool is_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // strchr also finds the terminating NUL, so NUL is ruled out before the search.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
    });
}

// No control character but tab: a CR or LF would let a value start a header of its own.
bool is_header_value(std::string_view text) {
    // The bytes are taken as unsigned: as signed chars, those from 0x80 up would be negative and
    // the UTF-8 text they form would be refused.
    return std::none_of(text.begin(), text.end(),
                        [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

// Like the page's fetch: the usual methods in any case become upper case.
std::string normalised_method(const std::string& method) {
    static constexpr std::array<std::string_view, 6> kUsual{"DELETE",  "GET",  "HEAD",
                                                            "OPTIONS", "POST", "PUT"};
    std::string upper = method;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    // Other methods keep their case: "get" becomes "GET", but "patch" stays "patch".
    const bool usual = std::find(kUsual.begin(), kUsual.end(), upper) != kUsual.end();
    return usual ? upper : method;
}

// Turns the arguments into a request or names the first one that is wrong. at() throws when
// "method" is missing, so the command lists it as required text.
Result<HttpRequest> request_from(const json& args) {
    HttpRequest request;
    request.method = normalised_method(args.at("method").get<std::string>());
    if (!is_token(request.method)) return Error{"Invalid HTTP method: " + request.method};

    const auto headers = args.find("headers");
    // For "headers", as for "body" below, null means the same as leaving it out.
    if (headers != args.end() && !headers->is_null()) {
        if (!headers->is_object()) return Error{"\"headers\" must be an object of text values"};
        for (const auto& [name, value] : headers->items()) {
            if (!is_token(name)) return Error{"Invalid header name: " + name};
            // The value is never repeated: it may be the token.
            if (!value.is_string() || !is_header_value(value.get_ref<const std::string&>())) {
                return Error{"Invalid value for header " + name};
            }
            request.headers.emplace_back(name, value.get<std::string>());
        }
    }

    const auto body = args.find("body");
    if (body != args.end() && !body->is_null()) {
        if (!body->is_string()) return Error{"\"body\" must be text"};
        request.body = body->get<std::string>();
    }
    // This runs after the method is normalised, so "get" with a body is refused too. set_method
    // would otherwise leave the body out without a word. An empty body counts as none.
    if (!request.body.empty() && (request.method == "GET" || request.method == "HEAD")) {
        return Error{"A " + request.method + " request cannot have a body"};
    }

    const auto timeout = args.find("timeoutMs");
    // The type is checked before the value is read, since get<long>() throws on text. 1500 passes;
    // 1500.0, "1500" and 0 are refused.
    if (timeout == args.end() || !timeout->is_number_integer() || timeout->get<long>() <= 0) {
        return Error{"\"timeoutMs\" must be a whole number of milliseconds above 0"};
    }
    request.timeout_ms = timeout->get<long>();
    return request;
}

}  // namespace

void register_http_commands(CommandTable& table, RunningRequests& running, FetchSettings settings) {
    const std::vector<RequiredArg> fetch_args{
        {"id", ArgKind::text}, {"url", ArgKind::text}, {"method", ArgKind::text}};
    // The handler owns its settings but only refers to `running`.
    table.add("http_fetch", fetch_args,
              [&running, settings = std::move(settings)](const json& args) -> CommandResult {
                  auto request = request_from(args);
                  if (!request.ok()) return Error{request.error()};
                  auto url =
                      allow_fetch_url(args.at("url").get_ref<const std::string&>(), settings.hosts);
                  if (!url.ok()) return Error{url.error()};

                  const auto& id = args.at("id").get_ref<const std::string&>();
                  // The registration stays in scope until the handler returns, because the
                  // transfer keeps reading its cancel flag.
                  const auto registration = running.start(id);
                  if (registration == nullptr) {
                      return Error{"A request with id " + id + " is already running"};
                  }
                  auto response =
                      send_http_request(url.value(), request.value(), registration->cancelled(),
                                        settings.max_response_bytes);
                  if (!response.ok()) return Error{response.error()};
                  const long status = response.value().status;
                  // As redirects are not followed, a 301 arrives here with "ok" false, like a 404;
                  // 204 gives true.
                  return json{{"status", status},
                              {"ok", status >= 200 && status < 300},
                              {"body", std::move(response.value().body)}};
              });

    // Nothing that cancel() reports goes into this answer, which is null; the stopped fetch tells
    // of the cancel in its own reply.
    table.add("http_fetch_cancel", {{"id", ArgKind::text}}, [&running](const json& args) {
        running.cancel(args.at("id").get<std::string>());
        return CommandResult(json(nullptr));
    });
}

}  // namespace tallyfern::core
