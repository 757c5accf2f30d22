#include "page_channel.h"

#include <utility>

#include "request.h"

namespace tallyfern::app {

namespace {

platform::PageReply to_reply(core::TextResult&& result) {
    if (result.ok()) return {true, std::move(result.value().text)};
    return {false, result.error()};
}

}  // namespace

PageChannel::PageChannel(const core::CommandTable& commands, core::WorkerPool& workers)
    : commands_(commands), workers_(workers) {}

void PageChannel::receive(std::string_view message, platform::ReplyCallback reply) {
    auto request = core::parse_request(message);
    if (!request.call.ok()) {
        reply({false, request.call.error()});
        return;
    }
    auto& call = request.call.value();
    if (commands_.runs(call.cmd) == core::Runs::on_main_thread) {
        reply(to_reply(commands_.call_text(call.cmd, call.args)));
        return;
    }
    // The job holds the table, not the channel: the pool drains its queue after the
    // channel is gone, while the table outlives both.
    workers_.post([&commands = commands_, call = std::move(call), reply = std::move(reply)] {
        platform::PageReply answer = to_reply(commands.call_text(call.cmd, call.args));
        platform::post_to_main_thread(
            [reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
    });
}

}  // namespace tallyfern::app
