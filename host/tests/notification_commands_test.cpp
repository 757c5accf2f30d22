/*
 * Tests the notification commands without a desktop, by registering them in a CommandTable with a
 * fake notifier. Each test sets whether the fake answers, calls commands by name and checks the
 * reply, and the notify test also checks which notifications reached the fake.
 */
#include "notification_commands.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

class FakeNotifier final : public DesktopNotifier {
  public:
    bool available() override { return server_answers; }
    Status show(const std::string& title, const std::string& body) override {
        // Returns before recording, so shown holds only notifications that were accepted.
        if (!server_answers) return Error{"Could not show the notification"};
        shown.emplace_back(title, body);
        return Done{};
    }

    bool server_answers = true;
    std::vector<std::pair<std::string, std::string>> shown;
};

class NotificationCommandsTest : public testing::Test {
  protected:
    NotificationCommandsTest() { register_notification_commands(table, notifier); }

    // Declared before table, so it outlives the table whose commands were registered with it.
    FakeNotifier notifier;
    CommandTable table;
};

TEST_F(NotificationCommandsTest, PermissionFollowsTheServer) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        notifier.server_answers = answers;
        const json expected = answers ? "granted" : "denied";
        // Asking for permission gives the same answer as reading it, since both follow
        // available().
        for (const char* command : {"notification_permission", "request_notification_permission"}) {
            SCOPED_TRACE(command);
            EXPECT_EQ(table.call(command, json::object()).value(), expected);
        }
    }
}

TEST_F(NotificationCommandsTest, NotifyShowsTitleAndBody) {
    auto shown = table.call("notify", {{"title", "Tallyfern"}, {"body", "Call mom <3 & co"}});
    ASSERT_TRUE(shown.ok()) << shown.error();
    EXPECT_EQ(shown.value(), json(nullptr));
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0],
              (std::pair<std::string, std::string>{"Tallyfern", "Call mom <3 & co"}));

    notifier.server_answers = false;
    EXPECT_EQ(error_text(table.call("notify", {{"title", "Tallyfern"}, {"body", "x"}})),
              "Could not show the notification");
    // The notifier is still failing here, yet the error names the argument: arguments are checked
    // before anything is shown.
    EXPECT_EQ(error_text(table.call("notify", {{"title", "Tallyfern"}})),
              "invalid arguments for notify: missing \"body\"");
    // Still the one from the successful call, so neither failed call added an entry.
    EXPECT_EQ(notifier.shown.size(), 1u);
}

}  // namespace
