/*
 * Checks the JSON body that PullResponse builds from a storage snapshot and a start point, against
 * rows appended to a temporary SQLite database. A test asks fill() for more text until complete()
 * holds, then parses the result and compares the changes and the cursor with what was stored. An
 * empty account is compared as exact text instead.
 */
#include "pull_response.h"

#include <gtest/gtest.h>

#include "sqlite_storage.h"
#include "support/running_server.h"
#include "wire_json.h"

namespace {

using namespace tallyfern::sync;

AccountId add_account(SqliteStorage& storage) {
    IssuedToken token = issue_token();
    storage.add_token("me", token.selector, token.hash);
    return storage.find_active_token(token.selector)->account;
}

TEST(PullResponse, LargePullComesInBoundedPiecesThatFormTheWholeBody) {
    sync_test::TempDir dir;
    SqliteStorage storage((dir.path() / "s.db").string());
    AccountId me = add_account(storage);
    std::vector<ChangeRecord> rows;
    for (int i = 0; i < 3000; ++i) {
        // The value field holds JSON text, so a string value carries its own quotes.
        rows.push_back({sync_test::stamp(1000, i), "task", "t" + std::to_string(i), "title",
                        "\"" + std::string(200, 'v') + "\""});
    }
    storage.append(me, rows);

    // Counters start at 0 and positions at 1, so position 1000 belongs to counter 999, and the
    // pull covers counters 1000 to 2999.
    PullResponse pull(storage.snapshot(me), point_of(1000, sync_test::stamp(1000, 999)));
    std::string body;
    int pieces = 0;
    while (!pull.complete()) {
        std::string piece;
        pull.fill(piece, 8 * 1024);
        // One piece holds at most the target plus one page of rows.
        EXPECT_LT(piece.size(), 8 * 1024 + 512 * 300);
        body += piece;
        ++pieces;
    }
    EXPECT_GE(pieces, 4);  // 2000 rows at 512 rows a page
    auto parsed = nlohmann::json::parse(body);
    EXPECT_EQ(parsed["cursor"], point_of(3000, sync_test::stamp(1000, 2999)).cursor());
    EXPECT_FALSE(parsed.contains("more"));
    ASSERT_EQ(parsed["changes"].size(), 2000u);
    EXPECT_EQ(parsed["changes"][0]["hlc"], sync_test::stamp(1000, 1000));
    EXPECT_EQ(parsed["changes"][0]["value"], std::string(200, 'v'));
}

TEST(PullResponse, TextIsEscapedAsJsonAndSizedAsSent) {
    sync_test::TempDir dir;
    SqliteStorage storage((dir.path() / "s.db").string());
    AccountId me = add_account(storage);
    // Covers quotes, backslashes, control characters, multi-byte UTF-8 and an empty id. The id
    // with a NUL needs its length of 5 given, since a plain C string would end at the NUL.
    const std::vector<std::string> ids = {
        "plain",
        "\"quoted\"",
        "back\\slash",
        "line\nbreak\ttab",
        std::string("nul\0x", 5),
        "\x01\x1f end",
        "caf\xc3\xa9 \xf0\x9f\x98\x80",
        "\"",
        "",
    };
    std::vector<ChangeRecord> rows;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        rows.push_back({sync_test::stamp(1000, static_cast<int>(i)), "task", ids[i], "title", "1"});
    }
    storage.append(me, rows);

    PullResponse pull(storage.snapshot(me), StreamPoint{});
    std::string body;
    while (!pull.complete()) pull.fill(body, 1024);
    auto changes = nlohmann::json::parse(body)["changes"];
    ASSERT_EQ(changes.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(changes[i]["id"], ids[i]) << i;
        // dump() without arguments writes no spaces and leaves UTF-8 unescaped, so the computed
        // size must count the same bytes.
        EXPECT_EQ(change_json_size(rows[i]), changes[i].dump().size()) << i;
    }
}

TEST(PullResponse, NothingNewKeepsTheCursor) {
    sync_test::TempDir dir;
    SqliteStorage storage((dir.path() / "s.db").string());
    PullResponse pull(storage.snapshot(1), StreamPoint{});
    std::string body;
    pull.fill(body, 1024);
    EXPECT_TRUE(pull.complete());
    EXPECT_EQ(body, R"({"changes":[],"cursor":0})");
}

}  // namespace
