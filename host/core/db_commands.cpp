/*
 * Offers the connection's operations as db_* commands, each reading its arguments, working under
 * the DbState lock and shaping the reply. Handlers refer straight into the call's JSON without
 * copying; the table's check of presence and kind, made before a handler runs, is what lets them
 * do so. db_begin, db_commit and db_rollback take the lock separately, so a command from another
 * caller can run between them and becomes part of the open transaction.
 */
#include "db_commands.h"

namespace tallyfern::core {

namespace {

using nlohmann::json;

const std::vector<RequiredArg> kNoArgs;
const std::vector<RequiredArg> kSqlArgs{{"sql", ArgKind::text}};
const std::vector<RequiredArg> kStatementArgs{{"sql", ArgKind::text}, {"params", ArgKind::array}};
const std::vector<RequiredArg> kTransactionArgs{{"statements", ArgKind::array}};

// get_ref throws if the value is not a string, so a command that uses this must list "sql" as text
// among its required arguments.
const std::string& sql_of(const json& args) { return args.at("sql").get_ref<const std::string&>(); }

const Db::Params& params_of(const json& args) {
    return args.at("params").get_ref<const json::array_t&>();
}

CommandResult null_or_error(const Status& status) {
    if (!status.ok()) return Error{status.error()};
    return json(nullptr);
}

// Registers a command whose whole body runs under the DbState lock.
template <class Body>
void add_locked(CommandTable& table, std::string name, const std::vector<RequiredArg>& args,
                DbState& state, Body body) {
    // `state` is captured by reference and must outlive the table; `body` is copied into the
    // handler.
    table.add(std::move(name), args, [&state, body](const json& call_args) {
        return state.with_db([&](Db& db) -> CommandResult { return body(db, call_args); });
    });
}

void add_rows_query(CommandTable& table, std::string name, DbState& state, Db::Rows wanted) {
    table.add_text(std::move(name), kStatementArgs, [&state, wanted](const json& args) {
        return state.with_db([&](Db& db) -> TextResult {
            auto rows = db.rows_json(sql_of(args), params_of(args), wanted);
            if (!rows.ok()) return Error{rows.error()};
            return JsonText{std::move(rows.value())};
        });
    });
}

// The statements of a db_transaction call, checked before any of them runs.
Result<std::vector<Db::Statement>> transaction_statements(const json& list) {
    // Static because a Statement holds its parameters by reference: an empty array local to the
    // loop would be gone before the transaction runs.
    static const Db::Params kNoParams;
    if (list.empty()) return Error{"\"statements\" must hold at least one statement"};
    std::vector<Db::Statement> statements;
    statements.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& item = list[i];
        // Messages count from 1, so list[0] is reported as "statement 1".
        const std::string where = "statement " + std::to_string(i + 1);
        if (!item.is_object()) return Error{where + " must be an object"};
        const auto sql = item.find("sql");
        if (sql == item.end() || !sql->is_string()) return Error{where + ": \"sql\" must be text"};
        const auto params = item.find("params");
        if (params != item.end() && !params->is_array()) {
            return Error{where + ": \"params\" must be an array"};
        }
        // Both the text and the parameters are references into `list`, which must outlive the
        // returned vector. Both arms of the conditional are const lvalues of one type, so no
        // temporary copy is made.
        statements.push_back(
            {sql->get_ref<const std::string&>(),
             params == item.end() ? kNoParams : params->get_ref<const json::array_t&>()});
    }
    return statements;
}

}  // namespace

void register_db_commands(CommandTable& table, DbState& state) {
    add_locked(table, "db_exec", kSqlArgs, state,
               [](Db& db, const json& args) { return null_or_error(db.exec(sql_of(args))); });

    add_locked(table, "db_run", kStatementArgs, state,
               [](Db& db, const json& args) -> CommandResult {
                   auto changes = db.run(sql_of(args), params_of(args));
                   if (!changes.ok()) return Error{changes.error()};
                   // The inner pair makes this an object, {"changes":3} for three rows;
                   // json{"changes", 3} would be an array.
                   return json{{"changes", changes.value()}};
               });

    // Rows are written straight to JSON text: a large result never becomes a JSON tree.
    add_rows_query(table, "db_all", state, Db::Rows::all);
    add_rows_query(table, "db_first", state, Db::Rows::first);

    add_locked(table, "db_transaction", kTransactionArgs, state,
               [](Db& db, const json& args) -> CommandResult {
                   // The table has checked only that "statements" is an array; its entries are
                   // checked here, before BEGIN, so a malformed one leaves the database untouched.
                   auto statements = transaction_statements(args.at("statements"));
                   if (!statements.ok()) {
                       return Error{"invalid arguments for db_transaction: " + statements.error()};
                   }
                   auto changes = db.transaction(statements.value());
                   if (!changes.ok()) return Error{changes.error()};
                   json answer = json::array();
                   // One object for each statement, in the order given: counts 1 and 0 answer
                   // [{"changes":1},{"changes":0}].
                   for (const auto count : changes.value()) answer.push_back({{"changes", count}});
                   return answer;
               });

    // A second db_begin without a commit succeeds, but throws away what the first transaction
    // wrote.
    add_locked(table, "db_begin", kNoArgs, state,
               [](Db& db, const json&) { return null_or_error(db.begin()); });
    add_locked(table, "db_commit", kNoArgs, state,
               [](Db& db, const json&) { return null_or_error(db.commit()); });
    add_locked(table, "db_rollback", kNoArgs, state,
               [](Db& db, const json&) { return null_or_error(db.rollback()); });
}

}  // namespace tallyfern::core
