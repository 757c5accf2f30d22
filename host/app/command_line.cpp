/*
 * Keeps a table of terminal runs keyed by id and gives the page four commands to work through
 * them. A run enters with the paths derived from its words, is handed out once, has its file
 * requests checked against those paths, and leaves the table when it is answered. The grants live
 * in the same entry as the run, so the page must finish its reads and writes before it answers;
 * after that the id is unknown. One mutex guards the table, because workers look up grants while
 * the main thread adds and removes runs.
 */
#include "command_line.h"

#include <glib.h>

#include <utility>

#include "files.h"

namespace tallyfern::app {

namespace fs = std::filesystem;
using core::ArgKind;
using core::CommandResult;
using core::Runs;
using nlohmann::json;

namespace {

// Works on the spelling alone and follows no symbolic links: from /home/a, "../b.txt" becomes
// /home/b.txt. Grants and the page's later requests both pass through here, so two spellings of
// one path compare equal.
fs::path resolve(const fs::path& cwd, const std::string& path) {
    const fs::path given(path);
    return (given.is_absolute() ? given : cwd / given).lexically_normal();
}

std::string base64_encode(const std::string& bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string encoded(text);
    g_free(text);
    return encoded;
}

// The decoded bytes may contain zeros, so the string is built from the reported length and not up
// to the first NUL.
std::string base64_decode(const std::string& text) {
    gsize length = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &length);
    std::string decoded(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
    return decoded;
}

}  // namespace

std::vector<FileGrant> file_grants(const std::vector<std::string>& args, const fs::path& cwd) {
    // The count is compared first, so an empty argument list never reaches args[0].
    const auto is = [&](std::size_t count, const char* first) {
        return args.size() == count && args[0] == first;
    };
    // The two flags are folder, then write. A backup may only write its file and a restore may
    // only read it; the Markdown export alone gets a whole folder, since it names a directory to
    // fill and not one file.
    if (is(2, "backup")) return {{resolve(cwd, args[1]), false, true}};
    if (is(2, "restore")) return {{resolve(cwd, args[1]), false, false}};
    if (is(3, "export") && args[1] == "--markdown") return {{resolve(cwd, args[2]), true, true}};
    if (is(3, "export") && args[1] == "--ical") return {{resolve(cwd, args[2]), false, true}};
    return {};
}

void CommandLineRuns::begin(platform::CommandLine line) {
    std::lock_guard lock(mutex_);
    // Must come before the next line, which moves the words and the working directory out of line.
    auto grants = file_grants(line.args, line.cwd);
    runs_.emplace(next_id_++, Run{std::move(line), std::move(grants)});
}

json CommandLineRuns::take() {
    std::lock_guard lock(mutex_);
    json waiting = json::array();
    for (auto& [id, run] : runs_) {
        if (run.taken) continue;
        // The entry is marked and kept, because reads, writes and the answer still look it up by
        // id. A second call skips it and returns an empty array when nothing new has arrived.
        run.taken = true;
        waiting.push_back({{"id", id}, {"args", run.line.args}});
    }
    return waiting;
}

bool CommandLineRuns::answer(std::int64_t id, int exit_status, const std::string& out,
                             const std::string& err) {
    platform::CommandLine line;
    {
        std::lock_guard lock(mutex_);
        auto run = runs_.find(id);
        if (run == runs_.end()) return false;
        // Moved out before the erase destroys the entry. With the entry gone, a second answer for
        // the same id returns false and the run is finished only once.
        line = std::move(run->second.line);
        runs_.erase(run);
    }
    // Called after the lock is released, so workers asking for grants do not wait on it and a
    // callback that re-entered this object would not deadlock.
    line.finish(exit_status, out, err);
    return true;
}

core::Result<fs::path> CommandLineRuns::granted(std::int64_t id, const std::string& path,
                                                bool write) const {
    std::lock_guard lock(mutex_);
    auto run = runs_.find(id);
    if (run == runs_.end()) return core::Error{"No command line run has this id"};
    const fs::path target = resolve(run->second.line.cwd, path);
    for (const FileGrant& grant : run->second.grants) {
        // The direction must match exactly: after "backup out.db" the page may write out.db, but a
        // request to read it is refused.
        if (grant.write != write) continue;
        // With /home/a/notes granted as a folder, "notes/x.md" passes, while "notes/../x.md" has
        // already been resolved to /home/a/x.md and is refused. A file grant needs the very same
        // path.
        if (grant.folder ? inside(grant.path, target) : target == grant.path) return target;
    }
    return core::Error{path + " was not named on the command line"};
}

void register_command_line_commands(core::CommandTable& table, CommandLineRuns& runs) {
    table.add(
        "command_line_take", {}, [&runs](const json&) -> CommandResult { return runs.take(); },
        Runs::on_main_thread);
    table.add(
        "command_line_answer",
        {{"id", ArgKind::number},
         {"exitCode", ArgKind::number},
         {"stdout", ArgKind::text},
         {"stderr", ArgKind::text}},
        [&runs](const json& args) -> CommandResult {
            const bool answered = runs.answer(
                args.at("id").get<std::int64_t>(), args.at("exitCode").get<int>(),
                args.at("stdout").get<std::string>(), args.at("stderr").get<std::string>());
            if (!answered) return core::Error{"No command line run has this id"};
            return json(nullptr);
        },
        Runs::on_main_thread);
    // No thread is named here or for the write command, so the disk work stays off the window's
    // thread.
    table.add("command_line_read", {{"id", ArgKind::number}, {"path", ArgKind::text}},
              [&runs](const json& args) -> CommandResult {
                  auto path = runs.granted(args.at("id").get<std::int64_t>(),
                                           args.at("path").get<std::string>(), false);
                  if (!path.ok()) return core::Error{path.error()};
                  auto bytes = read_file(path.value());
                  if (!bytes.ok()) return core::Error{bytes.error()};
                  // A JSON string has to be valid UTF-8, while the file may hold any bytes, hence
                  // the base64 in both directions.
                  return json(base64_encode(bytes.value()));
              });
    table.add("command_line_write",
              {{"id", ArgKind::number}, {"path", ArgKind::text}, {"base64", ArgKind::text}},
              [&runs](const json& args) -> CommandResult {
                  auto path = runs.granted(args.at("id").get<std::int64_t>(),
                                           args.at("path").get<std::string>(), true);
                  if (!path.ok()) return core::Error{path.error()};
                  auto written =
                      write_file(path.value(), base64_decode(args.at("base64").get<std::string>()));
                  if (!written.ok()) return core::Error{written.error()};
                  return json(nullptr);
              });
}

}  // namespace tallyfern::app
