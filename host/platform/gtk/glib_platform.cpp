// GLib-backed implementations of the platform seams.
#include <glib.h>

#include "platform/platform.h"

namespace tallyfern::platform {

// Only builds the path; nothing here creates the directory.
core::Result<std::filesystem::path> app_data_directory(const std::string& app_id) {
    // Honours $XDG_DATA_HOME, else ~/.local/share.
    const char* base = g_get_user_data_dir();
    if (base == nullptr || *base == '\0') {
        return core::Error{"no user data directory"};
    }
    return std::filesystem::path(base) / app_id;
}

void post_to_main_thread(std::function<void()> job) {
    // The heap copy outlives this call when the job has to wait; the destroy function below
    // deletes it.
    auto* boxed = new std::function<void()>(std::move(job));
    // Runs the job right here, before returning, when the calling thread already owns the default
    // main context.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tallyfern::platform
