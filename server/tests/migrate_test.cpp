/*
 * Migrates real SQLite files into a PostgreSQL database and compares both ends through the common
 * Storage interface. The first test copies ten accounts, repeats the run and checks changes,
 * tokens and revocation; the second expects a target holding one history to refuse another. Both
 * are skipped when the suite has no PostgreSQL.
 */
#include "migrate.h"

#include <gtest/gtest.h>

#include <sstream>

#include "postgres_storage.h"
#include "sqlite_storage.h"
#include "support/running_server.h"
#include "support/test_backend.h"

namespace {

using namespace tallyfern::sync;
using sync_test::TempDir;

// Every change of every account in stream order, as pulls would see them.
std::vector<std::vector<StoredChange>> streams(Storage& storage, int accounts) {
    std::vector<std::vector<StoredChange>> all;
    // Relies on account ids running from 1 without gaps, as the tests expect from a fresh database
    // that gets its accounts one after another.
    for (AccountId id = 1; id <= accounts; ++id) {
        // The limits are far above the 10'000 changes of an account, so a single page is meant to
        // hold the whole stream.
        all.push_back(storage.snapshot(id)->page(0, 1'000'000, SIZE_MAX));
    }
    return all;
}

// Compares seq and superseded along with the change itself, so a copy that renumbers the stream or
// loses the superseded marks counts as different. The size checks come first and keep the indexing
// into `b` in range.
bool same(const std::vector<std::vector<StoredChange>>& a,
          const std::vector<std::vector<StoredChange>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t s = 0; s < a.size(); ++s) {
        if (a[s].size() != b[s].size()) return false;
        for (std::size_t i = 0; i < a[s].size(); ++i) {
            const StoredChange& x = a[s][i];
            const StoredChange& y = b[s][i];
            if (x.seq != y.seq || x.superseded != y.superseded || x.change.hlc != y.change.hlc ||
                x.change.entity != y.change.entity || x.change.id != y.change.id ||
                x.change.field != y.change.field || x.change.value_json != y.change.value_json) {
                return false;
            }
        }
    }
    return true;
}

TEST(Migrate, CopiesEveryAccountTokenAndChangeAndResumes) {
    if (!sync_test::testing_postgres()) GTEST_SKIP() << "needs the PostgreSQL of the suite";
    constexpr int kAccounts = 10;
    constexpr int kPerAccount = 10'000;
    TempDir dir;
    std::string path = (dir.path() / "sync.db").string();
    std::vector<IssuedToken> tokens;
    {
        SqliteStorage source(path);
        for (int a = 0; a < kAccounts; ++a) {
            tokens.push_back(issue_token());
            source.add_token("account-" + std::to_string(a), tokens.back().selector,
                             tokens.back().hash);
            std::vector<ChangeRecord> changes;
            for (int i = 0; i < kPerAccount; ++i) {
                // Some page content, so superseded rows travel too.
                bool page = i % 100 == 0;
                // Every hundredth change writes the same field of page p1, so each account has 100
                // changes to one field, with rising stamps, while every task change has an id of
                // its own.
                changes.push_back({sync_test::stamp(1'700'000'000'000 + i, a, "n"),
                                   page ? "page" : "task", page ? "p1" : "t" + std::to_string(i),
                                   page ? "content" : "title", "\"v" + std::to_string(i) + "\""});
            }
            // Accounts are counted from 0 here but their ids start at 1, hence a + 1.
            source.append(a + 1, changes);
        }
        // Revokes the token of account-3, so the copy has to carry a revoked token as well as
        // active ones.
        source.revoke_token(tokens[3].selector);
    }
    std::string url = sync_test::TestPostgres::instance().create_database();
    std::ostringstream out, err;
    ASSERT_EQ(migrate(path, url, out, err), 0) << err.str();
    // 10 accounts with 10'000 changes each make the 100000 in the message.
    EXPECT_NE(out.str().find("done: 100000 changes"), std::string::npos) << out.str();
    // Again: nothing left to copy, nothing copied twice.
    ASSERT_EQ(migrate(path, url, out, err), 0) << err.str();

    SqliteStorage source(path);
    PostgresStorage target(url);
    // The target was migrated to twice by now, so a change copied again would make its stream
    // longer than the source's.
    EXPECT_TRUE(same(streams(source, kAccounts), streams(target, kAccounts)));
    EXPECT_EQ(target.snapshot(5)->latest(), source.snapshot(5)->latest());
    for (int a = 0; a < kAccounts; ++a) {
        std::optional<ActiveToken> found = target.find_active_token(tokens[a].selector);
        // Only the token revoked in the source may be missing among the active ones; finding it
        // would mean the revocation was lost on the way.
        EXPECT_EQ(found.has_value(), a != 3) << a;
        if (found) {
            EXPECT_TRUE(token_matches(tokens[a].text, found->hash));
        }
    }
    // The listing includes revoked tokens, so all ten must be there although only nine are active.
    EXPECT_EQ(target.list_tokens().size(), std::size_t{kAccounts});
}

TEST(Migrate, RefusesToMixTwoHistories) {
    if (!sync_test::testing_postgres()) GTEST_SKIP() << "needs the PostgreSQL of the suite";
    TempDir dir;
    std::string path = (dir.path() / "sync.db").string();
    std::string url = sync_test::TestPostgres::instance().create_database();
    // Both passes use the same path and the same target, but each builds its own source with a new
    // token and a stamp from a different node. The first fills the target and the second must be
    // turned away with status 1.
    for (const char* node : {"first", "second"}) {
        SqliteStorage source(path);
        IssuedToken token = issue_token();
        source.add_token("me", token.selector, token.hash);
        std::vector<ChangeRecord> one = {
            {sync_test::stamp(1'700'000'000'000, 0, node), "task", "t", "title", "\"x\""}};
        source.append(1, one);
        std::ostringstream out, err;
        int status = migrate(path, url, out, err);
        if (std::string_view(node) == "first") {
            EXPECT_EQ(status, 0) << err.str();
            // Removing the file makes the second pass start a new database at this path instead of
            // adding to the first history.
            std::filesystem::remove(path);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(err.str().find("refusing to mix"), std::string::npos) << err.str();
        }
    }
}

}  // namespace
