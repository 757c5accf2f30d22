// Takes one message of the page ({cmd, args} as JSON text), runs the command on the thread it
// asks for and hands the reply back on the main thread.
#pragma once

#include <string_view>

#include "command_table.h"
#include "platform/platform.h"
#include "worker_pool.h"

namespace tallyfern::app {

class PageChannel {
  public:
    PageChannel(const core::CommandTable& commands, core::WorkerPool& workers);

    // Called on the main thread; `reply` is called on the main thread, exactly once.
    void receive(std::string_view message, platform::ReplyCallback reply);

  private:
    const core::CommandTable& commands_;
    core::WorkerPool& workers_;
};

}  // namespace tallyfern::app
