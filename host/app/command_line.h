// `tallyfern …` runs handed to the page: the page takes each run's words, reads and writes
// only the files the run named, and answers with the output and exit status for the terminal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "command_table.h"
#include "platform/platform.h"

namespace tallyfern::app {

// A path a run named, resolved against the caller's working directory.
struct FileGrant {
    std::filesystem::path path;
    bool folder = false;  // the page may write anything inside it, never outside
    bool write = false;
};

// Which words of a run are paths, and what the page may do with them; nothing for a run
// that is not understood (the page answers that one with its usage).
std::vector<FileGrant> file_grants(const std::vector<std::string>& args,
                                   const std::filesystem::path& cwd);

class CommandLineRuns {
  public:
    // Main thread.
    void begin(platform::CommandLine run);
    // Every run not yet handed to the page, as [{"id", "args"}]; main thread.
    nlohmann::json take();
    // Main thread; false when no run has that id.
    bool answer(std::int64_t id, int exit_status, const std::string& out, const std::string& err);

    // Any thread: the granted path `path` (as the page wrote it, relative to the caller's
    // working directory) resolves to, or the refusal.
    core::Result<std::filesystem::path> granted(std::int64_t id, const std::string& path,
                                                bool write) const;

  private:
    struct Run {
        platform::CommandLine line;
        std::vector<FileGrant> grants;
        bool taken = false;
    };

    mutable std::mutex mutex_;
    std::map<std::int64_t, Run> runs_;
    std::int64_t next_id_ = 1;
};

// command_line_take, command_line_answer (main thread), command_line_read and
// command_line_write (worker); `runs` must outlive `table`.
void register_command_line_commands(core::CommandTable& table, CommandLineRuns& runs);

}  // namespace tallyfern::app
