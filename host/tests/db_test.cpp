#include "db.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "sql_params.h"
#include "temp_dir.h"
#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;
using namespace std::string_literals;

Db open_or_throw(const std::string& path) {
    auto db = Db::open(path);
    if (!db.ok()) throw std::runtime_error(db.error());
    return std::move(db.value());
}

class DbTest : public testing::Test {
  protected:
    json query(std::string_view sql, std::string_view params = "[]") {
        auto rows = db.all(sql, parse_params(params));
        if (!rows.ok()) {
            ADD_FAILURE() << sql << " failed: " << rows.error();
            return nullptr;
        }
        return json(rows.value());
    }

    void exec_or_fail(std::string_view sql) {
        auto done = db.exec(sql);
        ASSERT_TRUE(done.ok()) << done.error();
    }

    bool table_exists(const std::string& name) {
        return !query("SELECT name FROM sqlite_master WHERE name = ?", json::array({name}).dump())
                    .empty();
    }

    TempDir dir;
    Db db = open_or_throw(dir.file("test.db"));
};

TEST_F(DbTest, OpenTurnsOnWriteAheadLogAndBusyTimeout) {
    EXPECT_EQ(query("PRAGMA journal_mode").dump(), R"([{"journal_mode":"wal"}])");
    EXPECT_EQ(query("PRAGMA busy_timeout").dump(), R"([{"timeout":5000}])");
}

TEST_F(DbTest, OpenFailsWithSqlErrorWhenTheFileCannotBeOpened) {
    for (const auto& path : {dir.path().string(), dir.file("missing/dir/test.db")}) {
        SCOPED_TRACE(path);
        auto opened = Db::open(path);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), "SQL error: unable to open database file");
    }
}

TEST_F(DbTest, ParametersBindByTheirJsonKind) {
    const struct {
        const char* param;
        const char* type;
        const char* value;
    } cases[] = {
        {"9223372036854775807", "integer", "9223372036854775807"},
        {"-9223372036854775808", "integer", "-9223372036854775808"},
        {"9223372036854775808", "real", "9.223372036854776e+18"},
        {"-9223372036854775809", "real", "-9.223372036854776e+18"},
        {"18446744073709551616", "real", "1.8446744073709552e+19"},
        {"3", "integer", "3"},
        {"2.0", "real", "2.0"},
        {"1e3", "real", "1000.0"},
        {"1.5", "real", "1.5"},
        {"true", "integer", "1"},
        {"false", "integer", "0"},
        {"null", "null", "null"},
        {R"("h\u00e9llo")", "text", "\"h\xC3\xA9llo\""},
        {R"("")", "text", R"("")"},
        {R"("a\u0000b")", "text", R"("a\u0000b")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        const json rows = query("SELECT typeof(?1) AS type, ?1 AS value", "["s + c.param + "]");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["type"], c.type);
        EXPECT_EQ(rows[0]["value"].dump(), c.value);
    }
}

TEST_F(DbTest, ArrayOrObjectParameterFailsBeforeAnySqlIsTouched) {
    exec_or_fail("CREATE TABLE t(x)");
    for (const char* params : {"[[1, 2]]", R"([{"a": 1}])", "[1, []]"}) {
        SCOPED_TRACE(params);
        // The broken SQL proves the statement was never prepared.
        EXPECT_EQ(error_text(db.all("SELEC broken ?", parse_params(params))),
                  kUnsupportedParameter);
        EXPECT_EQ(error_text(db.run("INSERT INTO t VALUES (1)", parse_params(params))),
                  kUnsupportedParameter);
    }
    EXPECT_EQ(query("SELECT count(*) AS n FROM t").dump(), R"([{"n":0}])");
}

TEST_F(DbTest, ParameterCountMustMatchTheStatement) {
    const struct {
        const char* sql;
        const char* params;
    } cases[] = {{"SELECT ?, ?", "[1]"}, {"SELECT ?", "[1, 2]"}, {"SELECT 1", "[1]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string error = error_text(db.all(c.sql, parse_params(c.params)));
        EXPECT_TRUE(error.starts_with("SQL error: wrong number of parameters")) << error;
    }
}

TEST_F(DbTest, RowsBecomeObjectsWithMembersInByteOrderOfNames) {
    const struct {
        std::string sql;
        std::string rows;
    } cases[] = {
        {"SELECT 9223372036854775807 AS big, -9223372036854775807 - 1 AS small",
         R"([{"big":9223372036854775807,"small":-9223372036854775808}])"},
        {R"(SELECT 1 AS b, 2 AS a, 3 AS "Z", 4 AS "é", 5 AS "_")",
         R"([{"Z":3,"_":5,"a":2,"b":1,"é":4}])"},
        {"SELECT 1 AS a, 2 AS a", R"([{"a":2}])"},
        {"SELECT NULL AS n, 0.25 AS r, 'x' AS t, 2.0 AS w",
         R"([{"n":null,"r":0.25,"t":"x","w":2.0}])"},
        {"SELECT CAST(x'ff61' AS TEXT) AS s",
         "[{\"s\":\"\xEF\xBF\xBD"
         "a\"}]"},
        {"SELECT 1 AS \"\xFF\"", "[{\"\xEF\xBF\xBD\":1}]"},
        {"SELECT column1 AS v FROM (VALUES (3), (1), (2))", R"([{"v":3},{"v":1},{"v":2}])"},
        {"SELECT 1 AS v WHERE 0", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(query(c.sql).dump(), c.rows);
    }
}

TEST_F(DbTest, ValuesJsonCannotHoldFailTheWholeQuery) {
    exec_or_fail("CREATE TABLE t(v); INSERT INTO t VALUES (1), (x'0102'), ('fine')");
    const struct {
        const char* sql;
        const char* error;
    } cases[] = {
        {"SELECT v FROM t", "blob values are not supported"},
        {"SELECT x''", "blob values are not supported"},
        {"SELECT 9e999", "non-finite REAL value"},
        {"SELECT column1 FROM (VALUES (1.0), (-9e999))", "non-finite REAL value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error_text(db.all(c.sql, {})), c.error);
    }
}

TEST_F(DbTest, OnlyOneStatementIsAcceptedByRunAndAll) {
    const struct {
        const char* sql;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"SELECT 1", nullptr},
        {"  SELECT 1 ; ;  ", nullptr},
        {"SELECT 1; -- note", nullptr},
        {"SELECT 1; /* trailing */\n", nullptr},
        {"SELECT 1; SELECT 2", "SQL error: Multiple statements provided"},
        {"SELECT 1;SELECT 2;", "SQL error: Multiple statements provided"},
        {"SELECT 1; garbage", "SQL error: Multiple statements provided"},
        {"", "SQL error: no SQL statement provided"},
        {" ; -- nothing", "SQL error: no SQL statement provided"},
        {"SELEC 1", "SQL error: near \"SELEC\": syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto rows = db.all(c.sql, {});
        if (c.error == nullptr) {
            EXPECT_TRUE(rows.ok()) << rows.error();
        } else {
            EXPECT_EQ(error_text(rows), c.error);
        }
    }
    // A refused text runs none of its statements.
    EXPECT_EQ(error_text(db.run("CREATE TABLE a(x); CREATE TABLE b(x)", {})),
              "SQL error: Multiple statements provided");
    EXPECT_FALSE(table_exists("a"));
}

TEST_F(DbTest, RunRefusesStatementsThatReturnRows) {
    for (const char* sql : {"SELECT 1", "PRAGMA journal_mode"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(error_text(db.run(sql, {})),
                  "SQL error: Execute returned results - did you mean to call query?");
    }
}

TEST_F(DbTest, RunCountsTheRowsThisStatementChanged) {
    const struct {
        const char* sql;
        std::int64_t changes;
    } steps[] = {
        {"CREATE TABLE t(x)", 0},
        {"INSERT INTO t VALUES (1), (2), (3)", 3},
        {"UPDATE t SET x = 0 WHERE x > 99", 0},
        {"UPDATE t SET x = x + 10 WHERE x >= 2", 2},
        // Statements that are no INSERT, UPDATE or DELETE change nothing, whatever came before.
        {"CREATE TABLE u(y)", 0},
        {"DELETE FROM t", 3},
        {"DROP TABLE u", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sql);
        auto changes = db.run(step.sql, {});
        ASSERT_TRUE(changes.ok()) << changes.error();
        EXPECT_EQ(changes.value(), step.changes);
    }
}

TEST_F(DbTest, ExecRunsStatementsInOrderAcceptingOnesThatReturnRows) {
    exec_or_fail(
        "CREATE TABLE t(x); PRAGMA user_version = 7; PRAGMA user_version;"
        " INSERT INTO t VALUES (1), (2); -- done");
    EXPECT_EQ(query("PRAGMA user_version").dump(), R"([{"user_version":7}])");
    EXPECT_EQ(query("SELECT x FROM t").dump(), R"([{"x":1},{"x":2}])");
    exec_or_fail("");
    exec_or_fail("-- only a comment");
}

TEST_F(DbTest, ExecStopsAtTheFirstFailureKeepingEarlierStatements) {
    EXPECT_EQ(error_text(db.exec("CREATE TABLE t(x); INSERT INTO missing VALUES (1); "
                                 "CREATE TABLE later(x)")),
              "SQL error: no such table: missing");
    EXPECT_TRUE(table_exists("t"));
    EXPECT_FALSE(table_exists("later"));
}

TEST_F(DbTest, SqlWithANulCharacterIsRefusedWhole) {
    // SQLite would stop reading at the NUL and silently skip the rest.
    const std::string sql = "CREATE TABLE a(x);\0CREATE TABLE b(x)"s;
    const std::string expected = "SQL error: the SQL text contains a NUL character";
    EXPECT_EQ(error_text(db.exec(sql)), expected);
    EXPECT_EQ(error_text(db.run(sql, {})), expected);
    EXPECT_EQ(error_text(db.all("SELECT 1;\0SELECT 2"s, {})), expected);
    EXPECT_FALSE(table_exists("a"));
}

TEST_F(DbTest, BeginWhileATransactionIsOpenDiscardsIt) {
    exec_or_fail("CREATE TABLE t(x)");
    ASSERT_TRUE(db.begin().ok());
    ASSERT_TRUE(db.run("INSERT INTO t VALUES (1)", {}).ok());
    ASSERT_TRUE(db.begin().ok());
    ASSERT_TRUE(db.run("INSERT INTO t VALUES (2)", {}).ok());
    ASSERT_TRUE(db.commit().ok());
    EXPECT_EQ(query("SELECT x FROM t").dump(), R"([{"x":2}])");
}

TEST_F(DbTest, CommitKeepsAndRollbackDiscardsForEveryConnection) {
    exec_or_fail("CREATE TABLE t(x)");
    ASSERT_TRUE(db.begin().ok());
    ASSERT_TRUE(db.run("INSERT INTO t VALUES ('kept')", {}).ok());
    ASSERT_TRUE(db.commit().ok());
    ASSERT_TRUE(db.begin().ok());
    ASSERT_TRUE(db.run("INSERT INTO t VALUES ('dropped')", {}).ok());
    ASSERT_TRUE(db.rollback().ok());

    Db other = open_or_throw(dir.file("test.db"));
    auto rows = other.all("SELECT x FROM t", {});
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_EQ(json(rows.value()).dump(), R"([{"x":"kept"}])");
}

TEST_F(DbTest, CommitOrRollbackWithoutTransactionFails) {
    EXPECT_EQ(error_text(db.commit()), "SQL error: cannot commit - no transaction is active");
    EXPECT_EQ(error_text(db.rollback()), "SQL error: cannot rollback - no transaction is active");
}

}  // namespace
