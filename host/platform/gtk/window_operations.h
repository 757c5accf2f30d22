// Window operations the page asks for from its own title bar.
#pragma once

#include <gtk/gtk.h>

namespace tallyfern::platform::gtk {

// Lets the window manager move the window with the pointer, as a title-bar drag would.
void start_move_drag(GtkWindow* window);

void toggle_maximize(GtkWindow* window);

}  // namespace tallyfern::platform::gtk
