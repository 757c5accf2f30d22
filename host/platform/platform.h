// The seams between the platform-neutral host and one desktop platform.
// Each platform (GTK and the Linux desktop today; macOS on paper, see docs/platforms.md)
// provides everything declared here, from its own folders, and nothing more: which commands
// exist and what they do is the app's business (host/app).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notification_commands.h"
#include "result.h"
#include "token.h"

namespace tallyfern::platform {

// Per-application data directory for the identifier, not yet created.
core::Result<std::filesystem::path> app_data_directory(const std::string& app_id);

// Runs `job` on the main (window) thread, soon; callable from any thread.
void post_to_main_thread(std::function<void()> job);

// The credential store that keeps the sync token (the desktop keyring).
std::unique_ptr<core::TokenBackend> make_token_store();

// Desktop notifications (the freedesktop notification server).
std::unique_ptr<core::DesktopNotifier> make_notifier();

// The one window and its web view. Main thread only.
class Window {
  public:
    virtual ~Window() = default;
    virtual void start_dragging() = 0;
    virtual void toggle_maximize() = 0;
    // Ends a close the user asked for; nothing when the window was brought back since.
    virtual void destroy() = 0;
    virtual void set_zoom(double level) = 0;
    // Hands a checked link to the desktop's default handler, raised above the window.
    virtual core::Status open_link(const std::string& url) = 0;
    // Shows the window and brings it to the front, also when it was started hidden.
    virtual void present() = 0;
    // Asks for a folder in the desktop's own dialog over the window; `chosen` gets it, or
    // nothing when the user cancels, once, on the main thread.
    virtual void choose_folder(
        const std::string& title,
        std::function<void(std::optional<std::filesystem::path>)> chosen) = 0;
};

// What the window looks like and what it loads. The web view serves the page from the
// platform's own asset scheme (the embedded interface, under `content_security_policy`) and
// never shows anything else.
struct WindowOptions {
    std::string app_id;
    std::string title;
    std::string name;  // the window's name, for tests and the window manager
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    std::string content_security_policy;
    // How long a close request waits for the page's close hook before the window goes.
    int close_fallback_ms = 0;
    bool automation = false;                  // driven by WebKitWebDriver (test builds only)
    std::vector<std::string> arguments = {};  // the process's words after its name
    // First words of command lines that want the window on screen: an instance they start
    // shows it at once instead of staying hidden.
    std::vector<std::string> window_commands = {};
};

// The page's reply to one message: JSON text of the result, or the plain error string.
struct PageReply {
    bool ok;
    std::string text;
};
using ReplyCallback = std::function<void(const PageReply&)>;

// One `tallyfern …` run that reached this instance, from this process or another.
struct CommandLine {
    std::vector<std::string> args;  // the words after the program's name
    std::filesystem::path cwd;      // the caller's working directory
    // Prints to the caller's terminal and ends the run; main thread, exactly once.
    std::function<void(int exit_status, const std::string& out, const std::string& err)> finish;
};

// The app the platform runs. Every call comes on the main thread.
class App {
  public:
    virtual ~App() = default;
    // Once, before the window exists and before any message: a failure stops start-up.
    virtual core::Status start(Window& window) = 0;
    // One message from the app's own page (the platform drops everything else unanswered),
    // readable only during the call; `reply` must be called exactly once, on the main thread.
    virtual void receive(std::string_view message, ReplyCallback reply) = 0;
    // A command-line run with words; the platform then tells the page that runs wait.
    virtual void command_line(CommandLine run) = 0;
    // The event loop has ended: let nothing still running hold up the exit.
    virtual void stop() = 0;
};

// Runs `app` in its window until the user quits; returns the process exit status.
int run(App& app, const WindowOptions& options);

}  // namespace tallyfern::platform
