#include "url_launcher.h"

namespace tallyfern::platform::gtk {

core::Status show_uri(GtkWindow* parent, const std::string& url) {
    GError* error = nullptr;
    // GTK asks the desktop (or the sandbox's portal) directly; no shell is involved.
    if (gtk_show_uri_on_window(parent, url.c_str(), GDK_CURRENT_TIME, &error) == FALSE) {
        std::string detail = error != nullptr ? error->message : "no handler";
        g_clear_error(&error);
        return core::Error{"Could not open the link: " + detail};
    }
    return core::Done{};
}

}  // namespace tallyfern::platform::gtk
