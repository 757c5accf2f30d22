/*
 * Checks both directions of the line protocol without starting a process. One text line goes into
 * parse_request_line, which gives an id and a call that holds either the command with its
 * arguments or an error. An id and a result go into format_reply_line, which gives the line to
 * send back. The id is kept apart from the call so that a rejected line can still be answered
 * under it.
 */
#include "bridge_protocol.h"

#include <gtest/gtest.h>

#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::bridge;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

// Absent "args" become an empty object, unknown keys are ignored, and a trailing carriage return
// counts as white space.
TEST(ParseRequestLine, ReadsIdCommandAndArguments) {
    const struct {
        const char* line;
        const char* id;
        const char* cmd;
        const char* args;
    } cases[] = {
        {R"({"id": 1, "cmd": "db_begin", "args": {}})", "1", "db_begin", "{}"},
        {R"({"id": "a", "cmd": "db_all", "args": {"sql": "SELECT 1", "params": []}})", R"("a")",
         "db_all", R"({"params":[],"sql":"SELECT 1"})"},
        {R"({"id": {"k": [1]}, "cmd": "db_commit"})", R"({"k":[1]})", "db_commit", "{}"},
        {R"({"id": null, "cmd": "x", "extra": 1})", "null", "x", "{}"},
        {"{\"id\": 2, \"cmd\": \"db_begin\"}\r", "2", "db_begin", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto request = parse_request_line(c.line);
        ASSERT_TRUE(request.call.ok()) << request.call.error();
        // Compared as dumped text, which sorts object keys. That is why "params" comes before
        // "sql" in the expected arguments although the line has them the other way round.
        EXPECT_EQ(request.id.dump(), c.id);
        EXPECT_EQ(request.call.value().cmd, c.cmd);
        EXPECT_EQ(request.call.value().args.dump(), c.args);
    }
}

// An id read before the fault survives: the line that lacks its closing brace still yields 1. An
// explicit null for "args" is refused, unlike leaving the key out.
TEST(ParseRequestLine, RejectsLinesThatAreNoRequestKeepingAReadableId) {
    const struct {
        const char* line;
        const char* id;
        const char* error;
    } cases[] = {
        {"", "null", "invalid request: not valid JSON"},
        {"hello", "null", "invalid request: not valid JSON"},
        {R"({"id": 1, "cmd": "db_begin")", "1", "invalid request: not valid JSON"},
        {R"({"id": 1, "cmd": "db_begin"} {})", "1", "invalid request: not valid JSON"},
        {"[1]", "null", "invalid request: expected a JSON object"},
        {"42", "null", "invalid request: expected a JSON object"},
        {R"({"cmd": "db_begin"})", "null", R"(invalid request: missing "id")"},
        {R"({"id": 1})", "1", R"(invalid request: missing "cmd")"},
        {R"({"id": 1, "cmd": 5})", "1", R"(invalid request: "cmd" must be text)"},
        {R"({"id": 1, "cmd": "db_begin", "args": []})", "1",
         R"(invalid request: "args" must be an object)"},
        {R"({"id": 1, "cmd": "db_begin", "args": null})", "1",
         R"(invalid request: "args" must be an object)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto request = parse_request_line(c.line);
        EXPECT_EQ(request.id.dump(), c.id);
        EXPECT_EQ(error_text(request.call), c.error);
    }
}

// The expected text is exact because key order matters here: sorted keys would put "err" before
// "id".
TEST(FormatReplyLine, WritesOneLineWithIdFirst) {
    EXPECT_EQ(format_reply_line(json("a"), JsonText{R"({"changes":2})"}),
              "{\"id\":\"a\",\"ok\":{\"changes\":2}}\n");
    EXPECT_EQ(format_reply_line(nullptr, Error{"bad"}), "{\"id\":null,\"err\":\"bad\"}\n");
    // The raw string holds a backslash and an n, not a real line break, so the reply remains a
    // single line.
    EXPECT_EQ(format_reply_line(json(1), JsonText{R"("line\nbreak")"}),
              "{\"id\":1,\"ok\":\"line\\nbreak\"}\n");
    // Invalid UTF-8 is replaced rather than breaking the output.
    EXPECT_EQ(format_reply_line(json(1), Error{"x\xFF"}), "{\"id\":1,\"err\":\"x\xEF\xBF\xBD\"}\n");
}

}  // namespace
