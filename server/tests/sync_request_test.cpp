/*
 * Feeds request bodies to parse_sync_request at a fixed clock and checks the SyncRequest or the
 * Refusal that comes back. The result is a variant, so one helper flattens it to a string for
 * tables of cases and another hands over the parsed request for tests that read its fields. Bodies
 * are built as json where their content is well-formed, and written as raw text where the exact
 * spelling matters, as with broken JSON, number forms and surrogate escapes. Tests share no
 * mutable state: clock and rules go in with each call.
 */
#include "sync_request.h"

#include <gtest/gtest.h>

#include "support/http_client.h"

namespace {

using nlohmann::json;
using sync_test::change;
using sync_test::stamp;
using tallyfern::sync::ChangeRules;
using tallyfern::sync::parse_sync_request;
using tallyfern::sync::Refusal;
using tallyfern::sync::SyncRequest;

// Milliseconds. The hand-written bodies carry this same time in their hlc, so moving it back by
// more than a day would turn their accepted cases into clock_ahead.
constexpr std::int64_t kNow = 1'700'000'000'000;
// Doubles as the clock margin that default ChangeRules must have, since tests that pass no rules
// expect exactly this limit.
constexpr std::int64_t kDay = 86'400'000;

// get_if gives null when the variant holds a request, which is what "accepted" stands for; no
// refusal reason may use that word.
std::string refusal_of(std::string_view body, const ChangeRules& rules = {}) {
    auto parsed = parse_sync_request(body, rules, kNow);
    if (auto* refusal = std::get_if<Refusal>(&parsed)) return refusal->reason;
    return "accepted";
}

// Uses EXPECT because ASSERT macros need a function returning void. After a refusal the test goes
// on with an empty request, so callers must assert the number of changes before indexing.
SyncRequest accepted(std::string_view body) {
    auto parsed = parse_sync_request(body, {}, kNow);
    EXPECT_TRUE(std::holds_alternative<SyncRequest>(parsed)) << body;
    return std::holds_alternative<SyncRequest>(parsed) ? std::get<SyncRequest>(parsed)
                                                       : SyncRequest{};
}

TEST(SyncRequest, ReadsCursorAndChangesWithValuesAsCompactJson) {
    json value = {{"v", 1}, {"blocks", json::array({"a", nullptr, 2.5, true})}};
    SyncRequest request = accepted(sync_test::sync_body(
        7, json::array({change(stamp(kNow, 0), value), change(stamp(kNow, 1), nullptr)})));
    EXPECT_EQ(request.cursor, 7);
    ASSERT_EQ(request.changes.size(), 2u);
    EXPECT_EQ(request.changes[0].hlc, stamp(kNow, 0));
    EXPECT_EQ(request.changes[0].entity, "task");
    EXPECT_EQ(request.changes[0].id, "t1");
    EXPECT_EQ(request.changes[0].field, "title");
    // Keys come back sorted, "blocks" before "v", because nlohmann's default object is an ordered
    // map; the order sent is not kept.
    EXPECT_EQ(request.changes[0].value_json, R"({"blocks":["a",null,2.5,true],"v":1})");
    // A null value is a real value, stored as the text "null"; leaving the key out is refused as
    // invalid_change.
    EXPECT_EQ(request.changes[1].value_json, "null");
}

TEST(SyncRequest, CursorForms) {
    struct Case {
        // Pasted into the body as written, so 42.0 and 1e300 reach the parser in that spelling.
        std::string cursor;
        std::optional<std::int64_t> expected;  // nullopt with refused = from the start
        bool refused;
    };
    // Whole numbers from 0 to 2^53 pass, however they are written. 2^53 + 1 is the first integer a
    // double cannot hold, 2^64 - 1 fits only an unsigned type, and 1e300 is a valid double but far
    // out of range.
    const Case cases[] = {
        {"null", std::nullopt, false},
        {"0", 0, false},
        {"42", 42, false},
        {"42.0", 42, false},
        {"9007199254740992", 9007199254740992, false},
        {"9007199254740993", std::nullopt, true},
        {"18446744073709551615", std::nullopt, true},
        {"-1", std::nullopt, true},
        {"1.5", std::nullopt, true},
        {"1e300", std::nullopt, true},
        {"\"5\"", std::nullopt, true},
        {"true", std::nullopt, true},
        {"[]", std::nullopt, true},
    };
    for (const auto& c : cases) {
        std::string body = R"({"cursor":)" + c.cursor + R"(,"changes":[]})";
        auto parsed = parse_sync_request(body, {}, kNow);
        if (c.refused) {
            EXPECT_EQ(refusal_of(body), "invalid_cursor") << c.cursor;
        } else {
            ASSERT_TRUE(std::holds_alternative<SyncRequest>(parsed)) << c.cursor;
            EXPECT_EQ(std::get<SyncRequest>(parsed).cursor, c.expected) << c.cursor;
        }
    }
}

TEST(SyncRequest, RefusesBodiesThatAreNotTheExchange) {
    // Text that does not parse is invalid_json; JSON of the wrong shape is invalid_request. 1e400
    // falls in the first group because it overflows a double. A missing cursor is refused even
    // though a null one is fine.
    const std::pair<std::string, std::string> cases[] = {
        {"", "invalid_json"},
        {"{", "invalid_json"},
        {R"({"cursor":null,"changes":[]} x)", "invalid_json"},
        {R"({"cursor":1e400,"changes":[]})", "invalid_json"},
        {"\xFF\xFE", "invalid_json"},
        {"[]", "invalid_request"},
        {"null", "invalid_request"},
        {R"({"changes":[]})", "invalid_request"},
        {R"({"cursor":null})", "invalid_request"},
        {R"({"cursor":null,"changes":{}})", "invalid_request"},
        {R"({"cursor":null,"changes":"[]"})", "invalid_request"},
    };
    for (const auto& [body, reason] : cases) EXPECT_EQ(refusal_of(body), reason) << body;
}

TEST(SyncRequest, DeepNestingRefusesTheChangeWithoutRecursingIntoIt) {
    // The brackets balance, so this is valid JSON and the fault lies with the change. It is
    // spelled as text because the library's dump() recurses once per level.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string body = R"({"cursor":null,"changes":[{"entity":"task","id":"t","field":"f",)"
                       R"("hlc":"1700000000000-0000-a","value":)" +
                       deep + "}]}";
    EXPECT_EQ(refusal_of(body), "invalid_change");
    // The limit counts the value's own nesting, not the body's around it.
    auto nested = [](int depth) {
        return sync_test::sync_body(
            std::nullopt,
            json::array({change(stamp(kNow, 0),
                                json::parse(std::string(depth, '[') + std::string(depth, ']')))}));
    };
    EXPECT_EQ(refusal_of(nested(200)), "accepted");
    // The innermost empty array counts as a level: 256 pairs of brackets are the deepest value
    // that passes.
    EXPECT_EQ(refusal_of(nested(256)), "accepted");
    EXPECT_EQ(refusal_of(nested(257)), "invalid_change");
    // 256 objects around a 1 have depth 256, as the number adds no level. One array around them
    // makes 257, which shows that arrays and objects share one count.
    std::string objects;
    for (int i = 0; i < 256; ++i) objects += R"({"a":)";
    objects += "1" + std::string(256, '}');
    auto with_value = [](const std::string& value) {
        return sync_test::sync_body(std::nullopt,
                                    json::array({change(stamp(kNow, 0), json::parse(value))}));
    };
    EXPECT_EQ(refusal_of(with_value(objects)), "accepted");
    EXPECT_EQ(refusal_of(with_value("[" + objects + "]")), "invalid_change");
}

TEST(SyncRequest, AnyBadChangeRefusesTheWholeBody) {
    json good = change(stamp(kNow, 0));
    // Counter 1 keeps the broken change's stamp apart from the good one's.
    auto without = [&](const char* key) {
        json c = change(stamp(kNow, 1));
        c.erase(key);
        return c;
    };
    auto with = [&](const char* key, json value) {
        json c = change(stamp(kNow, 1));
        c[key] = std::move(value);
        return c;
    };
    const std::pair<const char*, json> bad[] = {
        {"not an object", json("change")},
        {"array", json::array()},
        {"no hlc", without("hlc")},
        {"no entity", without("entity")},
        {"no id", without("id")},
        {"no field", without("field")},
        {"no value", without("value")},
        {"numeric id", with("id", 5)},
        {"null entity", with("entity", nullptr)},
        {"field as object", with("field", json::object())},
        {"hlc as number", with("hlc", 1700000000000)},
        {"malformed hlc", with("hlc", "123-0001-abc")},
        {"empty hlc", with("hlc", "")},
    };
    // The good change goes first, so a parser that kept the valid part of a body would fail here.
    for (const auto& [what, item] : bad) {
        EXPECT_EQ(refusal_of(sync_test::sync_body(1, json::array({good, item}))), "invalid_change")
            << what;
    }
}

TEST(SyncRequest, ClockMarginIsInclusiveAndConfigurable) {
    auto body = [](std::int64_t ms) {
        return sync_test::sync_body(std::nullopt, json::array({change(stamp(ms, 0))}));
    };
    // The last accepted time is now plus the margin: 1700086400000 passes and 1700086400001 does
    // not.
    EXPECT_EQ(refusal_of(body(kNow + kDay)), "accepted");
    EXPECT_EQ(refusal_of(body(kNow + kDay + 1)), "clock_ahead");
    EXPECT_EQ(refusal_of(body(0)), "accepted");  // the past is never refused
    ChangeRules strict;
    strict.clock_margin_ms = 1000;
    EXPECT_EQ(refusal_of(body(kNow + 1000), strict), "accepted");
    EXPECT_EQ(refusal_of(body(kNow + 1001), strict), "clock_ahead");
}

TEST(SyncRequest, ClockAheadSaysWhatTheServerAccepts) {
    json ahead = change(stamp(kNow + 3 * kDay, 0));
    auto parsed = parse_sync_request(
        sync_test::sync_body(1, json::array({change(stamp(kNow, 0)), ahead})), {}, kNow);
    ASSERT_TRUE(std::holds_alternative<Refusal>(parsed));
    const Refusal& refusal = std::get<Refusal>(parsed);
    EXPECT_EQ(refusal.status, 400);
    // Compared as parsed JSON, so key order does not matter. maxTime is the inclusive limit,
    // 1700086400000 under the default margin.
    EXPECT_EQ(json::parse(refusal.body()),
              (json{{"reason", "clock_ahead"}, {"serverTime", kNow}, {"maxTime", kNow + kDay}}));
    // A malformed change anywhere in the body wins: halving finds it, whatever the order.
    json malformed = change("123-0001-abc");
    // Both orders are needed: a parser that stopped at its first bad change would answer
    // clock_ahead for the first array.
    for (const json& changes : {json::array({ahead, malformed}), json::array({malformed, ahead})}) {
        EXPECT_EQ(refusal_of(sync_test::sync_body(1, changes)), "invalid_change") << changes;
    }
}

TEST(SyncRequest, PerChangeLimitCountsTheChangeAsSentBack) {
    ChangeRules rules;
    json probe = change(stamp(kNow, 0), "");
    // Size of the whole change with an empty string, whose two quotes are already counted. The
    // limit of frame + 100 thus leaves exactly 100 bytes for the string's content.
    std::size_t frame = probe.dump().size();
    rules.max_change_bytes = frame + 100;
    auto body = [](std::string value) {
        return sync_test::sync_body(std::nullopt, json::array({change(stamp(kNow, 0), value)}));
    };
    EXPECT_EQ(refusal_of(body(std::string(100, 'a')), rules), "accepted");
    EXPECT_EQ(refusal_of(body(std::string(101, 'a')), rules), "invalid_change");
    // Escapes count as they are written: 50 quotes take 100 bytes.
    EXPECT_EQ(refusal_of(body(std::string(50, '"')), rules), "accepted");
    EXPECT_EQ(refusal_of(body(std::string(51, '"')), rules), "invalid_change");
}

TEST(SyncRequest, DefaultPerChangeLimitLetsTheLargestPagesThrough) {
    // A page of a million UTF-16 units of three-byte characters is the worst case the client
    // stores; it must fit, as must its JSON document text with escaped quotes.
    std::string wide;
    // One UTF-16 unit and three bytes each, so 3,000,000 bytes of content.
    for (int i = 0; i < 1'000'000; ++i) wide.append("\xE6\x97\xA5");
    std::string quoted;
    // Each pair is written as \"a, three bytes, so a million characters take 1,500,000 bytes.
    for (int i = 0; i < 500'000; ++i) quoted.append("\"a");
    for (const std::string& content : {wide, quoted}) {
        EXPECT_EQ(refusal_of(sync_test::sync_body(
                      std::nullopt,
                      json::array({change(stamp(kNow, 0), content, "page", "p1", "content")}))),
                  "accepted");
    }
}

TEST(SyncRequest, OnlyAnUnpairedSurrogateRefusesTheChange) {
    // The escape is pasted in unchanged; a json value could not carry it, since dump() throws on
    // text that is not valid UTF-8.
    auto with_title = [](std::string_view escaped) {
        return R"({"cursor":null,"changes":[{"entity":"page","id":"p","field":"title","value":")" +
               std::string(escaped) + R"(","hlc":"1700000000000-0000-a"}]})";
    };
    // nlohmann's own parser reports a lone surrogate as a syntax error, just like the broken
    // escape in the last row, so parse_sync_request has to tell the two apart. It must also follow
    // backslashes in pairs, or the escaped one before ud83d would be taken for a surrogate.
    const std::pair<const char*, const char*> cases[] = {
        {R"(\ud83d)", "invalid_change"},        // high half at the end
        {R"(\ude00 x)", "invalid_change"},      // low half alone
        {R"(\ud83d\n)", "invalid_change"},      // high half, then another escape
        {R"(\ud83d\ud83d)", "invalid_change"},  // two high halves
        {R"(\uD83D\uDE00)", "accepted"},        // a pair, in capitals
        {R"(\\ud83d)", "accepted"},             // an escaped backslash, then text
        {R"(\u00e9\u2028)", "accepted"},        // not surrogates at all
        {R"(x\u)", "invalid_json"},             // a broken escape is bad JSON
    };
    for (const auto& [escaped, expected] : cases) {
        EXPECT_EQ(refusal_of(with_title(escaped)), expected) << escaped;
    }
}

TEST(SyncRequest, LoneSurrogateRefusesTheChangeSoTheClientSetsItAside) {
    std::string body = R"({"cursor":null,"changes":[{"entity":"page","id":"p","field":"title",)"
                       R"("value":"half \ud83d emoji","hlc":"1700000000000-0000-a"}]})";
    EXPECT_EQ(refusal_of(body), "invalid_change");
    std::string paired = R"({"cursor":null,"changes":[{"entity":"page","id":"p","field":"title",)"
                         R"("value":"\ud83d\ude00","hlc":"1700000000000-0000-a"}]})";
    SyncRequest request = accepted(paired);
    ASSERT_EQ(request.changes.size(), 1u);
    // The pair decodes to U+1F600 and is kept as its four UTF-8 bytes inside the JSON quotes, not
    // as escapes.
    EXPECT_EQ(request.changes[0].value_json, "\"\xF0\x9F\x98\x80\"");
}

}  // namespace
