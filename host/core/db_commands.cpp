#include "db_commands.h"

namespace {

using nlohmann::json;

const std::vector<RequiredArg> kNoArgs;
const std::vector<RequiredArg> kSqlArgs{{"sql", ArgKind::text}};
const std::vector<RequiredArg> kStatementArgs{{"sql", ArgKind::text}, {"params", ArgKind::array}};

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
    table.add(std::move(name), args, [&state, body](const json& call_args) {
        return state.with_db([&](Db& db) -> CommandResult { return body(db, call_args); });
    });
}

}  // namespace

void register_db_commands(CommandTable& table, DbState& state) {
    add_locked(table, "db_exec", kSqlArgs, state,
               [](Db& db, const json& args) { return null_or_error(db.exec(sql_of(args))); });

    add_locked(table, "db_run", kStatementArgs, state,
               [](Db& db, const json& args) -> CommandResult {
                   auto changes = db.run(sql_of(args), params_of(args));
                   if (!changes.ok()) return Error{changes.error()};
                   return json{{"changes", changes.value()}};
               });

    add_locked(table, "db_all", kStatementArgs, state,
               [](Db& db, const json& args) -> CommandResult {
                   auto rows = db.all(sql_of(args), params_of(args));
                   if (!rows.ok()) return Error{rows.error()};
                   return json(std::move(rows.value()));
               });

    // Every row is still read and converted, so a bad later row fails the call.
    add_locked(table, "db_first", kStatementArgs, state,
               [](Db& db, const json& args) -> CommandResult {
                   auto rows = db.all(sql_of(args), params_of(args));
                   if (!rows.ok()) return Error{rows.error()};
                   if (rows.value().empty()) return json(nullptr);
                   return std::move(rows.value().front());
               });

    add_locked(table, "db_begin", kNoArgs, state,
               [](Db& db, const json&) { return null_or_error(db.begin()); });
    add_locked(table, "db_commit", kNoArgs, state,
               [](Db& db, const json&) { return null_or_error(db.commit()); });
    add_locked(table, "db_rollback", kNoArgs, state,
               [](Db& db, const json&) { return null_or_error(db.rollback()); });
}
