/*
 * Answers requests for the app scheme from resources embedded in the program.
 * register_asset_scheme ties handle_request to the context and passes it the address of the policy
 * string. Each request then has its path turned into a resource name and its MIME type picked by
 * suffix, and the bytes go out with explicit headers; a failed lookup ends in fail instead.
 */
#include "asset_scheme.h"

#include <string>
#include <string_view>

namespace tallyfern::platform::gtk {

namespace {

constexpr const char* kResourceRoot = "/dev/tallyfern/ui";

// Module scripts are refused unless their MIME type is right.
const char* mime_type_for(std::string_view path) {
    struct Entry {
        std::string_view suffix;
        const char* type;
    };
    // Suffixes include the dot, so ".mjs" needs its own entry: it does not end in ".js".
    static constexpr Entry kTypes[] = {
        {".html", "text/html"},        {".js", "text/javascript"}, {".mjs", "text/javascript"},
        {".css", "text/css"},          {".svg", "image/svg+xml"},  {".png", "image/png"},
        {".woff2", "font/woff2"},      {".woff", "font/woff"},     {".wasm", "application/wasm"},
        {".json", "application/json"},
    };
    for (const auto& entry : kTypes) {
        if (path.ends_with(entry.suffix)) return entry.type;
    }
    // A new script or style extension needs an entry above, since the nosniff header keeps WebKit
    // from guessing a better type.
    return "application/octet-stream";
}

// The request doesn't take over the error, so it is freed here once passed on.
void fail(WebKitURISchemeRequest* request, const char* message) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void handle_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& content_security_policy = *static_cast<const std::string*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    // GResource paths are plain lookups in the embedded bundle: ".." cannot escape it.
    GBytes* bytes = g_resources_lookup_data((kResourceRoot + path).c_str(),
                                            G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) {
        fail(request, "not found");
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    const char* mime_type = mime_type_for(path);
    webkit_uri_scheme_response_set_content_type(response, mime_type);
    // With explicit headers WebKit reads the type from them, not from the call above.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime_type);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                content_security_policy.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The response holds its own reference to the stream, and the stream to the bytes, so these
    // calls drop only this function's references while WebKit may still be reading.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const std::string& content_security_policy) {
    // WebKit keeps just the address of the policy. The cast only satisfies gpointer, as
    // handle_request reads the string as const, and the null destroy function leaves it to its
    // owner.
    webkit_web_context_register_uri_scheme(context, kAssetScheme, handle_request,
                                           const_cast<std::string*>(&content_security_policy),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
    // Lets the scheme be the target of CORS requests, the mode in which module scripts are
    // fetched.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
}

}  // namespace tallyfern::platform::gtk
