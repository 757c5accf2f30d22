/*
 * Exercises the contract of a change store: append numbers an account's changes, drops repeated
 * stamps and marks outdated page content, and snapshots read the result back in pages. The fixture
 * opens a fresh store for each test, and the tests reach it through the abstract interface, so the
 * same checks hold on either backend. An account id has to be obtained through a token before
 * changes can be appended to it. Two tests work on SqliteStorage directly, because they prepare a
 * database file by hand, and they are skipped when the suite runs on PostgreSQL.
 */
#include "sqlite_storage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "open_storage.h"
#include "superseded.h"
#include "support/running_server.h"
#include "support/test_backend.h"

namespace {

using namespace tallyfern::sync;
using sync_test::TempDir;

// The value is JSON text, so a string carries its own quotes. Entity, id and field are fixed,
// which leaves the stamp as what tells two records apart.
ChangeRecord record(std::string hlc, std::string value = "\"x\"") {
    return {std::move(hlc), "task", "t1", "title", std::move(value)};
}

// On the backend the suite runs on (see support/test_backend.h).
struct StorageTest : ::testing::Test {
    TempDir dir;
    std::string location;
    // Member order matters here: the directory must exist and the location string must be
    // constructed before fresh_storage uses them. Destruction runs backwards, so the store is
    // closed before its directory is deleted.
    std::unique_ptr<Storage> backend = sync_test::fresh_storage(dir.path(), &location);
    Storage& storage = *backend;

    // Gets an account id by issuing a token under the name and looking the token up again. The
    // lookup is dereferenced unchecked, which relies on the token having just been added and not
    // revoked.
    AccountId account(std::string_view name) {
        IssuedToken token = issue_token();
        storage.add_token(name, token.selector, token.hash);
        return storage.find_active_token(token.selector)->account;
    }

    // Reads the stream from its start with limits far above what these tests store, so one page
    // holds it whole. Each call opens a new snapshot and thus sees what has been committed by
    // then.
    std::vector<StoredChange> all(AccountId id) {
        auto snapshot = storage.snapshot(id);
        return snapshot->page(0, 1000000, SIZE_MAX);
    }
};

TEST_F(StorageTest, PositionsRunOnWithoutGapsAndRepeatedStampsAreStoredOnce) {
    AccountId me = account("me");
    // The third record repeats a stamp within the same batch, so append reports 2 stored, not 3.
    std::vector<ChangeRecord> first = {record("a"), record("b"), record("a")};
    EXPECT_EQ(storage.append(me, first), 2u);
    // Here "b" repeats a stamp from an earlier batch, with another value. The skipped record must
    // not use up a position: "c" has to get 3, directly after the 2 of the first "b".
    std::vector<ChangeRecord> second = {record("b", "\"other\""), record("c")};
    EXPECT_EQ(storage.append(me, second), 1u);

    auto rows = all(me);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].seq, std::int64_t(i + 1));
    EXPECT_EQ(rows[0].change.hlc, "a");
    EXPECT_EQ(rows[1].change.value_json, "\"x\"");  // the first copy of a stamp stays
    EXPECT_EQ(rows[2].change.hlc, "c");
    EXPECT_EQ(storage.snapshot(me)->latest(), 3);
}

TEST_F(StorageTest, AccountsHaveSeparateStreams) {
    AccountId me = account("me");
    AccountId you = account("you");
    std::vector<ChangeRecord> same = {record("a")};
    storage.append(me, same);
    storage.append(you, same);  // the same stamp in another account is another change
    std::vector<ChangeRecord> more = {record("b")};
    storage.append(you, more);
    EXPECT_EQ(all(me).size(), 1u);
    EXPECT_EQ(all(you).size(), 2u);
    EXPECT_EQ(all(you).back().seq, 2);
    // An account without changes reports 0 as its latest position, which cannot be mistaken for a
    // change because positions start at 1.
    EXPECT_EQ(storage.snapshot(account("nobody yet"))->latest(), 0);
}

TEST_F(StorageTest, SnapshotIgnoresLaterCommits) {
    AccountId me = account("me");
    std::vector<ChangeRecord> early = {record("a")};
    storage.append(me, early);
    // Opened between the two appends, so it must go on answering with one row while a new snapshot
    // sees three.
    auto snapshot = storage.snapshot(me);
    std::vector<ChangeRecord> late = {record("b"), record("c")};
    storage.append(me, late);  // the writer is not blocked by the open snapshot
    EXPECT_EQ(snapshot->latest(), 1);
    EXPECT_EQ(snapshot->page(0, 100, SIZE_MAX).size(), 1u);
    EXPECT_EQ(storage.snapshot(me)->latest(), 3);
}

TEST_F(StorageTest, ConcurrentAppendsKeepEachStreamGapless) {
    constexpr int kThreads = 16;
    constexpr int kAppends = 30;
    AccountId shared = account("shared");
    AccountId other = account("other");
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kAppends; ++i) {
                // Thread and round number make the stamps unique, so no append loses a row to the
                // duplicate check and the totals below are exact.
                std::string node = "w" + std::to_string(t) + "-" + std::to_string(i);
                std::vector<ChangeRecord> rows = {record(node + "-a"), record(node + "-b")};
                // Threads 0, 4, 8 and 12 write to one account and the remaining twelve to the
                // other, so writers compete both within a stream and across streams.
                storage.append(t % 4 == 0 ? other : shared, rows);
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    for (AccountId id : {shared, other}) {
        auto rows = all(id);
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].seq, std::int64_t(i + 1));
        // One caller's changes are stored together, in order.
        for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
            // Cutting the last two characters removes "-a" or "-b", and what is left names the
            // append. Since an append stores exactly two rows, pairs start at even indexes; a
            // foreign row in between would shift them and break the match.
            EXPECT_EQ(rows[i].change.hlc.substr(0, rows[i].change.hlc.size() - 2),
                      rows[i + 1].change.hlc.substr(0, rows[i + 1].change.hlc.size() - 2));
        }
    }
    // Twelve threads with 30 appends of two rows make 720; the four threads below make 240.
    EXPECT_EQ(all(shared).size(), 2u * 12 * kAppends);
    EXPECT_EQ(all(other).size(), 2u * 4 * kAppends);
}

// Pushes that arrive together may be stored together, but a failing one fails alone.
TEST_F(StorageTest, AnAppendThatFailsTakesNoOtherWithIt) {
    constexpr int kThreads = 8;
    constexpr int kAppends = 40;
    AccountId me = account("me");
    // An id well past the last one handed out, so no account exists for it and an append to it has
    // to fail.
    const AccountId nobody = me + 1000;
    std::atomic<int> good_failed{0};
    std::atomic<int> bad_stored{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kAppends; ++i) {
                std::vector<ChangeRecord> rows = {
                    record("w" + std::to_string(t) + "-" + std::to_string(i))};
                try {
                    // Thread 0 sends 40 appends that must fail while seven threads send 280 valid
                    // ones, so good and bad appends have many chances to meet in one group.
                    storage.append(t == 0 ? nobody : me, rows);
                    if (t == 0) ++bad_stored;
                } catch (const std::exception&) {
                    if (t != 0) ++good_failed;
                }
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(good_failed, 0);
    EXPECT_EQ(bad_stored, 0);
    EXPECT_EQ(all(me).size(), std::size_t(kThreads - 1) * kAppends);
}

TEST_F(StorageTest, PagesStopAtRowsOrValueBytes) {
    AccountId me = account("me");
    std::vector<ChangeRecord> rows;
    // Nine digits and two quotes give 11 bytes. With a limit of 25, two rows make 22 and the page
    // goes on; the third brings it to 33 and ends it.
    for (int i = 0; i < 10; ++i) rows.push_back(record("s" + std::to_string(i), "\"123456789\""));
    storage.append(me, rows);
    auto snapshot = storage.snapshot(me);
    EXPECT_EQ(snapshot->page(0, 4, SIZE_MAX).size(), 4u);
    // Ten rows are stored, so only positions 9 and 10 follow 8, and nothing follows 10.
    EXPECT_EQ(snapshot->page(8, 4, SIZE_MAX).size(), 2u);
    EXPECT_EQ(snapshot->page(10, 4, SIZE_MAX).size(), 0u);
    EXPECT_EQ(snapshot->page(0, 100, 25).size(), 3u);  // 11 bytes each: stops after crossing 25
    EXPECT_EQ(snapshot->page(0, 100, 1).size(), 1u);   // always at least one row
}

TEST_F(StorageTest, StampAtNamesTheChangeAtAPosition) {
    AccountId me = account("me");
    std::vector<ChangeRecord> rows = {record("a"), record("b")};
    storage.append(me, rows);
    auto snapshot = storage.snapshot(me);
    EXPECT_EQ(snapshot->stamp_at(2), "b");
    // Positions run from 1 to 2 here, so 0 and 3 lie just outside either end and give an empty
    // result instead of an error.
    EXPECT_FALSE(snapshot->stamp_at(0));
    EXPECT_FALSE(snapshot->stamp_at(3));
    EXPECT_FALSE(storage.snapshot(account("you"))->stamp_at(1));
}

// A backend may read the page after a client's cursor as the snapshot opens: whatever the
// limits of the read that then asks for it, it gets what page() promises.
TEST_F(StorageTest, APageReadAheadIsThePageAsked) {
    AccountId me = account("me");
    std::vector<ChangeRecord> rows;
    for (int i = 0; i < 700; ++i) {
        // Starting at 1000 keeps the stamps equally long, and the row at position n gets the stamp
        // "s" followed by 999 + n. The values are one or two digits long, so a byte limit does not
        // fall at a fixed number of rows.
        rows.push_back(record("s" + std::to_string(1000 + i), std::to_string(i % 97)));
    }
    storage.append(me, rows);
    const std::vector<StoredChange> stream = all(me);
    struct Read {
        std::int64_t after;
        std::size_t rows;
        std::size_t bytes;
    };
    // The reads end for different reasons. {3, 100, 25} ends on bytes: positions 4 to 10 hold one
    // digit each, 7 bytes, and nine rows of two digits bring the sum to 25, so 16 rows come back.
    // {3, 600, 2000} ends on its row limit, since 600 rows hold fewer than 2000 bytes. The last
    // two ask for the final row and for what follows it.
    const Read reads[] = {{0, 4, SIZE_MAX},     {3, 100, 25},        {3, 100, 1},
                          {3, 512, 256 * 1024}, {3, 600, 2000},      {3, 10, 2000},
                          {699, 512, SIZE_MAX}, {700, 512, SIZE_MAX}};
    for (const Read& read : reads) {
        SCOPED_TRACE(testing::Message() << read.after << " " << read.rows << " " << read.bytes);
        std::vector<std::int64_t> expected;
        std::size_t bytes = 0;
        for (const StoredChange& row : stream) {
            if (row.seq <= read.after) continue;
            // Works out the expected page independently of the backend. Both limits are tested
            // before a row is added, so the row that crosses the byte limit still belongs to the
            // page, and even a limit of 1 byte yields one row.
            if (expected.size() == read.rows || bytes >= read.bytes) break;
            expected.push_back(row.seq);
            bytes += row.change.value_json.size();
        }
        // Passing the cursor here is what allows a backend to read ahead; the page() call below
        // then asks with limits the backend could not know at this point.
        auto snapshot = storage.snapshot(me, read.after);
        if (read.after > 0) {
            // The row at the cursor itself must still be found, although the page starts after it.
            // For a cursor of 3 that is "s1002".
            EXPECT_EQ(snapshot->stamp_at(read.after), "s" + std::to_string(999 + read.after));
        }
        std::vector<std::int64_t> got;
        for (const StoredChange& row : snapshot->page(read.after, read.rows, read.bytes)) {
            got.push_back(row.seq);
            EXPECT_EQ(row.change.value_json, stream[row.seq - 1].change.value_json);
        }
        EXPECT_EQ(got, expected);
    }
}

// Builds a change to a page's content, the kind of record that can supersede an older one of the
// same page.
ChangeRecord content(std::string hlc, std::string value, std::string page = "p1") {
    return {std::move(hlc), "page", std::move(page), "content", std::move(value)};
}

// Shows a superseded row as "-" so that a whole stream can be compared in one line. It also checks
// that a row has an empty value exactly when it is marked superseded.
std::vector<std::string> kept_values(const std::vector<StoredChange>& rows) {
    std::vector<std::string> kept;
    for (const StoredChange& row : rows) {
        kept.push_back(row.superseded ? "-" : row.change.value_json);
        EXPECT_EQ(row.superseded, row.change.value_json.empty());
    }
    return kept;
}

TEST_F(StorageTest, NewerReadableContentSupersedesOlderContentOfItsPage) {
    AccountId me = account("me");
    AccountId you = account("you");
    // The two quotes count too: kMaxReadableContentJson - 1 letters plus 2 make a value one byte
    // over the limit.
    std::string too_long = "\"" + std::string(kMaxReadableContentJson - 1, 'x') + "\"";
    // Stamp "1" arrives after "2" but is older, so it is superseded on arrival: the stamp decides,
    // not the order of storing. "6" belongs to another page and "0" is no page content, so both
    // are left alone.
    std::vector<ChangeRecord> first = {content("2", "\"b\""), content("1", "\"a\""),
                                       content("6", "\"b\"", "p2"), record("0")};
    storage.append(me, first);
    storage.append(you, first);
    // "3" and "4" are newer than "2" but not readable, so they are stored without displacing it.
    // "7" is readable and displaces "6" on the second page.
    std::vector<ChangeRecord> second = {content("3", "7"), content("4", too_long),
                                        content("7", "\"ok\"", "p2")};
    storage.append(me, second);
    // Neither a number nor an over-long string is read by devices, so "b" stays.
    EXPECT_EQ(kept_values(all(me)),
              (std::vector<std::string>{"\"b\"", "-", "-", "\"x\"", "7", too_long, "\"ok\""}));
    // The second account got just the first batch, so its "6" must still hold its value although
    // the same stamp was superseded in the other stream.
    EXPECT_EQ(kept_values(all(you)), (std::vector<std::string>{"\"b\"", "-", "\"b\"", "\"x\""}));
}

TEST(SqliteStorage, UpgradesAVersion1DatabaseAndSupersedesItsOldContent) {
    if (sync_test::testing_postgres()) GTEST_SKIP() << "SQLite only";
    TempDir dir;
    std::string path = (dir.path() / "s.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Lays down the version 1 tables by hand. The account's last_seq of 4 has to agree with the
    // four inserted rows, because the next append continues from there.
    ASSERT_EQ(sqlite3_exec(db, R"sql(
CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,
  last_seq INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL);
CREATE TABLE tokens (selector TEXT PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts (id),
  hash BLOB NOT NULL, created_at TEXT NOT NULL, revoked_at TEXT);
CREATE TABLE changes (account_id INTEGER NOT NULL REFERENCES accounts (id), seq INTEGER NOT NULL,
  hlc TEXT NOT NULL, entity TEXT NOT NULL, id TEXT NOT NULL, field TEXT NOT NULL,
  value_json TEXT NOT NULL, PRIMARY KEY (account_id, seq), UNIQUE (account_id, hlc)) WITHOUT ROWID;
INSERT INTO accounts VALUES (1, 'me', 4, 'then');
INSERT INTO changes VALUES (1, 1, 'a', 'page', 'p1', 'content', '"old"'),
  (1, 2, 'b', 'task', 't1', 'title', '"t"'), (1, 3, 'c', 'page', 'p1', 'content', '"new"'),
  (1, 4, 'd', 'page', 'p1', 'content', 'null');
PRAGMA user_version = 1;
)sql",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before SqliteStorage opens the same file, so the upgrade does not meet another open
    // connection.
    sqlite3_close(db);

    SqliteStorage storage(path);
    auto rows = storage.snapshot(1)->page(0, 100, SIZE_MAX);
    // Opening the file has already superseded "a" with the newer "c". The null under "d" is newer
    // still but is no readable string, so "c" keeps its value.
    EXPECT_EQ(kept_values(rows), (std::vector<std::string>{"-", "\"t\"", "\"new\"", "null"}));
    // Stamp "0" sorts before "c", so this change is stored at position 5 and is superseded from
    // the start. That shows later appends also compare against content from before the upgrade.
    std::vector<ChangeRecord> late = {content("0", "\"older\"")};
    EXPECT_EQ(storage.append(1, late), 1u);
    EXPECT_TRUE(storage.snapshot(1)->page(4, 1, SIZE_MAX).at(0).superseded);
}

TEST_F(StorageTest, AnAppendThenSnapshotHoldsWhatWasAppendedAndNothingAfter) {
    AccountId me = account("me");
    AccountId other = account("other");
    struct Push {
        const char* what;
        std::vector<ChangeRecord> changes;
        std::int64_t read_after;
    };
    // The pushes build on one another, and each round adds one "later-" row. The first round fills
    // positions 1 to 3, the second 4 to 6; the third stores nothing new and adds just 7.
    // Reordering the entries would change what the cursors point at.
    const Push pushes[] = {
        {"new changes, read from the start", {record("a"), record("b"), record("a")}, 0},
        {"new changes, read after the cursor", {record("c"), record("d")}, 2},
        {"stamps held already", {record("a", "\"again\""), record("d")}, 3},
        {"page content, superseded as it is stored",
         {content("e", "\"{}\""), content("f", "\"newer\"")},
         4},
        {"nothing pushed", {}, 1},
    };
    for (const Push& push : pushes) {
        SCOPED_TRACE(push.what);
        auto snapshot = storage.append_then_snapshot(me, push.changes, push.read_after);
        // The label makes this stamp unique per round. Were it repeated, the append would store
        // nothing and pop_back below would remove a row that belongs to the snapshot.
        storage.append(me, std::vector<ChangeRecord>{record("later-" + std::string(push.what))});
        std::vector<StoredChange> stream = all(me);
        stream.pop_back();  // committed after the snapshot
        EXPECT_EQ(snapshot->latest(), std::int64_t(stream.size()));
        if (push.read_after > 0) {
            EXPECT_EQ(snapshot->stamp_at(push.read_after), stream[push.read_after - 1].change.hlc);
        }
        std::vector<StoredChange> page = snapshot->page(push.read_after, 512, SIZE_MAX);
        ASSERT_EQ(page.size(), stream.size() - push.read_after);
        for (std::size_t i = 0; i < page.size(); ++i) {
            // Position n sits at index n - 1, so the first row after the cursor is at index
            // read_after.
            const StoredChange& expected = stream[push.read_after + i];
            EXPECT_EQ(page[i].seq, expected.seq);
            EXPECT_EQ(page[i].change.hlc, expected.change.hlc);
            EXPECT_EQ(page[i].change.value_json, expected.change.value_json);
            EXPECT_EQ(page[i].superseded, expected.superseded);
        }
    }
    EXPECT_TRUE(all(other).empty());
    std::vector<ChangeRecord> lost = {record("z")};
    // An unknown account makes the call throw, and the check after it shows that no stream came
    // into being for that id.
    EXPECT_THROW(storage.append_then_snapshot(987654, lost, 0), StorageError);
    EXPECT_EQ(storage.snapshot(987654)->latest(), 0);
}

TEST_F(StorageTest, TokensListAndRevoke) {
    IssuedToken token = issue_token();
    storage.add_token("me", token.selector, token.hash);
    ASSERT_TRUE(storage.find_active_token(token.selector));
    EXPECT_EQ(storage.find_active_token(token.selector)->hash, token.hash);

    auto listed = storage.list_tokens();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].selector, token.selector);
    EXPECT_EQ(listed[0].account, "me");
    EXPECT_FALSE(listed[0].revoked_at);

    EXPECT_TRUE(storage.revoke_token(token.selector));
    // Revoking reports whether it changed something, so a second attempt and an unknown selector
    // both give false.
    EXPECT_FALSE(storage.revoke_token(token.selector));
    EXPECT_FALSE(storage.revoke_token("unknown"));
    EXPECT_FALSE(storage.find_active_token(token.selector));
    // A revoked token can no longer be looked up as active but stays in the list, now with its
    // time of revocation.
    EXPECT_TRUE(storage.list_tokens()[0].revoked_at);
}

TEST_F(StorageTest, DataSurvivesReopeningAndTheFileIsPrivate) {
    AccountId me = account("me");
    std::vector<ChangeRecord> rows = {record("a")};
    storage.append(me, rows);
    // Opens the same location a second time while the fixture's own store is still open, so the
    // row has to come from the database and not from the first object's memory.
    EXPECT_EQ(open_storage(location)->snapshot(me)->latest(), 1);
    if (sync_test::testing_postgres()) return;
    struct stat info {};
    ASSERT_EQ(::stat(location.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST(SqliteStorage, RefusesADatabaseFromANewerVersion) {
    if (sync_test::testing_postgres()) GTEST_SKIP() << "SQLite only";
    TempDir dir;
    std::string path = (dir.path() / "s.db").string();
    { SqliteStorage created(path); }
    // The store above has gone out of scope, so the file is complete and closed before its version
    // number is changed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The braces matter: with parentheses the statement would declare a variable named path
    // instead of opening the file.
    EXPECT_THROW(SqliteStorage{path}, StorageError);
}

}  // namespace
