// Notifications through a real notification server. Run only through
// run_with_notification_server.sh, which gives them a server of their own.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "libnotify_notifier.h"
#include "notification_commands.h"
#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;
using tallyfern::platform::linux_desktop::LibnotifyNotifier;

// Calls one method of dunst's own interface on the session bus.
GVariant* call_dunst(GDBusConnection* bus, const char* method) {
    // Returns a reply that the caller must unref, or null after recording a test failure. The
    // timeout of -1 means the D-Bus default.
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications",
                                                  "/org/freedesktop/Notifications",
                                                  "org.dunstproject.cmd0", method, nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (error != nullptr) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
    }
    return reply;
}

// One notification as read back from the server's history, copied out of the D-Bus reply.
struct Received {
    std::string summary;
    std::string body;
    std::string appname;
};

// The latest notification as the server received it: closing every shown one moves it into
// the server's history, newest first.
Received latest_notification() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        ADD_FAILURE() << "no session bus";
        return {};
    }
    Received received;
    // Has to come before the history is read, because a notification still on screen is not in it
    // yet.
    if (GVariant* closed = call_dunst(bus, "NotificationCloseAll")) g_variant_unref(closed);
    if (GVariant* history = call_dunst(bus, "NotificationListHistory")) {
        // The reply is a tuple whose first member is the list of entries. Each child taken from a
        // variant is a new reference, which is why entries, newest and history are all released
        // separately.
        GVariant* entries = g_variant_get_child_value(history, 0);
        if (g_variant_n_children(entries) == 0) {
            ADD_FAILURE() << "the server received nothing";
        } else {
            GVariant* newest = g_variant_get_child_value(entries, 0);
            const auto text = [newest](const char* key) {
                const char* value = "";
                // The format "&s" lends a pointer into the variant instead of copying, so the text
                // is copied into a std::string while newest is still held. If the key is missing
                // or has another type, value keeps its starting text.
                g_variant_lookup(newest, key, "&s", &value);
                return std::string(value);
            };
            received = {text("summary"), text("body"), text("appname")};
            g_variant_unref(newest);
        }
        g_variant_unref(entries);
        g_variant_unref(history);
    }
    g_object_unref(bus);
    return received;
}

// Connects the notification commands to the real libnotify backend; the notifier is declared first
// and so outlives the table.
class NotifierTest : public testing::Test {
  protected:
    NotifierTest() { register_notification_commands(table, notifier); }

    LibnotifyNotifier notifier;
    CommandTable table;
};

TEST_F(NotifierTest, PermissionIsGrantedWhileAServerAnswers) {
    for (const char* command : {"notification_permission", "request_notification_permission"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(table.call(command, json::object()).value(), json("granted"));
    }
}

TEST_F(NotifierTest, ShowsTitleAndBodyAsTyped) {
    // The last two cases hold characters that mean something in markup. They must arrive escaped,
    // so that a server that reads markup shows them as typed and does not treat them as tags or
    // load an image.
    const struct {
        const char* body;
        const char* sent;  // markup that reads back as the body, for a server that reads markup
    } cases[] = {
        {"Buy milk", "Buy milk"},
        {"Call mom < 5pm & bring <b>cake</b>",
         "Call mom &lt; 5pm &amp; bring &lt;b&gt;cake&lt;/b&gt;"},
        {"<img src=\"file:///etc/passwd\"/>", "&lt;img src=&quot;file:///etc/passwd&quot;/&gt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto shown = table.call("notify", {{"title", "Tallyfern"}, {"body", c.body}});
        ASSERT_TRUE(shown.ok()) << shown.error();
        // The history is not emptied between cases, but the newest entry comes first, so this
        // reads the one just sent.
        const Received received = latest_notification();
        EXPECT_EQ(received.summary, "Tallyfern");
        // Compared with the escaped form, because the history gives the text as it was sent and
        // not as it is displayed.
        EXPECT_EQ(received.body, c.sent);
        EXPECT_EQ(received.appname, "Tallyfern");
    }
}

// Run with a session bus address that leads nowhere.
TEST(WithoutNotificationServer, PermissionIsDeniedAndNotifyFails) {
    // Built here instead of in the fixture, so that this test has its own suite name and can be
    // selected separately for a run without a server.
    LibnotifyNotifier notifier;
    CommandTable table;
    register_notification_commands(table, notifier);
    for (const char* command : {"notification_permission", "request_notification_permission"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(table.call(command, json::object()).value(), json("denied"));
    }
    // With no server the command has to return an error, not report success for a notification
    // that nobody saw.
    EXPECT_EQ(error_text(table.call("notify", {{"title", "Tallyfern"}, {"body", "x"}})),
              "Could not show the notification");
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before GoogleTest starts, so a direct run ends with status 1 and does not put test
    // notifications on the user's desktop.
    if (std::getenv("TALLYFERN_TEST_NOTIFICATIONS") == nullptr) {
        std::cerr << "Run through run_with_notification_server.sh: these tests show "
                     "notifications.\n";
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
