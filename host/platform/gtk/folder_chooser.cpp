/*
 * Shows a native folder dialog without blocking and passes the outcome to a callback.
 * choose_folder moves the callback to the heap and returns once the dialog is shown; on_response
 * later calls it, then frees the callback and the dialog.
 */
#include "folder_chooser.h"

#include <utility>

namespace tallyfern::platform::gtk {

namespace {

using Chosen = std::function<void(std::optional<std::filesystem::path>)>;

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* chosen = static_cast<Chosen*>(data);
    std::optional<std::filesystem::path> folder;
    // Any other response leaves folder empty, as does an accepted choice that has no local path.
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            folder = std::filesystem::path(name);
            g_free(name);
        }
    }
    (*chosen)(std::move(folder));
    delete chosen;
    g_object_unref(dialog);
}

}  // namespace

void choose_folder(GtkWindow* parent, const std::string& title, Chosen chosen) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Choose", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Chosen(std::move(chosen)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace tallyfern::platform::gtk
