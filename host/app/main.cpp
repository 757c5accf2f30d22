// Tallyfern desktop app entry: the app's services and commands, run in the platform's window.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "command_line.h"
#include "commands.h"
#include "config.h"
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
        return core::Done{};
    }

    void receive(std::string_view message, platform::ReplyCallback reply) override {
        channel_.receive(message, std::move(reply));
    }

    void command_line(platform::CommandLine run) override { command_lines_.begin(std::move(run)); }

    // Quitting must not wait for a slow server: the workers are joined next.
    void stop() override { fetches_.cancel_all(); }

  private:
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
