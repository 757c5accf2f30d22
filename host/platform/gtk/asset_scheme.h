// Serves the embedded interface to the web view from the app:// scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tallyfern::platform::gtk {

inline constexpr const char* kAssetScheme = "app";
inline constexpr const char* kAppOrigin = "app://main/";
inline constexpr const char* kEntryUrl = "app://main/index.html";

// Every response carries `content_security_policy`, which must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const std::string& content_security_policy);

}  // namespace tallyfern::platform::gtk
