/*
 * Reads zoom and clamps it, so 0.1 gives 0.5 and 10 gives 3.0; a missing or non-numeric zoom is an
 * error.
 */
#include "webview_zoom.h"

#include <algorithm>

Result<double> webview_zoom_from(const nlohmann::json& args) {
    const Error invalid{"invalid arguments for set_webview_zoom: \"zoom\" must be a number"};
    if (!args.is_object()) return invalid;
    const auto zoom = args.find("zoom");
    if (zoom == args.end() || !zoom->is_number()) return invalid;
    return std::clamp(zoom->get<double>(), kMinWebViewZoom, kMaxWebViewZoom);
}
