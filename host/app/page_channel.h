// Decodes one message of the page ({cmd, args} as JSON text), runs the command
// off the main thread and hands the reply back on the main thread.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "command_table.h"
#include "worker_pool.h"

namespace tallyfern {

struct PageReply {
    bool ok;
    std::string text;  // JSON text of the result, or the plain error string
};

using ReplyCallback = std::function<void(const PageReply&)>;

// Commands that must touch the window run on the main thread, synchronously.
using MainThreadCommand = std::function<CommandResult(const nlohmann::json& args)>;

class PageChannel {
  public:
    PageChannel(const CommandTable& commands, WorkerPool& workers);

    void add_main_thread_command(const std::string& name, MainThreadCommand command);

    // Called on the main thread; `reply` is called on the main thread, exactly once.
    void receive(const std::string& message, ReplyCallback reply);

  private:
    const CommandTable& commands_;
    WorkerPool& workers_;
    std::map<std::string, MainThreadCommand> main_thread_commands_;
};

}  // namespace tallyfern
