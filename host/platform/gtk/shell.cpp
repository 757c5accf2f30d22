#include "shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/config.h"
#include "app/page_channel.h"
#include "app/startup.h"
#include "asset_scheme.h"
#include "db_commands.h"
#include "http_commands.h"
#include "keyring_token_backend.h"
#include "libnotify_notifier.h"
#include "notification_commands.h"
#include "platform/platform.h"
#include "running_requests.h"
#include "token.h"
#include "url_launcher.h"
#include "url_opener.h"
#include "webview_zoom.h"
#include "window_operations.h"
#include "worker_pool.h"

namespace tallyfern::gtk {

namespace {

constexpr const char* kChannelName = "tallyfern";
constexpr const char* kCloseRequestedScript =
    "window.dispatchEvent(new Event('tallyfern:close-requested'))";

struct Shell {
    ShellOptions options;
    GtkApplication* app = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* web_view = nullptr;
    std::unique_ptr<DbState> db;
    linux_desktop::KeyringTokenBackend keyring;
    linux_desktop::LibnotifyNotifier notifier;
    RunningRequests fetches;
    CommandTable commands;
    WorkerPool workers{8};  // a slow fetch holds one while it waits on the network
    std::unique_ptr<PageChannel> channel;
    guint close_fallback = 0;
};

void show_main(Shell& shell) {
    if (shell.window == nullptr) return;
    gtk_widget_show(shell.window);
    gtk_window_deiconify(GTK_WINDOW(shell.window));
    gtk_window_present(GTK_WINDOW(shell.window));
}

void destroy_main(Shell& shell) {
    if (shell.close_fallback != 0) {
        g_source_remove(shell.close_fallback);
        shell.close_fallback = 0;
    }
    if (shell.window != nullptr) gtk_widget_destroy(shell.window);
}

// Hide at once, then let the page's close hook flush and destroy the window;
// if the page never answers, the host destroys it so the process cannot linger.
gboolean on_delete_event(GtkWidget* window, GdkEvent*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    gtk_widget_hide(window);
    webkit_web_view_evaluate_javascript(shell.web_view, kCloseRequestedScript, -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    if (shell.close_fallback == 0) {
        shell.close_fallback = g_timeout_add(
            config::kCloseFallbackMs,
            [](gpointer data) -> gboolean {
                auto& shell = *static_cast<Shell*>(data);
                shell.close_fallback = 0;
                destroy_main(shell);
                return G_SOURCE_REMOVE;
            },
            &shell);
    }
    return TRUE;
}

gboolean on_page_message(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    char* text = jsc_value_to_string(message);
    std::string request = text != nullptr ? text : "";
    g_free(text);

    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    shell.channel->receive(request, [context, reply](const PageReply& answer) {
        if (answer.ok) {
            JSCValue* value = jsc_value_new_string(context, answer.text.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
        } else {
            webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
    return TRUE;
}

// A command that applies `operation` to the window, if it is still there.
void add_window_operation(Shell& shell, const std::string& name,
                          void (*operation)(GtkWindow* window)) {
    shell.channel->add_main_thread_command(name, [&shell, operation](const nlohmann::json&) {
        if (shell.window != nullptr) operation(GTK_WINDOW(shell.window));
        return CommandResult(nlohmann::json());
    });
}

void add_window_commands(Shell& shell) {
    shell.channel->add_main_thread_command("window_destroy", [&shell](const nlohmann::json&) {
        destroy_main(shell);
        return CommandResult(nlohmann::json());
    });
    add_window_operation(shell, "window_start_dragging", start_move_drag);
    add_window_operation(shell, "window_toggle_maximize", toggle_maximize);
    shell.channel->add_main_thread_command(
        "set_webview_zoom", [&shell](const nlohmann::json& args) -> CommandResult {
            auto zoom = webview_zoom_from(args);
            if (!zoom.ok()) return Error{zoom.error()};
            if (shell.web_view != nullptr) {
                webkit_web_view_set_zoom_level(shell.web_view, zoom.value());
            }
            return nlohmann::json();
        });
    // On the main thread, so the desktop can hand focus to the browser it opens.
    shell.channel->add_main_thread_command("open_url", [&shell](const nlohmann::json& args) {
        return open_url(args, [&shell](const std::string& url) {
            return show_uri(shell.window != nullptr ? GTK_WINDOW(shell.window) : nullptr, url);
        });
    });
}

WebKitWebView* create_web_view(Shell& shell) {
    WebKitWebContext* context = webkit_web_context_get_default();
    register_asset_scheme(context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannelName,
                                                                           nullptr);
    g_signal_connect(content,
                     (std::string("script-message-with-reply-received::") + kChannelName).c_str(),
                     G_CALLBACK(on_page_message), &shell);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
        "is-controlled-by-automation", shell.options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    return view;
}

#ifdef TALLYFERN_AUTOMATION
void enable_automation(Shell& shell) {
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(
        context, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
            WebKitApplicationInfo* info = webkit_application_info_new();
            webkit_application_info_set_name(info, config::kProductName);
            webkit_automation_session_set_application_info(session, info);
            webkit_application_info_unref(info);
            g_signal_connect(
                session, "create-web-view",
                G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                    return static_cast<Shell*>(data)->web_view;
                }),
                data);
        }),
        &shell);
}
#endif

void create_main_window(Shell& shell) {
    shell.web_view = create_web_view(shell);
    shell.window = gtk_application_window_new(shell.app);
    gtk_widget_set_name(shell.window, config::kWindowLabel);
    gtk_window_set_title(GTK_WINDOW(shell.window), config::kProductName);
    gtk_window_set_default_size(GTK_WINDOW(shell.window), config::kWindowWidth,
                                config::kWindowHeight);
    GdkGeometry geometry{};
    geometry.min_width = config::kWindowMinWidth;
    geometry.min_height = config::kWindowMinHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(shell.window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.web_view));
    g_signal_connect(shell.window, "delete-event", G_CALLBACK(on_delete_event), &shell);
    g_signal_connect(shell.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto& shell = *static_cast<Shell*>(data);
                         shell.window = nullptr;
                         shell.web_view = nullptr;
                     }),
                     &shell);
#ifdef TALLYFERN_AUTOMATION
    if (shell.options.automation) enable_automation(shell);
#endif
    webkit_web_view_load_uri(shell.web_view, kEntryUrl);
    gtk_widget_show_all(shell.window);
}

// Start-up hook: runs once in the primary instance, before any window exists,
// so no page command can arrive before the database is open.
void on_startup(GApplication*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    auto dir = platform::app_data_directory(config::kAppId);
    auto opened = dir.ok() ? open_app_database(dir.value())
                           : Result<std::unique_ptr<DbState>>(Error{dir.error()});
    if (!opened.ok()) {
        std::fprintf(stderr, "Failed to setup app: %s\n", opened.error().c_str());
        std::exit(1);
    }
    shell.db = std::move(opened.value());
    register_db_commands(shell.commands, *shell.db);
    register_token_commands(shell.commands, shell.keyring);
    register_http_commands(shell.commands, shell.fetches);
    register_notification_commands(shell.commands, shell.notifier);
    shell.channel = std::make_unique<PageChannel>(shell.commands, shell.workers);
    add_window_commands(shell);
}

// First launch creates the window; a later launch reaches the running
// instance here and brings its window back.
void on_activate(GApplication*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.window == nullptr) {
        create_main_window(shell);
    } else {
        show_main(shell);
    }
}

}  // namespace

int run_shell(const ShellOptions& options) {
    Shell shell;
    shell.options = options;
    // A driven test instance must not hand itself to a running app.
    GApplicationFlags flags =
        options.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    shell.app = gtk_application_new(config::kAppId, flags);
    g_set_prgname(config::kAppId);  // window class, so launchers match the desktop entry
    g_set_application_name(config::kProductName);
    g_signal_connect(shell.app, "startup", G_CALLBACK(on_startup), &shell);
    g_signal_connect(shell.app, "activate", G_CALLBACK(on_activate), &shell);
    // Without a session bus there is no single-instance service; run alone then.
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(shell.app), nullptr, &error)) {
        g_clear_error(&error);
        g_application_set_flags(G_APPLICATION(shell.app), G_APPLICATION_NON_UNIQUE);
    }
    char* argv[] = {const_cast<char*>(config::kProductName), nullptr};
    int status = g_application_run(G_APPLICATION(shell.app), 1, argv);
    // Quitting must not wait for a slow server: the workers are joined next.
    shell.fetches.cancel_all();
    g_object_unref(shell.app);
    return status;
}

}  // namespace tallyfern::gtk
