/*
 * Exercises POST /sync end to end: devices push changes and pull from a cursor, and the answers
 * are compared with what must be stored and sent. Helpers build batches of changes and take
 * stamps, cursors and positions out of replies, and pull_all follows the pages until none is left.
 * Many tests hand the cursor of one reply to a later request, so the order of the calls is part of
 * what they check. Covered are repeated pushes, separate accounts, restored backups, paging,
 * superseded page content, a clock that runs ahead, and details of HTTP itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

#include "stream_cursor.h"
#include "support/running_server.h"

namespace {

using namespace sync_test;
using nlohmann::json;

// Base time of the stamps, in milliseconds; the clock test also starts its server's clock here.
constexpr std::int64_t kNow = 1'700'000'000'000;

// Builds changes with counters from `from` up to from + count - 1, each for its own task id. The
// same arguments give the same changes, so calling it again makes a repush; changes_of("a", 500,
// 500) continues where changes_of("a", 0, 500) ended.
json changes_of(std::string_view node, int from, int count, std::size_t value_size = 1) {
    json changes = json::array();
    for (int i = from; i < from + count; ++i) {
        changes.push_back(change(stamp(kNow, i, node), std::string(value_size, 'v'), "task",
                                 "t" + std::to_string(i)));
    }
    return changes;
}

std::vector<std::string> stamps_in(const HttpReply& reply) {
    std::vector<std::string> stamps;
    json answer = reply.json();
    for (const json& item : answer["changes"]) stamps.push_back(item["hlc"]);
    return stamps;
}

// A cursor holds more than a position: comparisons between replies use the whole cursor, and
// position_of takes out the part that counts changes.
std::int64_t cursor_of(const HttpReply& reply) { return reply.json()["cursor"]; }
std::int64_t position_in(const HttpReply& reply) { return position_of(cursor_of(reply)); }

TEST(ServerExchange, DevicesOfOneAccountSeeEachOthersChangesOnce) {
    RunningServer server;
    std::string laptop = server.token("me");
    std::string phone = server.token("me");

    HttpReply first = server.sync(laptop, std::nullopt, changes_of("laptop", 0, 3));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(stamps_in(first).size(), 3u);  // its own pushes come back, covered by the cursor
    EXPECT_EQ(position_in(first), 3);

    HttpReply fresh = server.sync(phone, std::nullopt, json::array());
    EXPECT_EQ(stamps_in(fresh), stamps_in(first));
    EXPECT_EQ(cursor_of(fresh), cursor_of(first));

    // The phone's cursor covers the laptop's three changes, so only its own push, at position 4,
    // comes back.
    HttpReply reply = server.sync(phone, cursor_of(fresh), changes_of("phone", 0, 1));
    EXPECT_EQ(stamps_in(reply), std::vector<std::string>{stamp(kNow, 0, "phone")});
    EXPECT_EQ(position_in(reply), 4);

    HttpReply caught_up = server.sync(laptop, cursor_of(first), json::array());
    EXPECT_EQ(stamps_in(caught_up), std::vector<std::string>{stamp(kNow, 0, "phone")});
    HttpReply nothing_new = server.sync(laptop, cursor_of(caught_up), json::array());
    EXPECT_TRUE(stamps_in(nothing_new).empty());
    // The laptop got here by pulling and the phone by pushing, and at the same point of the stream
    // both hold the same cursor.
    EXPECT_EQ(cursor_of(nothing_new), cursor_of(reply));
}

TEST(ServerExchange, ValuesAndFieldsComeBackAsSent) {
    RunningServer server;
    std::string token = server.token();
    json value = {{"v", 1},
                  {"blocks", json::array({{{"text", "quote \" tab\t \u00e9 \U0001F600"}}})}};
    // The ids contain a separator and a line break, and the values are an object, a null and a
    // fraction; comparing whole arrays also checks the order and that no field is added.
    json sent = json::array({change(stamp(kNow, 0), value, "page", "p-1", "content"),
                             change(stamp(kNow, 1), nullptr, "pagelink", "p|q", "deleted"),
                             change(stamp(kNow, 2), 12.5, "task", "t\n1", "order")});
    HttpReply reply = server.sync(token, std::nullopt, sent);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json()["changes"], sent);
}

TEST(ServerExchange, RepushedChangesAreStoredOnce) {
    RunningServer server;
    std::string token = server.token();
    json batch = changes_of("a", 0, 5);
    HttpReply first = server.sync(token, std::nullopt, batch);
    ASSERT_EQ(first.status, 200);
    // A retry after a lost answer, then a full resync from the start.
    HttpReply retry = server.sync(token, cursor_of(first), batch);
    EXPECT_TRUE(stamps_in(retry).empty());
    // Known stamps take no new position, so the stream stays at 5.
    EXPECT_EQ(position_in(retry), 5);
    HttpReply resync = server.sync(token, std::nullopt, batch);
    EXPECT_EQ(stamps_in(resync).size(), 5u);
    EXPECT_EQ(position_in(resync), 5);
    // Duplicates inside one request too.
    json twice = changes_of("b", 0, 1);
    twice.push_back(twice[0]);
    EXPECT_EQ(server.sync(token, cursor_of(resync), twice).status, 200);
    EXPECT_EQ(server.stored_stamps(token).size(), 6u);
}

TEST(ServerExchange, AccountsNeverSeeEachOther) {
    RunningServer server;
    std::string mine = server.token("me");
    std::string theirs = server.token("you");
    server.sync(mine, std::nullopt, changes_of("a", 0, 2));
    HttpReply other = server.sync(theirs, std::nullopt, changes_of("a", 0, 1));
    EXPECT_EQ(stamps_in(other).size(), 1u);  // the same stamp is a separate change there
    EXPECT_EQ(position_in(other), 1);
    EXPECT_EQ(server.stored_stamps(mine).size(), 2u);
}

TEST(ServerExchange, CursorBeyondTheStreamSendsEverything) {
    RunningServer server;
    std::string token = server.token();
    server.sync(token, std::nullopt, changes_of("a", 0, 2));
    // As after restoring an older backup: the device's cursor is ahead of the stream. A plain
    // number, as older servers gave, names no change and so starts over too.
    for (std::int64_t cursor : {std::int64_t{500} * 65536, std::int64_t{2}}) {
        // Two changes are stored, so a cursor of 2 read as a bare position would look caught up
        // and bring nothing back.
        HttpReply reply = server.sync(token, cursor, json::array());
        EXPECT_EQ(stamps_in(reply).size(), 2u);
        EXPECT_EQ(position_in(reply), 2);
    }
}

// The sequence that lost changes when a cursor was a bare position: B's cursor from the
// history before the restore must not be taken for a position in the new one.
TEST(ServerExchange, CursorFromBeforeARestoreStartsOver) {
    RunningServer server;
    std::string a = server.token("me");
    std::string b = server.token("me");
    std::string c = server.token("me");
    HttpReply a_first = server.sync(a, std::nullopt, changes_of("a", 0, 10));
    std::string backup = server.backup();
    // These ten changes come after the backup and vanish with the restore, yet b's pull below
    // still sees them and gets a cursor at position 20.
    server.sync(a, cursor_of(a_first), changes_of("a", 10, 10));
    HttpReply b_pull = server.sync(b, std::nullopt, json::array());
    ASSERT_EQ(position_in(b_pull), 20);

    server.restore(backup);
    HttpReply c_push = server.sync(c, std::nullopt, changes_of("c", 0, 15));
    ASSERT_EQ(position_in(c_push), 25);

    HttpReply b_next = server.sync(b, cursor_of(b_pull), json::array());
    std::vector<std::string> got = stamps_in(b_next);
    // Position 20 exists again in the new history, as c's tenth change. Resuming there would send
    // only the last five and lose c's first ten.
    EXPECT_EQ(got.size(), 25u);
    for (const json& item : changes_of("c", 0, 15)) {
        EXPECT_NE(std::find(got.begin(), got.end(), item["hlc"]), got.end()) << item["hlc"];
    }
    EXPECT_EQ(position_in(b_next), 25);
    // A cursor from the history both share still resumes where it was.
    HttpReply a_next = server.sync(a, cursor_of(a_first), json::array());
    // The cursor stands at position 10, which the backup already held, so 25 - 10 = 15 changes
    // follow.
    EXPECT_EQ(stamps_in(a_next).size(), 15u);
}

// Pulls every change with the app's loop: ask again while the answer says there is more.
std::vector<HttpReply> pull_all(RunningServer& server, std::string_view token,
                                std::optional<std::int64_t> cursor = std::nullopt) {
    std::vector<HttpReply> pages;
    // Bounds the loop, so a server that keeps saying "more" cannot hang the test.
    for (int guard = 0; guard < 10'000; ++guard) {
        pages.push_back(server.sync(token, cursor, json::array()));
        json answer = pages.back().json();
        cursor = answer["cursor"].get<std::int64_t>();
        // The last page leaves "more" out, which counts as false.
        if (!answer.value("more", false)) break;
    }
    return pages;
}

TEST(ServerExchange, LargeStreamsComeInPagesBoundedByCountAndBytes) {
    struct Case {
        const char* name;
        tallyfern::sync::PageLimits limits;
        std::size_t value_size;
        std::size_t most_per_page;
    };
    // Each case lets one limit bite. By count, 1000 small changes make pages of up to 100. By
    // bytes, twenty values of 1000 bytes already reach 20,000 without their other fields, so 21
    // leaves room for a page that goes slightly over.
    for (const Case& c : {Case{"by count", {100, 1 << 20}, 10, 100},
                          Case{"by bytes", {100'000, 20'000}, 1000, 21}}) {
        tallyfern::sync::ServerOptions options = loopback_options();
        options.pages = c.limits;
        RunningServer server(options);
        std::string token = server.token();
        for (int batch = 0; batch < 2; ++batch) {
            server.sync(token, std::nullopt, changes_of("a", batch * 500, 500, c.value_size));
        }
        std::vector<HttpReply> pages = pull_all(server, token);
        std::vector<std::string> stamps;
        for (const HttpReply& page : pages) {
            std::vector<std::string> in_page = stamps_in(page);
            EXPECT_GE(in_page.size(), 1u) << c.name;
            EXPECT_LE(in_page.size(), c.most_per_page) << c.name;
            stamps.insert(stamps.end(), in_page.begin(), in_page.end());
            // The cursor names the last change sent, so ignoring "more" loses nothing.
            EXPECT_EQ(position_in(page), std::int64_t(stamps.size())) << c.name;
        }
        // 1000 changes need at least 10 pages of 100, or 48 pages of 21.
        EXPECT_GT(pages.size(), 9u) << c.name;
        EXPECT_EQ(stamps.size(), 1000u) << c.name;
        EXPECT_EQ(std::set<std::string>(stamps.begin(), stamps.end()).size(), 1000u) << c.name;
        EXPECT_FALSE(pages.back().json().contains("more")) << c.name;
    }
}

TEST(ServerExchange, OnlyTheNewestReadableContentOfAPageIsKept) {
    RunningServer server;
    std::string token = server.token();
    // The counter decides which content is newer, since the time is the same for all.
    auto content = [](int counter, json value, std::string_view page = "p1") {
        return change(stamp(kNow, counter), std::move(value), "page", page, "content");
    };
    server.sync(token, std::nullopt,
                json::array({content(1, "first"), content(2, "second"),
                             change(stamp(kNow, 3), "t-old", "task", "t1", "title"),
                             change(stamp(kNow, 4), "t-new", "task", "t1", "title"),
                             content(5, "other page", "p2")}));
    // Late: older than what is stored, so superseded as it arrives; then a newer value that
    // devices would not read, which must not stand in for "third".
    server.sync(token, std::nullopt,
                json::array({content(0, "zeroth"), content(6, "third"), content(7, 42)}));

    std::vector<std::string> sent;
    for (const HttpReply& page : pull_all(server, token)) {
        json answer = page.json();
        for (const json& item : answer["changes"]) sent.push_back(item["hlc"]);
    }
    // Counters 0, 1 and 2 are superseded by 6. Both titles of t1 stay, as only page content is
    // thinned out, 5 belongs to another page, and 7 is sent although its value of 42 is no string.
    EXPECT_EQ(sent, (std::vector<std::string>{stamp(kNow, 3), stamp(kNow, 4), stamp(kNow, 5),
                                              stamp(kNow, 6), stamp(kNow, 7)}));
    // Superseded changes keep their stamps: a repush is still known and not stored again.
    HttpReply repush = server.sync(token, std::nullopt, json::array({content(1, "first")}));
    EXPECT_EQ(stamps_in(repush).size(), 5u);
    // Stamps 0 to 7, the superseded 0, 1 and 2 among them.
    EXPECT_EQ(server.stored_stamps(token).size(), 8u);
}

TEST(ServerExchange, AccountOfLargePagesIsPulledInPagesOfBoundedSize) {
    RunningServer server;
    std::string token = server.token();
    std::string megabyte(1'000'000, 'x');
    std::optional<std::int64_t> cursor;
    for (int i = 0; i < 70; ++i) {
        // Passing the last cursor keeps each answer to the one change just pushed. Each page id is
        // new, so no content supersedes another and all 70 must come back.
        HttpReply pushed = server.sync(token, cursor,
                                       json::array({change(stamp(kNow, i), megabyte, "page",
                                                           "p" + std::to_string(i), "content")}));
        ASSERT_EQ(pushed.status, 200);
        cursor = cursor_of(pushed);
    }
    std::size_t received = 0;
    for (const HttpReply& page : pull_all(server, token)) {
        // A page may pass the limit by one change, here a million characters plus its other
        // fields.
        EXPECT_LE(page.body.size(), tallyfern::sync::PageLimits{}.max_bytes + 1'100'000);
        received += stamps_in(page).size();
    }
    EXPECT_EQ(received, 70u);
}

TEST(ServerExchange, MillionChangeAccountIsPulledInBoundedPages) {
    constexpr int kTotal = 1'000'000;
    RunningServer server;
    std::string token = server.token();
    // Stored straight through storage: the pull is what is under test.
    std::vector<tallyfern::sync::ChangeRecord> batch;
    for (int i = 0; i < kTotal; ++i) {
        // Uses 10,000 counters per millisecond: i = 123456 gives kNow + 12 and counter 3456. The
        // stamps rise with i.
        batch.push_back({stamp(kNow + i / 10'000, i % 10'000, "a"), "task", std::to_string(i),
                         "title", "\"Buy milk\""});
        // kTotal is a multiple of 50,000, so the last batch is stored here too; with another total
        // the remainder would need an append after the loop.
        if (batch.size() == 50'000) {
            server.storage().append(server.account_of(token), batch);
            batch.clear();
        }
    }
    // Read as a device would, page after page, but counted without keeping the pages.
    HttpConnection connection(server.port());
    std::vector<bool> seen(kTotal, false);
    std::optional<std::int64_t> cursor;
    int pages = 0;
    std::size_t largest = 0;
    for (bool more = true; more && pages < 1000; ++pages) {
        HttpReply page = connection.sync(token, sync_body(cursor, json::array()));
        ASSERT_EQ(page.status, 200);
        largest = std::max(largest, page.body.size());
        // Searches the raw text instead of parsing it. The pattern is 6 characters long, so the
        // number starts at at + 6, and stoi stops at the closing quote.
        for (std::size_t at = page.body.find("\"id\":\""); at != std::string::npos;
             at = page.body.find("\"id\":\"", at + 1)) {
            seen.at(std::stoi(page.body.substr(at + 6))) = true;
        }
        // The cursor follows the changes, so the last match is the right one; its pattern is 9
        // characters long.
        std::size_t tail = page.body.rfind("\"cursor\":");
        cursor = std::stoll(page.body.substr(tail + 9));
        more = page.body.ends_with(",\"more\":true}");
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kTotal);
    EXPECT_EQ(position_of(*cursor), kTotal);
    // No page may hold more than max_changes, which sets the least number of pages.
    EXPECT_GE(pages, kTotal / int(tallyfern::sync::PageLimits{}.max_changes));
    EXPECT_LE(largest, tallyfern::sync::PageLimits{}.max_bytes + 1024);
}

TEST(ServerExchange, LargePullIsStreamedWhole) {
    RunningServer server;
    std::string token = server.token();
    for (int batch = 0; batch < 6; ++batch) {
        ASSERT_EQ(server.sync(token, std::nullopt, changes_of("a", batch * 500, 500, 300)).status,
                  200);
    }
    HttpReply reply = server.sync(token, std::nullopt, json::array());
    EXPECT_TRUE(reply.chunked);
    std::vector<std::string> stamps = stamps_in(reply);
    ASSERT_EQ(stamps.size(), 3000u);
    EXPECT_EQ(std::set<std::string>(stamps.begin(), stamps.end()).size(), 3000u);
    EXPECT_EQ(position_in(reply), 3000);

    // HTTP/1.0 has no chunks: the body ends with the connection.
    std::string body =
        sync_body(tallyfern::sync::point_of(2000, stamp(kNow, 1999, "a")).cursor(), json::array());
    std::string request =
        "POST /sync HTTP/1.0\r\nAuthorization: Bearer " + token +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    HttpReply old = raw_exchange(server.port(), request, false);
    EXPECT_EQ(old.status, 200);
    EXPECT_FALSE(old.chunked);
    // The cursor names the 2000th change, whose counter is 1999, so counters 2000 to 2999 are
    // left.
    EXPECT_EQ(stamps_in(old).size(), 1000u);
}

TEST(ServerExchange, ClockAheadChangesWaitUntilTheServersClockCatchesUp) {
    constexpr std::int64_t kDay = 86'400'000;
    // The server reads this clock while the test moves it, hence the atomic; the shared pointer
    // keeps it alive as long as the callback exists.
    auto now = std::make_shared<std::atomic<std::int64_t>>(kNow);
    RunningServer server(loopback_options(), [now] { return now->load(); });
    std::string token = server.token();
    json ahead = json::array({change(stamp(kNow + 3 * kDay, 0, "fast")),
                              change(stamp(kNow, 1, "fast"), "on time", "task", "t2")});

    HttpReply refused = server.sync(token, std::nullopt, ahead);
    EXPECT_EQ(refused.status, 400);
    // The limit is one day past the server's clock. One change three days ahead refuses the whole
    // request, so the punctual one is not stored either.
    EXPECT_EQ(refused.json(),
              (json{{"reason", "clock_ahead"}, {"serverTime", kNow}, {"maxTime", kNow + kDay}}));
    EXPECT_TRUE(server.stored_stamps(token).empty());

    // Two days later the limit is kNow + 3 days, exactly the time of the change, so a stamp at the
    // limit itself is accepted.
    now->store(kNow + 2 * kDay);  // the same changes, offered again later
    HttpReply accepted = server.sync(token, std::nullopt, ahead);
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(stamps_in(accepted).size(), 2u);
}

TEST(ServerExchange, OneConnectionServesManyRequests) {
    RunningServer server;
    std::string token = server.token();
    HttpConnection connection(server.port());
    std::int64_t cursor = 0;
    for (int i = 0; i < 20; ++i) {
        HttpReply reply = connection.sync(token, sync_body(cursor, changes_of("a", i, 1)));
        ASSERT_EQ(reply.status, 200);
        // A refusal keeps the connection too, since its body was read.
        EXPECT_EQ(connection.sync(token, "not json").reason(), "invalid_json");
        cursor = cursor_of(reply);
    }
    EXPECT_EQ(position_of(cursor), 20);
}

TEST(ServerExchange, ExpectContinueGetsAnInterimAnswer) {
    RunningServer server;
    std::string token = server.token();
    std::string body = sync_body(std::nullopt, changes_of("a", 0, 1));
    // Headers and body are built as one string, and the content type carries a charset, which must
    // still be taken as JSON.
    std::string request = "POST /sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                          "\r\nContent-Type: application/json; charset=utf-8\r\n"
                          "Expect: 100-continue\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    HttpReply reply = raw_exchange(server.port(), request);
    EXPECT_TRUE(reply.continued);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(server.stored_stamps(token).size(), 1u);
}

}  // namespace
