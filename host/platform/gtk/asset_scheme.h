// Serves the embedded interface to the web view from the app:// scheme.
#pragma once

#include <webkit2/webkit2.h>

namespace tallyfern::gtk {

inline constexpr const char* kAssetScheme = "app";
inline constexpr const char* kEntryUrl = "app://main/index.html";

void register_asset_scheme(WebKitWebContext* context);

}  // namespace tallyfern::gtk
