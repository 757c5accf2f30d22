#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asset_scheme.h"
#include "folder_chooser.h"
#include "platform/platform.h"
#include "url_launcher.h"
#include "url_opener.h"
#include "window_operations.h"

namespace tallyfern::platform {

namespace gtk {

namespace {

constexpr const char* kChannelName = "tallyfern";
constexpr const char* kCloseRequestedScript =
    "window.dispatchEvent(new Event('tallyfern:close-requested'))";
// Far beyond any command's run; only a page that cannot answer reaches it.
constexpr guint kCommandLineAnswerSeconds = 120;
constexpr const char* kCommandLineScript =
    "window.dispatchEvent(new Event('tallyfern:command-line'))";

// The app's own page and assets: the asset scheme at the entry's host.
bool is_app_uri(const char* uri) {
    return uri != nullptr && std::string_view(uri).starts_with(kAppOrigin);
}

// Data the page made itself (URL.createObjectURL), such as a backup file.
bool is_app_blob(const char* uri) {
    return uri != nullptr && std::string_view(uri).starts_with(std::string("blob:") + kAppOrigin);
}

struct Shell final : Window {
    Shell(App& app, const WindowOptions& options) : app(app), options(options) {}

    App& app;
    const WindowOptions& options;
    GtkApplication* application = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* web_view = nullptr;
    guint close_fallback = 0;
    bool closing = false;  // asked to close, and not brought back since
    bool shown = false;    // an instance started for a command line stays hidden
    int running_commands = 0;
    std::optional<int> local_exit_status;  // the status of this process's own command line

    void start_dragging() override {
        if (window != nullptr) start_move_drag(GTK_WINDOW(window));
    }
    void toggle_maximize() override {
        if (window != nullptr) gtk::toggle_maximize(GTK_WINDOW(window));
    }
    void destroy() override {
        if (closing) destroy_now();
    }
    void set_zoom(double level) override {
        if (web_view != nullptr) webkit_web_view_set_zoom_level(web_view, level);
    }
    core::Status open_link(const std::string& url) override {
        return show_uri(window != nullptr ? GTK_WINDOW(window) : nullptr, url);
    }
    void present() override {
        if (window != nullptr) show();
    }
    void choose_folder(const std::string& title,
                       std::function<void(std::optional<std::filesystem::path>)> chosen) override {
        gtk::choose_folder(window != nullptr ? GTK_WINDOW(window) : nullptr, title,
                           std::move(chosen));
    }

    void destroy_now() {
        cancel_close_fallback();
        if (window != nullptr) gtk_widget_destroy(window);
    }
    // A launch while a close is under way calls the close off, fallback and page hook alike.
    void show() {
        closing = false;
        shown = true;
        cancel_close_fallback();
        gtk_widget_show(window);
        gtk_window_deiconify(GTK_WINDOW(window));
        gtk_window_present(GTK_WINDOW(window));
    }
    void cancel_close_fallback() {
        if (close_fallback != 0) {
            g_source_remove(close_fallback);
            close_fallback = 0;
        }
    }
};

// Hide at once, then let the page's close hook flush and destroy the window;
// if the page never answers, the host destroys it so the process cannot linger.
void request_close(Shell& shell) {
    shell.closing = true;
    gtk_widget_hide(shell.window);
    webkit_web_view_evaluate_javascript(shell.web_view, kCloseRequestedScript, -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    if (shell.close_fallback == 0) {
        shell.close_fallback = g_timeout_add(
            static_cast<guint>(shell.options.close_fallback_ms),
            [](gpointer data) -> gboolean {
                auto& shell = *static_cast<Shell*>(data);
                shell.close_fallback = 0;
                shell.destroy_now();
                return G_SOURCE_REMOVE;
            },
            &shell);
    }
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    request_close(*static_cast<Shell*>(data));
    return TRUE;
}

// Each reply is a string in this process's JavaScript heap until it is collected, which with
// nothing else running script here may be never: a long log read would stay held twice over.
constexpr std::size_t kCollectAfterBytes = 1 << 20;

void collect_reply_strings(Shell& shell) {
    if (shell.web_view == nullptr) return;
    // The only way to this process's shared script context; it is the one replies use.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSGarbageCollect(webkit_web_view_get_javascript_global_context(shell.web_view));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Only the app's own page gets answers; anything else hears nothing at all.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.web_view == nullptr || !is_app_uri(webkit_web_view_get_uri(shell.web_view))) {
        return TRUE;
    }
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply,
                                                         "invalid request: expected JSON text");
        return TRUE;
    }
    // Read in place: the app takes what it needs from the text before `receive` returns.
    const std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(message), &g_free);
    const std::string_view request = text != nullptr ? text.get() : "";

    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    shell.app.receive(request, [&shell, context, reply](const PageReply& answer) {
        if (answer.ok) {
            // From bytes of known length, which JavaScriptCore keeps as they are when they are
            // ASCII; from a C string it would widen every character to UTF-16 first.
            GBytes* bytes = g_bytes_new_static(answer.text.data(), answer.text.size());
            JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
            g_bytes_unref(bytes);
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
        } else {
            webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
        if (answer.text.size() >= kCollectAfterBytes) collect_reply_strings(shell);
    });
    return TRUE;
}

// The web view shows the app's own scheme and nothing else, in every frame. A link the user
// follows to the web or to mail goes to the desktop's handler instead; other navigations
// (scripts, drops, redirects, frames) are refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        if (is_app_uri(webkit_uri_response_get_uri(response))) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(uri) &&
        !webkit_navigation_action_is_redirect(action)) {
        return FALSE;
    }
    // The page saves its own files through a link to a blob: always a download, never a page.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_blob(uri)) {
        webkit_policy_decision_download(decision);
        return TRUE;
    }
    // A followed link leaves the app (the page could ask open_url for it anyway); anything
    // else a script starts, window.open included, goes nowhere.
    const bool followed =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    webkit_policy_decision_ignore(decision);
    if (followed && uri != nullptr && core::check_openable_url(uri).ok()) {
        (void)shell.open_link(uri);
    }
    return TRUE;
}

// WebKit saves a download into the Downloads folder but does not make a missing one, and
// the file would be lost; make it first.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload*, gchar*, gpointer) -> gboolean {
                         const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
                         g_mkdir_with_parents(folder != nullptr ? folder : g_get_home_dir(), 0755);
                         return FALSE;  // WebKit picks the file in it, as before
                     }),
                     nullptr);
}

WebKitWebView* create_web_view(Shell& shell) {
    WebKitWebContext* context = webkit_web_context_get_default();
    register_asset_scheme(context, shell.options.content_security_policy);
    // One page from memory that never navigates away: the browser's caches of pages and
    // resources would only hold memory.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);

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
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
    // New windows are refused outright; a followed link was already handed on above.
    g_signal_connect(view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*,
                                    gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // The page is boxes and text, painted well enough on the CPU; a GL context costs each of
    // the two processes its driver's memory (about 170 MiB together where GL is software).
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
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
            webkit_application_info_set_name(info,
                                             static_cast<Shell*>(data)->options.title.c_str());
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

void create_main_window(Shell& shell, bool visible) {
    shell.web_view = create_web_view(shell);
    shell.window = gtk_application_window_new(shell.application);
    gtk_widget_set_name(shell.window, shell.options.name.c_str());
    gtk_window_set_title(GTK_WINDOW(shell.window), shell.options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(shell.window), shell.options.width,
                                shell.options.height);
    GdkGeometry geometry{};
    geometry.min_width = shell.options.min_width;
    geometry.min_height = shell.options.min_height;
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
    if (visible) {
        gtk_widget_show_all(shell.window);
        shell.shown = true;
    } else {
        gtk_widget_show(GTK_WIDGET(shell.web_view));
    }
}

// Start-up hook: runs once in the primary instance, before any window exists,
// so no page command can arrive before the app has started.
void on_startup(GApplication*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (auto started = shell.app.start(shell); !started.ok()) {
        std::fprintf(stderr, "Failed to setup app: %s\n", started.error().c_str());
        std::exit(1);
    }
}

// First launch creates the window; a later launch reaches the running
// instance here and brings its window back, calling off a pending close.
void on_activate(GApplication*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.window == nullptr) {
        create_main_window(shell, true);
    } else {
        shell.show();
    }
}

// An instance started only for command lines closes once they are answered.
void finish_command(Shell& shell) {
    shell.running_commands -= 1;
    if (shell.running_commands == 0 && !shell.shown && shell.window != nullptr) {
        request_close(shell);
    }
}

// One caller's terminal, answered once: by the page, or by the timeout.
struct Waiting {
    Waiting(Shell& shell, GApplicationCommandLine* line)
        : shell(shell), line(G_APPLICATION_COMMAND_LINE(g_object_ref(line))) {}
    ~Waiting() {
        if (timeout != 0) g_source_remove(timeout);
        if (line != nullptr) g_object_unref(line);
    }

    void finish(int exit_status, const std::string& out, const std::string& err) {
        if (line == nullptr) return;
        if (!out.empty()) g_application_command_line_print(line, "%s", out.c_str());
        if (!err.empty()) g_application_command_line_printerr(line, "%s", err.c_str());
        g_application_command_line_set_exit_status(line, exit_status);
        if (!g_application_command_line_get_is_remote(line)) shell.local_exit_status = exit_status;
        g_clear_object(&line);
        if (timeout != 0) {
            g_source_remove(timeout);
            timeout = 0;
        }
        finish_command(shell);
    }

    Shell& shell;
    GApplicationCommandLine* line;
    guint timeout = 0;
};

// Plain `tallyfern` shows the window; with words, the page runs them, with the window
// left hidden when this run started the app, and the answer goes back to the caller.
int on_command_line(GApplication* application, GApplicationCommandLine* line, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(line, &argc);
    platform::CommandLine run;
    for (int i = 1; i < argc; ++i) run.args.emplace_back(argv[i]);
    g_strfreev(argv);
    if (run.args.empty()) {
        on_activate(application, data);
        return 0;
    }
    const gchar* cwd = g_application_command_line_get_cwd(line);
    run.cwd = cwd != nullptr ? std::filesystem::path(cwd) : std::filesystem::current_path();
    // The caller waits until the line object goes, so it is held until the page answers, or
    // until a page that cannot answer has had its time.
    auto waiting = std::make_shared<Waiting>(shell, line);
    run.finish = [waiting](int exit_status, const std::string& out, const std::string& err) {
        waiting->finish(exit_status, out, err);
    };
    waiting->timeout = g_timeout_add_seconds(
        kCommandLineAnswerSeconds,
        [](gpointer data) -> gboolean {
            auto& waiting = *static_cast<Waiting*>(data);
            waiting.timeout = 0;
            waiting.finish(1, "", "tallyfern: the app did not answer in time\n");
            return G_SOURCE_REMOVE;
        },
        waiting.get());
    if (shell.window == nullptr) {
        const auto& shown = shell.options.window_commands;
        create_main_window(shell,
                           std::find(shown.begin(), shown.end(), run.args[0]) != shown.end());
    } else {
        // A close under way would take the page away before it answers; it resumes after.
        if (shell.closing) shell.shown = false;
        shell.closing = false;
        shell.cancel_close_fallback();
    }
    shell.running_commands += 1;
    shell.app.command_line(std::move(run));
    webkit_web_view_evaluate_javascript(shell.web_view, kCommandLineScript, -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return 0;
}

}  // namespace

}  // namespace gtk

int run(App& app, const WindowOptions& options) {
    gtk::Shell shell(app, options);
    // A driven test instance must not hand itself to a running app.
    GApplicationFlags flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    if (options.automation) flags = GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE);
    shell.application = gtk_application_new(options.app_id.c_str(), flags);
    g_set_prgname(options.app_id.c_str());  // window class, so launchers match the desktop entry
    g_set_application_name(options.title.c_str());
    g_signal_connect(shell.application, "startup", G_CALLBACK(gtk::on_startup), &shell);
    g_signal_connect(shell.application, "activate", G_CALLBACK(gtk::on_activate), &shell);
    g_signal_connect(shell.application, "command-line", G_CALLBACK(gtk::on_command_line), &shell);
    // Without a session bus there is no single-instance service; run alone then.
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(shell.application), nullptr, &error)) {
        g_clear_error(&error);
        g_application_set_flags(G_APPLICATION(shell.application), G_APPLICATION_NON_UNIQUE);
    }
    std::vector<char*> argv{const_cast<char*>(options.title.c_str())};
    for (const std::string& word : options.arguments)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const int status = g_application_run(G_APPLICATION(shell.application),
                                         static_cast<int>(argv.size() - 1), argv.data());
    app.stop();
    g_object_unref(shell.application);
    return shell.local_exit_status.value_or(status);
}

}  // namespace tallyfern::platform
