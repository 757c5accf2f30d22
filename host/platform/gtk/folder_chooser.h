// The desktop's folder dialog (through the file chooser portal where there is one).
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tallyfern::platform::gtk {

// Main thread only. Modal over `parent` when given; `chosen` is called once, on the main
// thread, with the folder or with nothing when the dialog is cancelled or closed.
void choose_folder(GtkWindow* parent, const std::string& title,
                   std::function<void(std::optional<std::filesystem::path>)> chosen);

}  // namespace tallyfern::platform::gtk
