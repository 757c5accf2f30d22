/*
 * Tests the database commands through the same table that callers use, against a real SQLite file.
 * Every command reaches the single connection through DbState, whose lock puts calls from several
 * threads in order and refuses further work once a command has ended by an exception. Single
 * statements, explicit begin, commit and rollback, and db_transaction all share that connection,
 * so an open transaction affects whatever command comes next. The tests mostly compare replies as
 * JSON text and then query the table to see what was really stored.
 */
#include "db_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "temp_dir.h"
#include "test_support.h"
#include "worker_pool.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

// Throws because it is used in a member initializer, where the ASSERT macros cannot be used. An
// exception there fails the test.
Db open_or_throw(const std::string& path) {
    auto db = Db::open(path);
    if (!db.ok()) throw std::runtime_error(db.error());
    return std::move(db.value());
}

// Member order matters. The folder is created first and removed last, around the open database,
// and state is built before the table whose commands work on it.
class DbCommandsTest : public testing::Test {
  protected:
    DbCommandsTest() { register_db_commands(table, state); }

    CommandResult call(std::string_view name, std::string_view args) {
        return table.call(name, json::parse(args));
    }

    // The reply as text: the value's JSON, or "err: " and the message.
    std::string reply(std::string_view name, std::string_view args) {
        auto result = call(name, args);
        return result.ok() ? result.value().dump() : "err: " + result.error();
    }

    TempDir dir;
    DbState state{open_or_throw(dir.file("test.db"))};
    CommandTable table;
};

// The steps build on each other in one database. Three rows are inserted, the delete of all three
// is rolled back, and the later count is therefore 3 again. The last commit fails because the one
// before it has already ended the transaction.
TEST_F(DbCommandsTest, EachCommandRepliesWithItsResultShape) {
    const struct {
        const char* name;
        const char* args;
        const char* reply;
    } steps[] = {
        {"db_exec", R"~({"sql": "CREATE TABLE t(x)"})~", "null"},
        {"db_run", R"~({"sql": "INSERT INTO t VALUES (?), (?), (?)", "params": [3, 1, 2]})~",
         R"~({"changes":3})~"},
        {"db_run", R"~({"sql": "UPDATE t SET x = 0 WHERE x > 99", "params": []})~",
         R"~({"changes":0})~"},
        {"db_all", R"~({"sql": "SELECT x FROM t", "params": []})~",
         R"~([{"x":3},{"x":1},{"x":2}])~"},
        {"db_first", R"~({"sql": "SELECT x FROM t", "params": []})~", R"~({"x":3})~"},
        {"db_first", R"~({"sql": "SELECT x FROM t WHERE x > ?", "params": [5]})~", "null"},
        {"db_begin", "{}", "null"},
        {"db_run", R"~({"sql": "DELETE FROM t", "params": []})~", R"~({"changes":3})~"},
        {"db_rollback", "{}", "null"},
        {"db_begin", "{}", "null"},
        {"db_commit", "{}", "null"},
        {"db_all", R"~({"sql": "SELECT count(*) AS n FROM t", "params": []})~", R"~([{"n":3}])~"},
        {"db_commit", "{}", "err: SQL error: cannot commit - no transaction is active"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " " + step.args);
        // EXPECT lets the remaining steps run after a mismatch, so later failures may just follow
        // from the first one.
        EXPECT_EQ(reply(step.name, step.args), step.reply);
    }
}

// The first row is a plain 1 and the second a blob. Getting the blob error shows that db_first
// does not stop after the row it would return.
TEST_F(DbCommandsTest, FirstStillConvertsEveryRow) {
    ASSERT_TRUE(
        call("db_exec", R"~({"sql": "CREATE TABLE t(v); INSERT INTO t VALUES (1), (x'00')"})~")
            .ok());
    EXPECT_EQ(reply("db_first", R"~({"sql": "SELECT v FROM t", "params": []})~"),
              "err: blob values are not supported");
}

// Several of the rejected calls carry a valid INSERT, so a check made too late would leave a row
// behind. The count of 0 at the end rules that out.
TEST_F(DbCommandsTest, ArgumentsAreCheckedBeforeAnythingRuns) {
    ASSERT_TRUE(call("db_exec", R"~({"sql": "CREATE TABLE t(x)"})~").ok());
    const struct {
        const char* name;
        const char* args;
        const char* error;
    } cases[] = {
        {"db_exec", "{}", R"~(invalid arguments for db_exec: missing "sql")~"},
        {"db_run", R"~({"sql": "INSERT INTO t VALUES (1)"})~",
         R"~(invalid arguments for db_run: missing "params")~"},
        {"db_run", R"~({"sql": "INSERT INTO t VALUES (1)", "params": {}})~",
         R"~(invalid arguments for db_run: "params" must be an array)~"},
        {"db_all", R"~({"sql": 1, "params": []})~",
         R"~(invalid arguments for db_all: "sql" must be text)~"},
        {"db_first", R"~({"params": []})~", R"~(invalid arguments for db_first: missing "sql")~"},
        {"db_begin", "[]", "invalid arguments for db_begin: expected an object"},
        {"db_commit", "null", "invalid arguments for db_commit: expected an object"},
        {"db_rollback", R"~("x")~", "invalid arguments for db_rollback: expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        EXPECT_EQ(error_text(call(c.name, c.args)), c.error);
    }
    EXPECT_EQ(reply("db_all", R"~({"sql": "SELECT count(*) AS n FROM t", "params": []})~"),
              R"~([{"n":0}])~");
}

TEST_F(DbCommandsTest, CommandEndingAbnormallyPoisonsEveryLaterDatabaseCommand) {
    // A command made for this test throws while it holds the database, which the built-in commands
    // have no simple way to do on request.
    table.add("explode", {}, [this](const json&) {
        return state.with_db([](Db&) -> CommandResult { throw std::runtime_error("boom"); });
    });
    // The first call reports the exception itself. Only the calls after it meet the poisoned
    // state.
    EXPECT_EQ(error_text(call("explode", "{}")), "internal error in explode: boom");
    const struct {
        const char* name;
        const char* args;
    } later[] = {
        {"db_exec", R"~({"sql": "SELECT 1"})~"},
        {"db_all", R"~({"sql": "SELECT 1", "params": []})~"},
        {"db_begin", "{}"},
        {"explode", "{}"},
    };
    // Reads, transaction commands and the throwing command itself all get the same refusal, since
    // it comes from DbState before any of their own work starts.
    for (const auto& c : later) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_text(call(c.name, c.args)), "database lock poisoned");
    }
}

TEST_F(DbCommandsTest, CommandsFromManyThreadsAllTakeEffect) {
    ASSERT_TRUE(call("db_exec", R"~({"sql": "CREATE TABLE t(x)"})~").ok());
    constexpr int kInserts = 400;
    // Atomic because eight workers may add to it at the same time. Failures are counted instead of
    // asserted inside the worker threads.
    std::atomic<int> failures{0};
    {
        // The pool lives in its own block, so its destructor has run before the results are
        // checked below.
        WorkerPool pool(8);
        for (int i = 0; i < kInserts; ++i) {
            // i is captured by value because the loop moves on while the job waits. The other
            // captures are references to objects that outlive the pool.
            pool.post([&, i] {
                const json args = {{"sql", "INSERT INTO t VALUES (?)"},
                                   {"params", json::array({i})}};
                if (!table.call("db_run", args).ok()) ++failures;
                // A read follows each insert, so reads and writes from different threads are mixed
                // on the one connection.
                const json read = {{"sql", "SELECT count(*) AS n FROM t"},
                                   {"params", json::array()}};
                if (!table.call("db_first", read).ok()) ++failures;
            });
        }
    }
    EXPECT_EQ(failures, 0);
    // Each job inserts its own number, so 400 distinct values means that no insert was lost or
    // given another job's parameter.
    EXPECT_EQ(
        reply("db_first", R"~({"sql": "SELECT count(DISTINCT x) AS n FROM t", "params": []})~"),
        R"~({"n":400})~");
}

// The UNIQUE column offers an easy way to make a chosen statement fail: inserting 1 again once it
// is stored.
TEST_F(DbCommandsTest, TransactionIsAllOrNothing) {
    ASSERT_TRUE(call("db_exec", R"~({"sql": "CREATE TABLE t(x UNIQUE)"})~").ok());
    // The cases run in order on one table. The first inserts 1 and 2, turns 2 into 12 and deletes
    // nothing, giving 2, 1 and 0 changes. The failing cases after it must all leave exactly 1 and
    // 12 behind, so a new case placed among them has to keep these rows or adjust the expectations
    // that follow.
    const struct {
        const char* args;
        const char* reply;
        // For the last case, 3, 4, 5, null, 6 and 7 are added and 12 is deleted, which leaves
        // seven rows. SQLite sorts null before numbers, so it comes first.
        const char* rows_after;
    } cases[] = {
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (?), (?)", "params": [1, 2]},
                             {"sql": "UPDATE t SET x = x + 10 WHERE x = 2"},
                             {"sql": "DELETE FROM t WHERE x > 99", "params": []}]})~",
         R"~([{"changes":2},{"changes":1},{"changes":0}])~", R"~([{"x":1},{"x":12}])~"},
        // A failure anywhere undoes the statements before it, with that statement's error.
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (3)"},
                             {"sql": "INSERT INTO t VALUES (1)"}]})~",
         "err: SQL error: UNIQUE constraint failed: t.x", R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (3)"},
                             {"sql": "INSERT INTO t VALUES (?)", "params": [[1]]}]})~",
         "err: unsupported parameter type: only null, number, string and boolean are allowed",
         R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (3)"},
                             {"sql": "INSERT INTO t VALUES (4) RETURNING x"}]})~",
         "err: SQL error: Execute returned results - did you mean to call query?",
         R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (3)"}, {"sql": "SELECT x FROM t"}]})~",
         "err: SQL error: Execute returned results - did you mean to call query?",
         R"~([{"x":1},{"x":12}])~"},
        // Nothing may end or split the transaction from inside.
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (3)"}, {"sql": "COMMIT"},
                             {"sql": "INSERT INTO t VALUES (1)"}]})~",
         "err: SQL error: BEGIN, COMMIT, ROLLBACK and savepoints cannot run inside db_transaction",
         R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"sql": "SAVEPOINT a"}, {"sql": "INSERT INTO t VALUES (3)"}]})~",
         "err: SQL error: BEGIN, COMMIT, ROLLBACK and savepoints cannot run inside db_transaction",
         R"~([{"x":1},{"x":12}])~"},
        // Malformed statement lists are refused before anything runs.
        {R"~({"statements": []})~",
         R"~(err: invalid arguments for db_transaction: "statements" must hold at least one statement)~",
         R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (3)"}, "DELETE FROM t"]})~",
         "err: invalid arguments for db_transaction: statement 2 must be an object",
         R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"sql": "DELETE FROM t"}, {"sql": "x", "params": {}}]})~",
         R"~(err: invalid arguments for db_transaction: statement 2: "params" must be an array)~",
         R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"params": []}]})~",
         R"~(err: invalid arguments for db_transaction: statement 1: "sql" must be text)~",
         R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": {"sql": "DELETE FROM t"}})~",
         R"~(err: invalid arguments for db_transaction: "statements" must be an array)~",
         R"~([{"x":1},{"x":12}])~"},
        // The same text in a row (an insert in chunks) runs each time with its own parameters,
        // and a failure in a later one undoes the earlier ones.
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (?), (?)", "params": [3, 4]},
                             {"sql": "INSERT INTO t VALUES (?), (?)", "params": [5, 1]}]})~",
         "err: SQL error: UNIQUE constraint failed: t.x", R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (?), (?)", "params": [3, 4]},
                             {"sql": "INSERT INTO t VALUES (?), (?)", "params": [5]}]})~",
         "err: SQL error: wrong number of parameters: the statement takes 2, 1 given",
         R"~([{"x":1},{"x":12}])~"},
        {R"~({"statements": [{"sql": "INSERT INTO t VALUES (?), (?)", "params": [3, 4]},
                             {"sql": "INSERT INTO t VALUES (?), (?)", "params": [5, null]},
                             {"sql": "DELETE FROM t WHERE x = ?", "params": [12]},
                             {"sql": "INSERT INTO t VALUES (?), (?)", "params": [6, 7]}]})~",
         R"~([{"changes":2},{"changes":2},{"changes":1},{"changes":2}])~",
         R"~([{"x":null},{"x":1},{"x":3},{"x":4},{"x":5},{"x":6},{"x":7}])~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(reply("db_transaction", c.args), c.reply);
        // The table is read after failures too, because the error text alone does not show that
        // earlier statements were undone.
        EXPECT_EQ(reply("db_all", R"~({"sql": "SELECT x FROM t ORDER BY x", "params": []})~"),
                  c.rows_after);
        // SQLite refuses a BEGIN inside an open transaction, so success here proves that
        // db_transaction ended its own, whether it committed or rolled back.
        EXPECT_EQ(reply("db_begin", "{}"), "null")
            << "the connection is left outside a transaction";
        // Ends the probe transaction. This is an ASSERT because a transaction left open would make
        // every following case fail.
        ASSERT_EQ(reply("db_rollback", "{}"), "null");
    }
}

// When the caller already has a transaction open, db_transaction cannot start its own and must
// fail without rolling back the caller's work.
TEST_F(DbCommandsTest, TransactionLeavesAnOpenTransactionAlone) {
    ASSERT_TRUE(call("db_exec", R"~({"sql": "CREATE TABLE t(x)"})~").ok());
    ASSERT_EQ(reply("db_begin", "{}"), "null");
    ASSERT_EQ(reply("db_run", R"~({"sql": "INSERT INTO t VALUES (1)", "params": []})~"),
              R"~({"changes":1})~");
    EXPECT_EQ(reply("db_transaction", R"~({"statements": [{"sql": "INSERT INTO t VALUES (2)"}]})~"),
              "err: SQL error: cannot start a transaction within a transaction");
    // The commit succeeds only if the outer transaction is still open. Row 1 is then stored, and
    // row 2 from the refused call is not.
    EXPECT_EQ(reply("db_commit", "{}"), "null");
    EXPECT_EQ(reply("db_all", R"~({"sql": "SELECT x FROM t", "params": []})~"), R"~([{"x":1}])~");
}

// The error alone would not tell whether the row had been written before the refusal, so the count
// is checked as well.
TEST_F(DbCommandsTest, RunRefusesAWriteWithReturningBeforeItRuns) {
    ASSERT_TRUE(call("db_exec", R"~({"sql": "CREATE TABLE t(x)"})~").ok());
    EXPECT_EQ(reply("db_run", R"~({"sql": "INSERT INTO t VALUES (1) RETURNING x", "params": []})~"),
              "err: SQL error: Execute returned results - did you mean to call query?");
    EXPECT_EQ(reply("db_all", R"~({"sql": "SELECT count(*) AS n FROM t", "params": []})~"),
              R"~([{"n":0}])~");
}

// A writer adds rows three at a time while a reader keeps counting. Any count that is not a
// multiple of 3 was taken in the middle of a transaction.
TEST_F(DbCommandsTest, NoReadSeesATransactionHalfDone) {
    ASSERT_TRUE(call("db_exec", R"~({"sql": "CREATE TABLE t(x)"})~").ok());
    constexpr int kRounds = 200;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    {
        // Two workers are needed: the reader holds one until done is set, and the writer has to
        // run on the other to set it.
        WorkerPool pool(2);
        pool.post([&] {
            const json read = {{"sql", "SELECT count(*) AS n FROM t"}, {"params", json::array()}};
            while (!done) {
                auto n = table.call("db_first", read);
                // Counts such as 0, 3 or 597 pass, while 4 or 5 would be torn. A failed read is
                // skipped here and not counted.
                if (n.ok() && n.value().at("n").get<int>() % 3 != 0) ++torn;
            }
        });
        pool.post([&] {
            const json write = {
                {"statements", json::array({{{"sql", "INSERT INTO t VALUES (1)"}},
                                            {{"sql", "INSERT INTO t VALUES (2)"}},
                                            {{"sql", "INSERT INTO t VALUES (3)"}}})}};
            // The replies are dropped because a failed round would show up in the final count.
            for (int i = 0; i < kRounds; ++i) (void)table.call("db_transaction", write);
            // Set after the last round. Without it the reader would loop for ever and its job
            // would not finish.
            done = true;
        });
    }
    EXPECT_EQ(torn, 0);
    // 200 rounds of three inserts make 600, so this number depends on kRounds.
    EXPECT_EQ(reply("db_first", R"~({"sql": "SELECT count(*) AS n FROM t", "params": []})~"),
              R"~({"n":600})~");
}

}  // namespace
