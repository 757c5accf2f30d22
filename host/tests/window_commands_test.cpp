/*
 * Checks the window commands all the way from the command table to the window. The fixture
 * registers them with a fake window that notes each request as a short text; the tests call
 * commands by name and compare those notes. They cover the thread a command is meant for, the null
 * reply, the limits on the zoom, and that bad arguments leave the window alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;
using tallyfern::app::register_window_commands;

// Records what the commands ask of the window.
struct FakeWindow final : tallyfern::platform::Window {
    std::vector<std::string> calls;
    // The last level received. It starts at 0, outside the range of 0.5 to 3.0, so it cannot be
    // mistaken for a level that a command has set.
    double zoom = 0;

    void start_dragging() override { calls.push_back("drag"); }
    void toggle_maximize() override { calls.push_back("maximize"); }
    void destroy() override { calls.push_back("destroy"); }
    void set_zoom(double level) override {
        calls.push_back("zoom");
        zoom = level;
    }
    // Puts the link into the note, so a test sees which link arrived and not just that one did.
    Status open_link(const std::string& url) override {
        calls.push_back("open " + url);
        return Done{};
    }
    void present() override { calls.push_back("present"); }
    void choose_folder(const std::string&,
                       std::function<void(std::optional<std::filesystem::path>)> chosen) override {
        // Answers at once with no path, as if no folder had been picked, and leaves no note in
        // calls.
        chosen(std::nullopt);
    }
};

// Needed because the registration takes a notifier next to the window. The tests only ask where
// "notify" runs and do not call it.
struct SilentNotifier final : DesktopNotifier {
    bool available() override { return false; }
    Status show(const std::string&, const std::string&) override { return Done{}; }
};

class WindowCommandsTest : public testing::Test {
  protected:
    WindowCommandsTest() { register_window_commands(table, {notifier, window}); }

    // The window and the notifier come before the table, so they exist before the commands are
    // registered and are destroyed after the table.
    FakeWindow window;
    SilentNotifier notifier;
    CommandTable table;
};

TEST_F(WindowCommandsTest, WindowCommandsRunOnTheMainThreadAndReachTheWindow) {
    const struct {
        const char* name;
        json args;
        const char* call;
    } cases[] = {
        {"window_start_dragging", json::object(), "drag"},
        {"window_toggle_maximize", json::object(), "maximize"},
        {"window_destroy", json::object(), "destroy"},
        {"window_present", json::object(), "present"},
        {"set_webview_zoom", {{"zoom", 1.5}}, "zoom"},
        {"open_url", {{"url", "https://example.com/"}}, "open https://example.com/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.runs(c.name), Runs::on_main_thread);
        // Emptied for each case, so that the comparison below also catches a command that reaches
        // the window twice or makes another call.
        window.calls.clear();
        auto reply = table.call(c.name, c.args);
        ASSERT_TRUE(reply.ok()) << reply.error();
        EXPECT_EQ(reply.value(), json(nullptr));
        EXPECT_EQ(window.calls, std::vector<std::string>{c.call});
    }
    // Registered together with the others, but meant for a worker and not for the main thread.
    EXPECT_EQ(table.runs("notify"), Runs::on_worker);
}

TEST_F(WindowCommandsTest, ZoomStaysInTheReadableRange) {
    const struct {
        json zoom;
        double level;
    } cases[] = {
        {1.12, 1.12}, {1, 1.0},  {0.5, 0.5}, {3, 3.0},     {0.1, 0.5},
        {0, 0.5},     {-2, 0.5}, {7.5, 3.0}, {1e308, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom.dump());
        ASSERT_TRUE(table.call("set_webview_zoom", {{"zoom", c.zoom}}).ok());
        // Looks at the level that arrived at the window, so the limits must have been applied on
        // the way: 7.5 arrives as 3.0.
        EXPECT_DOUBLE_EQ(window.zoom, c.level);
    }
}

// A missing "zoom" and arguments that are no object have their own messages here, while
// webview_zoom_from alone reports both as not a number. The command must therefore check its
// arguments before that function sees them. Even window_destroy, which needs no arguments, insists
// on an object.
TEST_F(WindowCommandsTest, BadArgumentsNeverReachTheWindow) {
    const struct {
        const char* name;
        json args;
        const char* error;
    } cases[] = {
        {"set_webview_zoom", json::object(),
         R"(invalid arguments for set_webview_zoom: missing "zoom")"},
        {"set_webview_zoom",
         {{"zoom", "1.2"}},
         R"(invalid arguments for set_webview_zoom: "zoom" must be a number)"},
        {"set_webview_zoom",
         {{"zoom", true}},
         R"(invalid arguments for set_webview_zoom: "zoom" must be a number)"},
        {"set_webview_zoom",
         {{"zoom", nullptr}},
         R"(invalid arguments for set_webview_zoom: "zoom" must be a number)"},
        {"set_webview_zoom", json(1.2),
         "invalid arguments for set_webview_zoom: expected an object"},
        {"open_url",
         {{"url", "javascript:alert(1)"}},
         "Only http, https and mailto links can be opened"},
        {"window_destroy", json::array(),
         "invalid arguments for window_destroy: expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args.dump());
        EXPECT_EQ(error_text(table.call(c.name, c.args)), c.error);
    }
    // One check for all cases is enough, because nothing clears the notes in between.
    EXPECT_TRUE(window.calls.empty());
}

}  // namespace
