/*
 * Tests the table that finds a handler by name, checks the arguments against its declared list and
 * turns every outcome into a value or an error text. The checks come before the handler, so a
 * handler can rely on its required arguments being there with the right kind. Exceptions from
 * handlers are caught by the table and do not reach the caller.
 */
#include "command_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

TEST(CommandTable, UnknownCommandIsNamedInTheError) {
    CommandTable table;
    EXPECT_EQ(error_text(table.call("nope", json::object())), "unknown command: nope");
    // The name is echoed as valid UTF-8, whatever bytes it came in.
    EXPECT_EQ(error_text(table.call("n\xFF", json::object())), "unknown command: n\xEF\xBF\xBD");
}

// A key that is absent and a key that holds null give different errors: "missing" for the first,
// the expected kind for the second.
TEST(CommandTable, HandlerRunsOnlyWhenRequiredArgumentsAreThere) {
    CommandTable table;
    int runs = 0;
    table.add("take", {{"name", ArgKind::text}, {"items", ArgKind::array}},
              [&runs](const json& args) -> CommandResult {
                  // The handler counts its calls and echoes its arguments, so the test can tell
                  // whether it ran and what it was given.
                  ++runs;
                  return args;
              });
    const struct {
        const char* args;
        const char* error;
    } rejected[] = {
        {"null", "invalid arguments for take: expected an object"},
        {"[]", "invalid arguments for take: expected an object"},
        {R"({"items": []})", R"(invalid arguments for take: missing "name")"},
        {R"({"name": null, "items": []})", R"(invalid arguments for take: "name" must be text)"},
        {R"({"name": "a"})", R"(invalid arguments for take: missing "items")"},
        {R"({"name": "a", "items": "b"})",
         R"(invalid arguments for take: "items" must be an array)"},
    };
    for (const auto& c : rejected) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(error_text(table.call("take", json::parse(c.args))), c.error);
    }
    // Checked after all the rejected calls: a single one that got through would have raised the
    // count.
    EXPECT_EQ(runs, 0);

    // The undeclared "extra" is neither refused nor removed, as the echoed value must equal the
    // input.
    const json accepted = json::parse(R"({"name": "a", "items": [1], "extra": true})");
    auto result = table.call("take", accepted);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), accepted);
    EXPECT_EQ(runs, 1);
}

TEST(CommandTable, ExceptionFromHandlerBecomesAnErrorReply) {
    CommandTable table;
    table.add("std_failure", {},
              [](const json&) -> CommandResult { throw std::runtime_error("kaput"); });
    // An int is not a std::exception and has no message, so the error names only the command.
    table.add("odd_failure", {}, [](const json&) -> CommandResult { throw 42; });
    EXPECT_EQ(error_text(table.call("std_failure", json::object())),
              "internal error in std_failure: kaput");
    EXPECT_EQ(error_text(table.call("odd_failure", json::object())),
              "internal error in odd_failure");
}

TEST(CommandTable, RegisteringANameTwiceIsRefused) {
    CommandTable table;
    const auto handler = [](const json&) -> CommandResult { return json(nullptr); };
    table.add("once", {}, handler);
    // A repeated name throws at registration instead of silently replacing or ignoring a handler.
    EXPECT_THROW(table.add("once", {}, handler), std::logic_error);
}

}  // namespace
