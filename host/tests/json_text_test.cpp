/*
 * Checks JSON text that is appended straight to a string against what nlohmann::json writes or
 * reads. Strings are compared with json::dump, while numbers are parsed again and compared by
 * value, kind and sign. The last test puts tree and text handlers into one CommandTable and calls
 * them crosswise, so a result has to change form on its way to the caller.
 */
#include "json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "command_table.h"

using namespace tallyfern::core;

namespace {

using nlohmann::json;

std::string written_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

TEST(JsonText, StringsMatchTheLibrarysOutput) {
    // The NUL is added as a char because a string built from a plain literal ends at its first
    // NUL.
    const std::string cases[] = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        std::string("controls \b\f\n\r\t \x01\x1f and NUL ") + '\0' + " end",
        "DEL \x7f stays",
        "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(written_string(text), json(text).dump());
    }
}

// Text is checked eight bytes at a time: every character that needs escaping, and one that is
// not ASCII, at each place in and around such a stretch.
TEST(JsonText, EscapesAtEveryPlaceOfALongerText) {
    const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", "/", "\xC3\xA9"};
    for (const auto& special : specials) {
        // The 24 letters make three stretches of eight, and 24 is included so that the special
        // also lands after the last letter.
        for (std::size_t at = 0; at <= 24; ++at) {
            std::string text(24, 'a');
            text.insert(at, special);
            SCOPED_TRACE(text);
            EXPECT_EQ(written_string(text), json(text).dump());
            // The expected side spells out U+FFFD because dump throws on ill-formed UTF-8 by
            // default.
            EXPECT_EQ(written_string("\xFF" + text), json("\xEF\xBF\xBD" + text).dump());
        }
    }
}

TEST(JsonText, IllFormedUtf8BecomesReplacementCharacters) {
    // The literals are split so that b is not read as a further hex digit of the escape. The
    // cut-off sequence E2 82 gives one replacement character, not two.
    EXPECT_EQ(written_string("a\xFF"
                             "b\xE2\x82"),
              "\"a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\"");
    // ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids, so each of the three bytes
    // is replaced on its own.
    EXPECT_EQ(written_string("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(JsonText, RewritingIllFormedTextKeepsWhatCameBefore) {
    std::string out = "[\"ok\",";
    append_json_string(out, "tab\t\"\xFF");
    EXPECT_EQ(out, "[\"ok\",\"tab\\t\\\"\xEF\xBF\xBD\"");
}

TEST(JsonText, NumbersReadBackExactlyAndKeepTheirKind) {
    for (const std::int64_t value :
         {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max(),
          std::numeric_limits<std::int64_t>::min()}) {
        std::string out;
        append_json_integer(out, value);
        const json parsed = json::parse(out);
        EXPECT_TRUE(parsed.is_number_integer()) << out;
        EXPECT_EQ(parsed.get<std::int64_t>(), value);
    }
    // 2.0 has to keep a fraction or exponent in the text, or it would parse as an integer.
    for (const double value :
         {0.0, -0.0, 2.0, 1.5, 0.1, 1e300, 1e-300, 1.2345678901234568e20,
          std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
        std::string out;
        append_json_real(out, value);
        const json parsed = json::parse(out);
        EXPECT_TRUE(parsed.is_number_float()) << out;
        EXPECT_EQ(parsed.get<double>(), value) << out;
        // -0.0 equals 0.0, so only the sign bit tells them apart.
        EXPECT_EQ(std::signbit(parsed.get<double>()), std::signbit(value)) << out;
    }
}

TEST(CommandTableText, BothKindsOfHandlerAnswerBothKindsOfCall) {
    CommandTable table;
    table.add("tree", {}, [](const json&) -> CommandResult { return json{{"b", 1}, {"a", "x"}}; });
    table.add_text("text", {},
                   [](const json&) -> TextResult { return JsonText{R"([1,{"k":null}])"}; });
    table.add_text("fails", {}, [](const json&) -> TextResult { return Error{"nope"}; });

    // nlohmann::json sorts object keys, so a comes first although b was given first.
    EXPECT_EQ(table.call_text("tree", json::object()).value().text, R"({"a":"x","b":1})");
    EXPECT_EQ(table.call("text", json::object()).value(), json::parse(R"([1,{"k":null}])"));
    EXPECT_EQ(table.call("fails", json::object()).error(), "nope");
    EXPECT_EQ(table.call_text("fails", json::object()).error(), "nope");
    EXPECT_EQ(table.call_text("missing", json::object()).error(), "unknown command: missing");
    // The name was taken through add, so both kinds of handler share one set of names.
    EXPECT_THROW(table.add_text("tree", {}, [](const json&) -> TextResult { return JsonText{}; }),
                 std::logic_error);
}

}  // namespace
