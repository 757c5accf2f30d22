// Tallyfern desktop app entry: the app's services and commands, run in the platform's window.
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>

#include "command_line.h"
#include "commands.h"
#include "config.h"
#include "export_folders.h"
#include "page_channel.h"
#include "platform/platform.h"
#include "startup.h"
#include "worker_pool.h"

namespace tallyfern::app {

namespace {

class DesktopApp final : public platform::App {
  public:
    core::Status start(platform::Window& window) override {
        auto dir = platform::app_data_directory(config::kAppId);
        if (!dir.ok()) return core::Error{dir.error()};
        auto opened = open_app_database(dir.value());
        if (!opened.ok()) return core::Error{opened.error()};
        db_ = std::move(opened.value());
        register_shared_commands(commands_,
                                 {*db_, app_database_path(dir.value()), *tokens_, fetches_});
        register_window_commands(commands_, {*notifier_, window});
        register_command_line_commands(commands_, command_lines_);
        register_export_folder_commands(
            commands_, export_folders_,
            [this, &window](const std::string& title) { return choose_folder(window, title); });
        return core::Done{};
    }

    void receive(std::string_view message, platform::ReplyCallback reply) override {
        channel_.receive(message, std::move(reply));
    }

    void command_line(platform::CommandLine run) override { command_lines_.begin(std::move(run)); }

    // Quitting must not wait for a slow server or an open dialog: the workers are joined next.
    void stop() override {
        stopping_ = true;
        fetches_.cancel_all();
    }

  private:
    // On a worker: the dialog runs on the main thread while the worker waits for its answer.
    std::optional<std::filesystem::path> choose_folder(platform::Window& window,
                                                       const std::string& title) {
#ifdef TALLYFERN_AUTOMATION
        // Tests answer the dialog with a folder of their own; empty cancels it.
        if (const char* folder = std::getenv("TALLYFERN_CHOSEN_FOLDER")) {
            if (*folder == '\0') return std::nullopt;
            return std::filesystem::path(folder);
        }
#endif
        auto answer = std::make_shared<std::promise<std::optional<std::filesystem::path>>>();
        auto chosen = answer->get_future();
        platform::post_to_main_thread([&window, title, answer] {
            window.choose_folder(title, [answer](auto folder) { answer->set_value(folder); });
        });
        while (chosen.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            if (stopping_) return std::nullopt;
        }
        return chosen.get();
    }

    std::atomic<bool> stopping_ = false;
    ExportFolders export_folders_;
    std::unique_ptr<core::DbState> db_;
    std::unique_ptr<core::TokenBackend> tokens_ = platform::make_token_store();
    std::unique_ptr<core::DesktopNotifier> notifier_ = platform::make_notifier();
    core::RunningRequests fetches_;
    CommandLineRuns command_lines_;
    core::CommandTable commands_;
    core::WorkerPool workers_{8};  // a slow fetch holds one while it waits on the network
    PageChannel channel_{commands_, workers_};
};

}  // namespace

}  // namespace tallyfern::app

int main(int argc, char** argv) {
    // Replies of many megabytes are built on the workers and freed on the main thread: with an
    // arena per worker and a sliding mmap threshold, glibc keeps that memory after each read.
    // Two arenas and large blocks always mapped hand it back when the reply is gone; the free
    // top of an arena is kept up to a little more than that, so that smaller replies reuse
    // pages instead of faulting fresh ones in on every call.
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
    namespace config = tallyfern::app::config;
    tallyfern::platform::WindowOptions options{
        .app_id = config::kAppId,
        .title = config::kProductName,
        .name = config::kWindowLabel,
        .width = config::kWindowWidth,
        .height = config::kWindowHeight,
        .min_width = config::kWindowMinWidth,
        .min_height = config::kWindowMinHeight,
        .content_security_policy = config::kContentSecurityPolicy,
        .close_fallback_ms = config::kCloseFallbackMs,
        .window_commands = {"--new-task"},
    };
#ifdef TALLYFERN_AUTOMATION
    options.automation = argc == 2 && std::strcmp(argv[1], "--automation") == 0;
#endif
    if (!options.automation) options.arguments.assign(argv + 1, argv + argc);
    // Either variable would expose the pages to a remote inspector.
    if (!options.automation) {
        unsetenv("WEBKIT_INSPECTOR_SERVER");
        unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }
    tallyfern::app::DesktopApp app;
    return tallyfern::platform::run(app, options);
}
