/*
 * Shows desktop notifications over libnotify and tells callers whether a notification server
 * answers. Both public calls take the mutex first, then make sure libnotify is initialised, and
 * only then talk to the server. Showing also asks the server on each call whether it reads markup,
 * which decides if the body is escaped.
 */
#include "libnotify_notifier.h"

#include <libnotify/notify.h>

#include <cstring>

#include "platform/platform.h"

namespace tallyfern::platform::linux_desktop {

using namespace core;

namespace {

constexpr const char* kAppName = "Tallyfern";
constexpr const char* kAppId = "dev.tallyfern.desktop";  // desktop entry and icon name

// A failed query gives a null list, so the loop is skipped and the body goes out unescaped.
bool server_reads_markup() {
    GList* caps = notify_get_server_caps();
    bool markup = false;
    for (GList* cap = caps; cap != nullptr; cap = cap->next) {
        markup = markup || std::strcmp(static_cast<const char*>(cap->data), "body-markup") == 0;
    }
    // The caller owns both the list and its strings.
    g_list_free_full(caps, g_free);
    return markup;
}

// A task titled "a < b" or "<img src=…>" must show as typed, not as markup.
std::string plain_body(const std::string& body) {
    if (!server_reads_markup()) return body;
    char* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
    std::string text(escaped);
    g_free(escaped);
    return text;
}

}  // namespace

// Call with mutex_ held: it does not lock by itself, and a failed notify_init is tried again on
// the next call.
bool LibnotifyNotifier::initialised() {
    return notify_is_initted() != FALSE || notify_init(kAppName) != FALSE;
}

bool LibnotifyNotifier::available() {
    std::lock_guard lock(mutex_);
    if (!initialised()) return false;
    char* name = nullptr;
    char* vendor = nullptr;
    char* version = nullptr;
    char* protocol_version = nullptr;
    const bool answered =
        notify_get_server_info(&name, &vendor, &version, &protocol_version) != FALSE;
    // These stay null when the server does not answer, which g_free accepts.
    g_free(name);
    g_free(vendor);
    g_free(version);
    g_free(protocol_version);
    return answered;
}

Status LibnotifyNotifier::show(const std::string& title, const std::string& body) {
    std::lock_guard lock(mutex_);
    if (!initialised()) return Error{"Notifications are not available"};
    NotifyNotification* notification =
        notify_notification_new(title.c_str(), plain_body(body).c_str(), kAppId);
    // The new variant is floating and the notification takes it over, so it needs no unref here.
    notify_notification_set_hint(notification, "desktop-entry", g_variant_new_string(kAppId));
    GError* error = nullptr;
    const bool shown = notify_notification_show(notification, &error) != FALSE;
    if (error != nullptr) g_error_free(error);
    g_object_unref(notification);
    if (!shown) return Error{"Could not show the notification"};
    return Done{};
}

}  // namespace tallyfern::platform::linux_desktop

namespace tallyfern::platform {

std::unique_ptr<core::DesktopNotifier> make_notifier() {
    return std::make_unique<linux_desktop::LibnotifyNotifier>();
}

}  // namespace tallyfern::platform
