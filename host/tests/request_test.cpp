/*
 * Checks how parse_request turns a request text into an optional id and a call that holds either a
 * command with its arguments or an error. Three tables drive it: accepted requests with their
 * exact id, command and arguments, single values compared with nlohmann's own parser, and refused
 * requests, where the id must still come back when it can be read. The deeply nested texts come
 * from one helper, which builds them for both sides of the depth limit.
 */
#include "request.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

// Puts all opening brackets before all closing ones, so nested(3) is "[[[]]]", a valid array 3
// levels deep.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The deepest accepted value has kMaxRequestDepth - 2 levels, because the request object and the
// "args" object around it already use two.
TEST(ParseRequest, ReadsCommandArgumentsAndId) {
    const struct {
        std::string text;
        const char* id;  // dump of the id, or "" for none
        const char* cmd;
        // Compared with dump(), which writes keys in sorted order and without spaces, so "params"
        // stands before "sql" although the request has them the other way round.
        std::string args;
    } cases[] = {
        {R"({"cmd": "db_begin"})", "", "db_begin", "{}"},
        {R"({"id": 1, "cmd": "db_all", "args": {"sql": "SELECT 1", "params": []}})", "1", "db_all",
         R"({"params":[],"sql":"SELECT 1"})"},
        {R"({"args": {"a": {"b": 1}}, "cmd": "x", "id": {"k": [1]}})", R"({"k":[1]})", "x",
         R"({"a":{"b":1}})"},
        // A lone surrogate cannot live in UTF-8; it reads as U+FFFD, a real pair stays.
        {R"({"id": 2, "cmd": "x", "args": {"s": "a\ud800b", "t": "\udc00", "u": "\ud83d\ude00"}})",
         "2", "x",
         "{\"s\":\"a\xEF\xBF\xBD"
         "b\",\"t\":\"\xEF\xBF\xBD\",\"u\":\"\xF0\x9F\x98\x80\"}"},
        {R"({"cmd": "x", "args": {"s": "\\ud800", "t": "\ud800\ud800"}})", "", "x",
         "{\"s\":\"\\\\ud800\",\"t\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
        {R"({"cmd": "x", "args": {"v": )" + nested(kMaxRequestDepth - 2) + "}}", "", "x",
         R"({"v":)" + nested(kMaxRequestDepth - 2) + "}"},
        // Brackets inside strings are text, not nesting.
        {R"({"cmd": "x", "args": {"s": ")" + nested(100) + R"(\"{"}})", "", "x",
         R"({"s":")" + nested(100) + R"(\"{"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto request = parse_request(c.text);
        // Stops the test here on an error, because value() below needs a call that succeeded.
        ASSERT_TRUE(request.call.ok()) << request.call.error();
        EXPECT_EQ(request.id ? request.id->dump() : "", c.id);
        EXPECT_EQ(request.call.value().cmd, c.cmd);
        EXPECT_EQ(request.call.value().args.dump(), c.args);
    }
}

// Every value reads as nlohmann's own parser reads it, whichever reading takes the text, in
// short requests and in long ones (read by a parser of their own).
TEST(ParseRequest, ReadsValuesAsNlohmannDoes) {
    // The integers sit on both sides of the signed and unsigned 64-bit limits, where the parsed
    // number changes its type: 18446744073709551615 still fits, the next one becomes a
    // floating-point number.
    const char* values[] = {
        "0",
        "-0",
        "7",
        "-7",
        "9223372036854775807",
        "9223372036854775808",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "1.0",
        "-0.0",
        "1e2",
        "2.5E-3",
        "1.7976931348623157e308",
        "5e-324",
        "true",
        "false",
        "null",
        "[]",
        "{}",
        R"( [ 1 , "a" , [ {} ] ] )",
        R"({"b": 1, "a": 2, "b": 3})",
        R"({"\u0041": "\u00e9\u20ac\ud83d\ude00"})",
        R"("\"\\\/\b\f\n\r\t\u0000\u001f")",
        "\"caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80\"",
    };
    const std::string padding(70 * 1024, 'x');
    for (const char* value : values) {
        for (const bool is_long : {false, true}) {
            // The padding goes into a second argument after the value, so the value under test is
            // written the same way in the short and the long text.
            const std::string text = std::string(R"({"id": 1, "cmd": "x", "args": {"v": )") +
                                     value + (is_long ? R"(, "pad": ")" + padding + "\"}}" : "}}");
            SCOPED_TRACE(std::string(value) + (is_long ? " (long)" : ""));
            auto request = parse_request(text);
            ASSERT_TRUE(request.call.ok()) << request.call.error();
            const json expected = json::parse(text).at("args");
            EXPECT_EQ(request.call.value().args, expected);
            // Equality alone is not enough, since nlohmann compares numbers by value and takes 1
            // and 1.0 as equal; their dumps differ.
            EXPECT_EQ(request.call.value().args.dump(), expected.dump());
        }
    }
}

// The id survives a text that breaks off, text after the object and a deep part that comes before
// it. It is lost when it is itself too deep: nested(kMaxRequestDepth) inside the request object is
// just one level over the limit.
TEST(ParseRequest, RefusedRequestsKeepAReadableId) {
    const std::string deep = nested(70000);
    const struct {
        std::string text;
        const char* id;
        const char* error;
    } cases[] = {
        {"", "", "invalid request: not valid JSON"},
        {R"({"id": 1, "cmd": "db_begin")", "1", "invalid request: not valid JSON"},
        {R"({"id": 1, "cmd": "db_begin"} {})", "1", "invalid request: not valid JSON"},
        {R"({"id": 5, "cmd": "x", "args": {"v": 1e400}})", "5", "invalid request: not valid JSON"},
        {"[1]", "", "invalid request: expected a JSON object"},
        {R"([{"id": 1}])", "", "invalid request: expected a JSON object"},
        {R"({"id": 7})", "7", R"(invalid request: missing "cmd")"},
        {R"({"id": "a", "cmd": 5})", R"("a")", R"(invalid request: "cmd" must be text)"},
        {R"({"id": 1, "cmd": "x", "args": []})", "1",
         R"(invalid request: "args" must be an object)"},
        {R"({"id": 1, "cmd": "x", "args": null})", "1",
         R"(invalid request: "args" must be an object)"},
        {R"({"id": 3, "cmd": "x", "args": {"v": )" + deep + "}}", "3",
         "invalid request: nested deeper than 64 levels"},
        {R"({"cmd": "x", "args": )" + deep + R"(, "id": 4})", "4",
         "invalid request: nested deeper than 64 levels"},
        {R"({"id": )" + deep + R"(, "cmd": "x"})", "",
         "invalid request: nested deeper than 64 levels"},
        {R"({"id": )" + nested(kMaxRequestDepth) + R"(, "cmd": "x"})", "",
         "invalid request: nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        // The deep cases run to more than 140000 characters, so the trace shows only the start.
        SCOPED_TRACE(c.text.substr(0, 80));
        auto request = parse_request(c.text);
        EXPECT_EQ(request.id ? request.id->dump() : "", c.id);
        EXPECT_EQ(error_text(request.call), c.error);
    }
}

}  // namespace
