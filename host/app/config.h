// Build-time configuration of the desktop app.
#pragma once

namespace tallyfern::app::config {

inline constexpr const char* kProductName = "Tallyfern";
inline constexpr const char* kAppId = "dev.tallyfern.desktop";
inline constexpr const char* kDatabaseFile = "tallyfern.db";
inline constexpr const char* kWindowLabel = "main";
inline constexpr int kWindowWidth = 1000;
inline constexpr int kWindowHeight = 700;
inline constexpr int kWindowMinWidth = 640;
inline constexpr int kWindowMinHeight = 420;

// The page may load only its own assets and talk only to the host's message channel,
// which is not a URL, so nothing else joins connect-src.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self'";

// How long a close request waits for the page's close hook before the host
// destroys the window itself (the hook flushes for at most 2000 ms).
inline constexpr int kCloseFallbackMs = 3000;

}  // namespace tallyfern::app::config
