// The zoom level of set_webview_zoom, kept where text stays usable.
#pragma once

#include <nlohmann/json.hpp>

#include "result.h"

inline constexpr double kMinWebViewZoom = 0.5;
inline constexpr double kMaxWebViewZoom = 3.0;

// The "zoom" argument clamped to [kMinWebViewZoom, kMaxWebViewZoom].
Result<double> webview_zoom_from(const nlohmann::json& args);
