// Hands a link to the desktop's default handler (browser, mail client).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "result.h"

namespace tallyfern::platform::gtk {

// Main thread only. `parent` may be null; with it, the desktop can raise the handler's window.
core::Status show_uri(GtkWindow* parent, const std::string& url);

}  // namespace tallyfern::platform::gtk
